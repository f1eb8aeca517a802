#include "ui/widgets/file_list_review_widget.h"

#include "ui/widgets/big_image_route.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_image_widget.h"

#include <QPointer>

FileListReviewWidget::FileListReviewWidget(const QList<FileUploadInfo> &files, QWidget *parent) : QWidget(parent) {
    QStringList ids, suffixes;
    for (const FileUploadInfo &f : files) {
        ids << f.id.value_or(QString());
        suffixes << fileSuffixOf(f.fileSuffix, f.fileName);
    }
    auto *flow = new FlowLayout(this, 16, 8); // 8 to the right of each, 8 more between neighbours
    flow->setContentsMargins(0, files.isEmpty() ? 0 : 8, 0, 0);
    for (int i = 0; i < files.size(); ++i) {
        const QString name = files[i].fileName.value_or(QStringLiteral("附件%1").arg(i + 1));
        QPointer<FileListReviewWidget> self(this);
        const auto open = [self, ids, suffixes, i] {
            if (self)
                startBigImagePage(self, ids, i, suffixes);
        };
        QWidget *thumb;
        const bool document = FilePreviewWidget::kindFor(suffixes[i]) != FilePreviewWidget::Kind::picture;
        if (document) {
            auto *button = new TileButton(name, this);
            button->setPicture(IconStore::pixmap(FileImages::pdf, QSize(kFileTileSize, kFileTileSize)), false);
            connect(button, &QAbstractButton::clicked, this, open);
            thumb = button;
        } else {
            auto *image = new MyImageWidget(kFileTileSize, ids[i], kFileTileSize, Qt::KeepAspectRatioByExpanding, open);
            image->setAccessibleName(name);
            image->setToolTip(name);
            thumb = image;
        }
        thumb->setFixedSize(kFileTileSize, kFileTileSize);
        flow->addWidget(thumb);
        _thumbs << thumb;
    }
}
