#include "view_model/base/file_bulk_upload_controller.h"

#include "net/service/file_service.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/picture_check.h"

#include <QPointer>
#include <utility>

namespace {
void appendViewerEntry(FileViewerRequest &r, const FileUploadInfo &info) {
    r.urls << info.id.value_or(QString());
    r.suffixes << info.fileSuffix.value_or(QString());
}
} // namespace

FileBulkUploadWidgetController::FileBulkUploadWidgetController(QObject *parent) : QObject(parent) {}

QList<FileUploadInfo> FileBulkUploadWidgetController::uploadInfoList() const {
    QList<FileUploadInfo> list = initFiles;
    for (const auto *item : _items)
        if (item->uploadInfo())
            list << *item->uploadInfo();
    return list;
}

bool FileBulkUploadWidgetController::isUploadComplete() const {
    for (const auto *item : _items)
        if (!item->isFinished())
            return false;
    return true;
}

void FileBulkUploadWidgetController::clear() {
    const auto items = std::exchange(_items, {});
    for (auto *item : items)
        item->deleteLater(); // a transfer under way goes on unheard
    emit changed();
}

QCoro::Task<void> FileBulkUploadWidgetController::pickAndAdd(bool recognise) {
    QPointer<FileBulkUploadWidgetController> self(this);
    QList<KFile> files = co_await KFilePicker::pickFiles(kFileExtensions);
    if (!self || files.isEmpty() || !canAdd())
        co_return;
    // A picture the client would not show is refused with its reason and never sent.
    files = co_await picturecheck::keepAccepted(std::move(files), kFileExtensions);
    if (!self || files.isEmpty() || !canAdd())
        co_return;
    QList<FileUploadProgressItemController *> items;
    for (const KFile &f : files)
        items << new FileUploadProgressItemController(f, recognise, this);
    addItemControllers(items);
}

void FileBulkUploadWidgetController::addItemControllers(const QList<FileUploadProgressItemController *> &items) {
    for (auto *item : items) {
        item->setParent(this);
        _items << item;
    }
    emit changed();
}

void FileBulkUploadWidgetController::deleteItem(FileUploadProgressItemController *item) {
    if (!_items.contains(item))
        return;
    if (item->uploadInfo())
        fileService().deleteFile(item->uploadInfo()->id); // not awaited; never fails
    _items.removeOne(item);
    item->deleteLater();
    emit changed();
}

void FileBulkUploadWidgetController::removeInitFile(int index) {
    if (index < 0 || index >= initFiles.size())
        return;
    initFiles.removeAt(index);
    emit changed();
}

FileViewerRequest FileBulkUploadWidgetController::viewerForInitFile(int index) const {
    FileViewerRequest r;
    for (const FileUploadInfo &f : initFiles)
        appendViewerEntry(r, f);
    r.initialPage = index;
    return r;
}

std::optional<FileViewerRequest>
FileBulkUploadWidgetController::viewerForItem(const FileUploadProgressItemController *item) const {
    if (!isUploadComplete() || !_items.contains(const_cast<FileUploadProgressItemController *>(item)))
        return std::nullopt;
    FileViewerRequest r;
    for (const auto *i : _items)
        appendViewerEntry(r, *i->uploadInfo());
    r.initialPage = int(_items.indexOf(const_cast<FileUploadProgressItemController *>(item)));
    return r;
}
