#pragma once
// The attachment list of a form: a title above wrapping 44 by 44 tiles (the form's initial files,
// the uploads added here, and the add tile while there are fewer than 9). Everything it shows comes
// from its controller, which the page owns and reads on submit.
#include "model/entity/file_upload_info.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AddFileTile;
#include "view_model/base/file_bulk_upload_controller.h"
class FileUploadProgressItemWidget;
class FlowLayout;

class FileBulkUploadWidget : public QWidget {
    Q_OBJECT
public:
    // With onOcrSuccess every added file is also sent to text recognition.
    FileBulkUploadWidget(QWidget *title, FileBulkUploadWidgetController *controller,
                         std::function<void(const DocOcrInfo &)> onOcrSuccess = {}, QWidget *parent = nullptr);

    FileBulkUploadWidgetController *controller() const { return _controller; }
    AddFileTile *addTile() const { return _add; }
    QList<QWidget *> tiles() const { return _tiles; }
    QList<FileUploadProgressItemWidget *> uploadTiles() const;
    // Rebuilds the tiles from the controller.
    void rebuild();

private:
    QPointer<FileBulkUploadWidgetController> _controller;
    std::function<void(const DocOcrInfo &)> _onOcrSuccess;
    FlowLayout *_flow;
    QList<QWidget *> _tiles;
    AddFileTile *_add = nullptr;
};
