#include "ui/widgets/file_single_upload_widget.h"

#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/file_upload_progress_widget.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

FileSingleUploadWidget::FileSingleUploadWidget(QWidget *title, FileSingleUploadController *controller,
                                               std::function<void(const FileUploadInfo &)> onUploadSuccess,
                                               QWidget *parent)
    : QWidget(parent), _controller(controller), _onUploadSuccess(std::move(onUploadSuccess)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (title)
        column->addWidget(title);
    _row = new QHBoxLayout;
    _row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_row);
    connect(controller, &FileSingleUploadController::changed, this, &FileSingleUploadWidget::rebuild);
    rebuild();
}

void FileSingleUploadWidget::rebuild() {
    const bool focusInside = isAncestorOf(QApplication::focusWidget());
    if (_uploadTile)
        _uploadTile->detach();
    if (_slot) {
        _slot->hide();
        _slot->deleteLater(); // rebuild may run inside one of the slot's own click handlers
    }
    while (QLayoutItem *item = _row->takeAt(0))
        delete item; // the old slot widget itself goes with deleteLater above
    _slot = nullptr;
    _add = nullptr;
    _uploadTile = nullptr;
    if (!_controller)
        return;
    QPointer<FileSingleUploadController> c = _controller;
    if (c->showsAddTile()) {
        _add = new AddFileTile;
        connect(_add, &QAbstractButton::clicked, this, [c] {
            if (!c)
                return;
            FileDialogs::installPicker();
            c->pickAndUpload();
        });
        _slot = _add;
    } else {
        const auto forget = [c] {
            if (c)
                c->clearCache();
        };
        if (FileUploadProgressItemController *item = c->item()) {
            // The upload tile's own delete button is the slot's: both forget the file.
            _uploadTile = new FileUploadProgressItemWidget(item, _onUploadSuccess, {}, forget);
            _slot = _uploadTile;
        } else {
            auto *tile = new FileTileFrame;
            const FileUploadInfo &start = *c->startingFile();
            auto *preview = new FilePreviewWidget(std::nullopt, start.id, start.fileSuffix);
            preview->setAttribute(Qt::WA_TransparentForMouseEvents); // the starting file does not react to taps
            preview->setFocusPolicy(Qt::NoFocus);
            tile->setContent(preview);
            tile->addDeleteButton(forget);
            _slot = tile;
        }
    }
    _row->addWidget(_slot, 0, Qt::AlignLeft);
    _row->addStretch();
    if (focusInside)
        _slot->setFocus();
}
