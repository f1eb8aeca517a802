#include "ui/widgets/file_bulk_upload_widget.h"

#include "ui/widgets/big_image_route.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/file_upload_progress_widget.h"
#include "ui/widgets/flow_layout.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {
// The tile of an initial file: its preview, with a transparent face over it that takes the taps.
FileTileFrame *initFileTile(const FileUploadInfo &info, int index, std::function<void()> onTap,
                            std::function<void()> onDelete) {
    auto *tile = new FileTileFrame;
    auto *holder = new QWidget;
    auto *preview = new FilePreviewWidget(std::nullopt, info.id, fileSuffixOf(info.fileSuffix, info.fileName), holder);
    auto *face = new TileButton(info.fileName.value_or(QStringLiteral("附件%1").arg(index + 1)), holder);
    preview->setGeometry(0, 0, kFileTileSize, kFileTileSize);
    face->setGeometry(0, 0, kFileTileSize, kFileTileSize);
    face->raise();
    QObject::connect(face, &QAbstractButton::clicked, face, std::move(onTap));
    tile->setContent(holder);
    tile->addDeleteButton(std::move(onDelete));
    return tile;
}
} // namespace

FileBulkUploadWidget::FileBulkUploadWidget(QWidget *title, FileBulkUploadWidgetController *controller,
                                           std::function<void(const DocOcrInfo &)> onOcrSuccess, QWidget *parent)
    : QWidget(parent), _controller(controller), _onOcrSuccess(std::move(onOcrSuccess)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (title)
        column->addWidget(title);
    auto *tiles = new QWidget;
    _flow = new FlowLayout(tiles, 8, 8);
    column->addWidget(tiles);
    connect(controller, &FileBulkUploadWidgetController::changed, this, &FileBulkUploadWidget::rebuild);
    rebuild();
}

QList<FileUploadProgressItemWidget *> FileBulkUploadWidget::uploadTiles() const {
    QList<FileUploadProgressItemWidget *> list;
    for (QWidget *w : _tiles)
        if (auto *t = qobject_cast<FileUploadProgressItemWidget *>(w))
            list << t;
    return list;
}

void FileBulkUploadWidget::rebuild() {
    // Keep the keyboard focus on the same kind of tile when the tiles are made anew.
    const bool focusInside = isAncestorOf(QApplication::focusWidget());
    for (FileUploadProgressItemWidget *old : uploadTiles())
        old->detach();
    _flow->clearAll();
    _tiles.clear();
    _add = nullptr;
    if (!_controller)
        return;
    QPointer<FileBulkUploadWidget> self(this);
    QPointer<FileBulkUploadWidgetController> c = _controller;
    for (int i = 0; i < c->initFiles.size(); ++i) {
        auto *tile = initFileTile(
            c->initFiles[i], i,
            [self, c, i] {
                if (!self || !c)
                    return;
                const FileViewerRequest r = c->viewerForInitFile(i);
                startBigImagePage(self, r.urls, r.initialPage, r.suffixes);
            },
            [c, i] {
                if (c)
                    c->removeInitFile(i);
            });
        _flow->addWidget(tile);
        _tiles << tile;
    }
    for (FileUploadProgressItemController *item : c->items()) {
        QPointer<FileUploadProgressItemController> it(item);
        auto *tile = new FileUploadProgressItemWidget(item, {}, _onOcrSuccess, [c, it] {
            if (c && it)
                c->deleteItem(it);
        });
        tile->setOnTap([self, c, it] {
            if (!self || !c || !it)
                return;
            if (const auto r = c->viewerForItem(it))
                startBigImagePage(self, r->urls, r->initialPage, r->suffixes);
        });
        _flow->addWidget(tile);
        _tiles << tile;
    }
    if (c->canAdd()) {
        _add = new AddFileTile;
        connect(_add, &QAbstractButton::clicked, this, [c, recognise = bool(_onOcrSuccess)] {
            if (!c)
                return;
            FileDialogs::installPicker();
            c->pickAndAdd(recognise);
        });
        _flow->addWidget(_add);
        if (focusInside)
            _add->setFocus();
    }
    updateGeometry();
}
