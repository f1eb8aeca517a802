#pragma once
// The 44 by 44 tile of one upload: its thumbnail, a thin progress bar, the failed veil that retries
// when tapped, and the delete button. What deleting means is the owner's business.
#include "model/entity/file_upload_info.h"
#include "ui/widgets/file_tile.h"

#include <QPointer>
#include <functional>

#include "view_model/base/file_upload_progress_item_controller.h"

class FileUploadProgressItemWidget : public FileTileFrame {
    Q_OBJECT
public:
    FileUploadProgressItemWidget(FileUploadProgressItemController *controller,
                                 std::function<void(const FileUploadInfo &)> onUploadSuccess = {},
                                 std::function<void(const DocOcrInfo &)> onOcrSuccess = {},
                                 std::function<void()> onDelete = {}, QWidget *parent = nullptr);

    FileUploadProgressItemController *controller() const { return _controller; }
    // A tap on the tile outside its veil and delete button.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    QAbstractButton *face() const { return _face; }
    QToolButton *deleteButton() const { return _deleteButton; }

    // Stops listening to the controller (the tile is about to go).
    void detach();

    static QString failedText() { return QStringLiteral("上传失败\n点击重试"); }

private:
    void onUpdated(bool done);
    void onFaceClicked();

    QPointer<FileUploadProgressItemController> _controller;
    std::function<void(const FileUploadInfo &)> _onUploadSuccess;
    std::function<void(const DocOcrInfo &)> _onOcrSuccess;
    std::function<void()> _onTap;
    QAbstractButton *_face;
    QToolButton *_deleteButton = nullptr;
};
