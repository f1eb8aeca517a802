#include "view_model/base/file_single_upload_controller.h"

#include "util/k_file_picker.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/picture_check.h"

#include <QPointer>

FileSingleUploadController::FileSingleUploadController(QObject *parent) : QObject(parent), _extensions(kFileExtensions) {}

void FileSingleUploadController::initFile(const std::optional<FileUploadInfo> &info) {
    _startingFile = info;
    emit changed();
}

std::optional<FileUploadInfo> FileSingleUploadController::uploadInfo() const {
    if (_item && _item->uploadInfo())
        return _item->uploadInfo();
    return _startingFile;
}

bool FileSingleUploadController::isUploadComplete() const { return !_item || _item->isFinished(); }

bool FileSingleUploadController::showsAddTile() const {
    return !_item && (!_startingFile || !_startingFile->id);
}

void FileSingleUploadController::clearCache() {
    if (_item)
        _item->deleteLater(); // a transfer under way goes on; its result is not used
    _item = nullptr;
    _startingFile.reset();
    emit changed();
}

QCoro::Task<void> FileSingleUploadController::pickAndUpload() {
    QPointer<FileSingleUploadController> self(this);
    QList<KFile> files = co_await KFilePicker::pickFiles(_extensions);
    if (!self || files.isEmpty())
        co_return;
    // A picture the client would not show is refused with its reason and never sent.
    files = co_await picturecheck::keepAccepted(std::move(files), _extensions);
    if (!self || files.isEmpty())
        co_return;
    if (_item)
        _item->deleteLater();
    _item = new FileUploadProgressItemController(files.first(), false, this);
    emit changed();
}
