#include "ui/pages/mine/qualification_photo_tile.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"
#include "net/service/picture_loader.h"
#include "view_model/base/picture_check.h"

namespace {
const QString kPlaceholder = QStringLiteral(":/images/mine/img_auth_file.svg");

// The photo decoded at no more than the tile needs (a camera's photo is many times larger), off the
// user-interface thread; a picture too large to decode shows the error picture.
QCoro::Task<QPixmap> thumbnail(QString path, int side, const QObject *view) {
    const QImage image =
        co_await PictureLoader::decodeFileForView(std::move(path), {QSize(side, side), Qt::KeepAspectRatioByExpanding}, view);
    co_return image.isNull() ? IconStore::pixmap(FileImages::imageError, QSize(side, side)) : QPixmap::fromImage(image);
}
} // namespace

QualificationPhotoTile::QualificationPhotoTile(QWidget *caption, const QString &name, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (caption)
        column->addWidget(caption);
    _frame = new FileTileFrame;
    _frame->setFixedSize(kSize, kSize);
    _picture = new TileButton(name);
    _picture->setObjectName(QStringLiteral("qualificationPhotoPicture"));
    _frame->setContent(_picture);
    _delete = _frame->addDeleteButton([this] {
        setPhoto(std::nullopt);
        _picture->setFocus();
    });
    column->addWidget(_frame, 0, Qt::AlignLeft);
    connect(_picture, &QAbstractButton::clicked, this, &QualificationPhotoTile::pick);
    setPhoto(std::nullopt);
}

void QualificationPhotoTile::pick() {
    FileDialogs::installPicker();
    QPointer<QualificationPhotoTile> self(this);
    [](QPointer<QualificationPhotoTile> self) -> QCoro::Task<void> {
        QList<KFile> files = co_await KFilePicker::pickPhotos();
        if (!self || files.isEmpty()) // a cancelled dialog keeps what was picked
            co_return;
        // A refused photo says why and keeps what was picked before.
        files = co_await picturecheck::keepAccepted(std::move(files), kImageExtensions);
        if (self && !files.isEmpty())
            self->setPhoto(files.first());
    }(self);
}

void QualificationPhotoTile::setPhoto(const std::optional<KFile> &photo) {
    _photo = photo;
    const quint64 shown = ++_shown; // a photo picked later replaces this one, whichever decodes first
    if (photo) {
        [](QPointer<QualificationPhotoTile> self, QString path, quint64 shown) -> QCoro::Task<void> {
            const QPixmap picture = co_await thumbnail(std::move(path), kSize * 2, self.data());
            if (self && self->_shown == shown)
                self->_picture->setPicture(picture, true);
        }(this, photo->path, shown);
        _picture->setToolTip(photo->name);
        _picture->setAccessibleDescription(photo->name);
    } else {
        _picture->setPicture(IconStore::pixmap(kPlaceholder, QSize(kSize, kSize)), false);
        _picture->setToolTip(_picture->accessibleName());
        _picture->setAccessibleDescription({});
    }
    _delete->setVisible(photo.has_value());
    emit changed();
}
