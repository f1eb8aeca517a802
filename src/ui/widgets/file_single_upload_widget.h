#pragma once
// A form field holding exactly one file: a title above one 44 by 44 slot showing the add tile, the
// file being uploaded, or the file the form started with.
#include "model/entity/file_upload_info.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AddFileTile;
#include "view_model/base/file_single_upload_controller.h"
class FileUploadProgressItemWidget;
class QHBoxLayout;

class FileSingleUploadWidget : public QWidget {
    Q_OBJECT
public:
    FileSingleUploadWidget(QWidget *title, FileSingleUploadController *controller,
                           std::function<void(const FileUploadInfo &)> onUploadSuccess = {},
                           QWidget *parent = nullptr);

    AddFileTile *addTile() const { return _add; }
    FileUploadProgressItemWidget *uploadTile() const { return _uploadTile; }
    QWidget *slotTile() const { return _slot; }
    void rebuild();

private:
    QPointer<FileSingleUploadController> _controller;
    std::function<void(const FileUploadInfo &)> _onUploadSuccess;
    QHBoxLayout *_row;
    QWidget *_slot = nullptr;
    AddFileTile *_add = nullptr;
    FileUploadProgressItemWidget *_uploadTile = nullptr;
};
