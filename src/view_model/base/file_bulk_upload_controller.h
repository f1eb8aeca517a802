#pragma once
// The attachment list of a form: the files the form started with, and the uploads added in it. A
// form refuses to submit while isUploadComplete() is false and otherwise submits uploadInfoList().
#include "model/entity/file_upload_info.h"
#include "util/k_file_picker.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class FileUploadProgressItemController;

// What the viewer opens for a tap: the ids and suffixes of a list of files and the tapped position.
struct FileViewerRequest {
    QStringList urls;
    QStringList suffixes;
    int initialPage = 0;
};

class FileBulkUploadWidgetController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTiles = 9; // the add tile shows while there are fewer tiles

    explicit FileBulkUploadWidgetController(QObject *parent = nullptr);

    QList<FileUploadInfo> initFiles;

    const QList<FileUploadProgressItemController *> &items() const { return _items; }
    // Initial files in order, then every finished upload's result in item order.
    QList<FileUploadInfo> uploadInfoList() const;
    // No upload items, or every one has its result. Initial files do not count.
    bool isUploadComplete() const;
    bool canAdd() const { return initFiles.size() + _items.size() < kMaxTiles; }

    // Removes every upload item; initial files stay. Sends nothing.
    void clear();
    // Picks one picture or PDF and starts its upload (with recognition when `recognise`); nothing
    // when the pick is cancelled or the list is full. A picture the client would not show is refused
    // with its reason as a toast, and adds nothing.
    QCoro::Task<void> pickAndAdd(bool recognise);
    void addItemControllers(const QList<FileUploadProgressItemController *> &items);
    // The delete button of an upload tile: the stored file is deleted on the platform in the
    // background (nothing for an unfinished upload) and the item leaves the list at once.
    void deleteItem(FileUploadProgressItemController *item);
    // The delete button of an initial file: leaves the list, nothing is sent.
    void removeInitFile(int index);

    // The viewer for a tap on an initial file.
    FileViewerRequest viewerForInitFile(int index) const;
    // The viewer for a tap on an upload item; none while any upload is unfinished or failed.
    std::optional<FileViewerRequest> viewerForItem(const FileUploadProgressItemController *item) const;

signals:
    // The tiles changed: an item came or went, or the initial files changed.
    void changed();

private:
    QList<FileUploadProgressItemController *> _items;
};
