#include "view_model/base/file_upload_progress_item_controller.h"

#include "net/service/file_service.h"

#include <QFileInfo>
#include <algorithm>
#include <QPointer>

namespace {
// Recognition never makes the item fail: any error is no result.
QCoro::Task<std::optional<DocOcrInfo>> recognition(QString path, bool recognise) {
    if (!recognise)
        co_return std::nullopt;
    try {
        co_return co_await fileService().ocrFile(path);
    } catch (...) {
        co_return std::nullopt;
    }
}
} // namespace

FileUploadProgressItemController::FileUploadProgressItemController(KFile file, bool recognise, QObject *parent)
    : QObject(parent), _file(std::move(file)), _recognise(recognise) {
    uploadFile();
}

void FileUploadProgressItemController::retry() {
    if (_running || isFinished())
        return;
    uploadFile();
}

QCoro::Task<void> FileUploadProgressItemController::uploadFile() {
    QPointer<FileUploadProgressItemController> self(this);
    // A file that vanished since it was picked can never finish: show the failed veil, so the user
    // sees it and may retry once the file is back, or delete the tile.
    if (!QFileInfo(_file.path).isFile()) {
        _failed = true;
        emit updated(false);
        co_return;
    }
    _failed = false;
    _running = true;
    const QString path = _file.path;

    auto ocr = recognition(path, _recognise);
    std::optional<FileUploadInfo> result;
    try {
        result = co_await fileService().upload(path, [self](qint64 sent, qint64 total) {
            if (!self || total <= 0)
                return;
            self->_progress = std::min(1.0, double(sent) / double(total));
            emit self->updated(false);
        });
    } catch (...) {
        // network, time-out, refusal or a file that became unreadable: the failed veil
    }
    std::optional<DocOcrInfo> recognised = co_await std::move(ocr);
    if (!self)
        co_return;
    _running = false;
    if (!result) {
        _failed = true;
        emit updated(false);
        co_return;
    }
    _uploadInfo = std::move(result);
    if (recognised)
        _ocrInfo = std::move(recognised);
    _failed = false;
    _progress = 1;
    emit updated(true);
}
