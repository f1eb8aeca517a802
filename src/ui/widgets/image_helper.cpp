#include "ui/widgets/image_helper.h"

#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/view_state_widget.h"
#include "net/service/picture_loader.h"
#include "util/picture_decode.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// A local or bundled picture covering the box, clipped to rounded corners.
class CoverImage : public QWidget {
public:
    CoverImage(QImage image, double radius, QWidget *parent = nullptr)
        : QWidget(parent), _image(std::move(image)), _radius(radius) {}

    // The picture once decoded; the box is empty until then.
    QCoro::Task<void> showDecoded(QCoro::Task<QImage> decoding) {
        QPointer<CoverImage> self(this);
        QImage image = co_await std::move(decoding);
        if (!self)
            co_return;
        _image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        beginRoundedPicture(p, QRectF(rect()), _radius);
        paintImageFitted(p, QRectF(rect()), _image, Qt::KeepAspectRatioByExpanding);
    }

private:
    QImage _image;
    double _radius;
};

// The client's picture an "assets/..." path names. The platform sends such paths too (a head
// image); one that names none of the client's pictures draws nothing, and the icon store keeps
// nothing of it.
QImage assetImage(const QString &path, QSize size) {
    const QString resource = path.startsWith(QLatin1String("assets/images/icon_avatar_def"))
                                 ? FileImages::avatarDefault
                                 : QStringLiteral(":/") + path.mid(int(qstrlen("assets/")));
    return IconStore::pixmap(resource, size).toImage();
}
} // namespace

QWidget *ImageHelper::buildImage(const std::optional<QString> &path, int height, int width, double radius) {
    QWidget *box;
    const QString p = path.value_or(QString());
    if (p.isEmpty()) {
        box = new CoverImage(IconStore::pixmap(FileImages::avatarDefault, QSize(width, height)).toImage(), radius);
    } else if (p.startsWith(QLatin1String("assets"))) {
        box = new CoverImage(assetImage(p, QSize(width, height)), radius);
    } else if (!p.contains(u'/') || p.startsWith(QLatin1String("http"))) {
        auto *spinner = new ViewStateBusyWidget;
        auto *error = new QLabel;
        error->setAlignment(Qt::AlignCenter);
        error->setPixmap(IconStore::pixmap(FileImages::imageError, QSize(24, 24)));
        auto *net = buildAPPNetImageWidget(Qt::KeepAspectRatioByExpanding, p, error, height, spinner, width);
        net->setCornerRadius(radius);
        box = net;
    } else {
        // A local file only when it exists now; otherwise an empty box of the size. Decoded off the
        // user-interface thread; the box is empty until then.
        auto *cover = new CoverImage(QImage(), radius);
        if (QFileInfo(p).isFile())
            cover->showDecoded(PictureLoader::decodeFileForView(
                p, pictureTargetFor(QSize(width, height), Qt::KeepAspectRatioByExpanding), cover));
        box = cover;
    }
    box->setFixedSize(width, height);
    return box;
}
