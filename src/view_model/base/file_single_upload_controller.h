#pragma once
// A form field holding exactly one file: the file the form started with, or one added in it.
#include "model/entity/file_upload_info.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "view_model/base/file_upload_progress_item_controller.h"

class FileSingleUploadController : public QObject {
    Q_OBJECT
public:
    explicit FileSingleUploadController(QObject *parent = nullptr);

    void initFile(const std::optional<FileUploadInfo> &info);
    const std::optional<FileUploadInfo> &startingFile() const { return _startingFile; }
    FileUploadProgressItemController *item() const { return _item; }

    // The added file's result when it has one; otherwise the starting file; otherwise none.
    std::optional<FileUploadInfo> uploadInfo() const;
    // False while an added file is uploading or has failed: a form must not submit then, or it
    // would send the starting file (or nothing) in place of the file the user added.
    bool isUploadComplete() const;
    // Whether the slot shows the add tile.
    bool showsAddTile() const;

    // Forgets the added file and the starting file. Nothing is deleted on the platform.
    void clearCache();
    // The kinds of file the slot takes (pictures and PDF unless set, e.g. photos only).
    void setExtensions(const QStringList &extensions) { _extensions = extensions; }
    // Picks one file of those kinds and starts its upload (never with recognition). A picture the
    // client would not show is refused with its reason as a toast and changes nothing.
    QCoro::Task<void> pickAndUpload();

signals:
    void changed();

private:
    std::optional<FileUploadInfo> _startingFile;
    QPointer<FileUploadProgressItemController> _item;
    QStringList _extensions;
};
