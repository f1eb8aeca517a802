#include "ui/pages/home/widget/banner_carousel.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/window_state_watch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include "res/theme.h"
#include "net/service/picture_loader.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"

namespace {
// A screen reader sees the banners as a button named by the page shown ("轮播图 1/3"), pressed to
// open that banner.
class BannerAccessible : public QAccessibleWidget {
public:
    explicit BannerAccessible(BannerCarousel *w) : QAccessibleWidget(w, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && widget()->isEnabled())
            static_cast<BannerCarousel *>(widget())->activate();
    }
};

QAccessibleInterface *bannerAccessibleFactory(const QString &className, QObject *o) {
    if (className != QLatin1String("BannerCarousel"))
        return nullptr;
    auto *w = qobject_cast<BannerCarousel *>(o);
    return w ? new BannerAccessible(w) : nullptr;
}
} // namespace

BannerCarousel::BannerCarousel(QList<BannerInfo> banners, bool autoplay, std::function<void(const BannerInfo &)> onTap,
                               QWidget *parent)
    : QWidget(parent), _banners(std::move(banners)), _autoplay(autoplay), _onTap(std::move(onTap)),
      _timer(new QTimer(this)), _slide(new QVariantAnimation(this)) {
    static const bool accessible = [] {
        QAccessible::installFactory(bannerAccessibleFactory);
        return true;
    }();
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _pictures.resize(_banners.size());
    _failed.resize(_banners.size());
    _timer->setInterval(kIntervalMs);
    connect(_timer, &QTimer::timeout, this, &BannerCarousel::advance);
    _slide->setDuration(kSlideMs);
    _slide->setEasingCurve(QEasingCurve::InOutQuad);
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toDouble();
        update();
    });
    connect(_slide, &QVariantAnimation::finished, this, [this] {
        _current = _target;
        _progress = 0;
        updateAccessibleName();
        update();
    });
    QPointer<BannerCarousel> self(this);
    // A banner is half the window wide and an eighth of it high at most: it is kept at that size for
    // the widest screen, never at the size it was sent at.
    int widest = 0;
    for (const QScreen *screen : QGuiApplication::screens())
        widest = std::max(widest, screen->size().width());
    const PictureTarget target = pictureTargetFor(QSize(widest / 2, widest / 8), Qt::KeepAspectRatioByExpanding);
    for (int i = 0; i < _banners.size(); ++i) {
        [](QPointer<BannerCarousel> view, int index, QString source, PictureTarget target) -> QCoro::Task<void> {
            const QImage picture = co_await PictureLoader::load(source, target);
            if (!view)
                co_return;
            if (picture.isNull())
                view->_failed[index] = true;
            else
                view->_pictures[index] = QPixmap::fromImage(picture);
            view->update();
            emit view->picturesChanged();
        }(self, i, _banners[i].fileId, target);
    }
    updateAccessibleName();
}

QSize BannerCarousel::sizeHint() const { return {400, 175}; }

bool BannerCarousel::isPlaying() const { return _timer->isActive(); }

void BannerCarousel::updateAccessibleName() {
    setAccessibleName(count() > 1 ? QStringLiteral("轮播图 %1/%2").arg(_current + 1).arg(count())
                                  : QStringLiteral("轮播图"));
}

void BannerCarousel::advance() {
    if (count() < 2)
        return;
    slideTo((shownIndex() + 1) % count());
}

void BannerCarousel::slideTo(int index) {
    if (_slide->state() == QAbstractAnimation::Running) {
        _slide->stop();
        _current = _target;
    }
    _target = index;
    if (_target == _current)
        return;
    _slide->start();
}

void BannerCarousel::stopAutoplay() {
    _autoplay = false;
    updateRunning();
}

void BannerCarousel::showPage(int index) {
    if (count() < 2)
        return;
    stopAutoplay(); // the user's own move ends the automatic play
    slideTo(((index % count()) + count()) % count());
}

int BannerCarousel::shownIndex() const { return _slide->state() == QAbstractAnimation::Running ? _target : _current; }

void BannerCarousel::activate() {
    if (_banners.isEmpty())
        return;
    // A click is the user's own interaction: the carousel stays on the banner he opened.
    stopAutoplay();
    const BannerInfo banner = _banners[shownIndex()];
    if (_onTap)
        _onTap(banner);
}

void BannerCarousel::paintEvent(QPaintEvent *) {
    if (_banners.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF full(rect());
    QPainterPath clip;
    clip.addRoundedRect(full, 5, 5);
    p.setClipPath(clip);
    const auto drawPage = [&](int index, double dx, double scale) {
        QRectF r = full.translated(dx, 0);
        if (scale < 1.0) {
            const QPointF c = r.center();
            r.setSize(r.size() * scale);
            r.moveCenter(c);
        }
        QPainterPath page;
        page.addRoundedRect(r, 5, 5);
        const QPixmap &pic = _pictures.value(index);
        if (pic.isNull()) {
            p.fillPath(page, Colours::argb(Colours::kImagePlaceholder));
            if (_failed.value(index)) {
                const int side = 24;
                const QPixmap sign = IconStore::pixmap(FileImages::imageError, QSize(side, side));
                const QRectF at(r.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
                p.drawPixmap(at.toRect(), sign);
            }
            return;
        }
        // Fills the page, cut to its shape.
        const QSizeF scaled = pic.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRectF source((pic.width() - pic.width() * r.width() / scaled.width()) / 2,
                            (pic.height() - pic.height() * r.height() / scaled.height()) / 2,
                            pic.width() * r.width() / scaled.width(), pic.height() * r.height() / scaled.height());
        p.save();
        p.setClipPath(page, Qt::IntersectClip);
        p.drawPixmap(r, pic, source);
        p.restore();
    };
    if (_slide->state() == QAbstractAnimation::Running) {
        // Pages shrink a little while sliding.
        const double scale = 1.0 - 0.04 * std::sin(_progress * M_PI);
        drawPage(_current, -_progress * full.width(), scale);
        drawPage(_target, (1.0 - _progress) * full.width(), scale);
    } else {
        drawPage(_current, 0, 1.0);
    }
    if (showsDots()) {
        const int shown = _slide->state() == QAbstractAnimation::Running && _progress > 0.5 ? _target : _current;
        const double d = 6, gap = 6;
        const double total = count() * d + (count() - 1) * gap;
        double x = full.center().x() - total / 2;
        const double y = full.bottom() - 12;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count(); ++i) {
            p.setBrush(i == shown ? Colours::argb(Colours::kWhite) : Colours::argb(Colours::kWhiteHalf));
            p.drawEllipse(QRectF(x, y, d, d));
            x += d + gap;
        }
    }
    if (focusframe::shows(this)) {
        p.setClipping(false);
        p.setPen(QPen(Colours::argb(Colours::kTheme), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(full.adjusted(1, 1, -1, -1), 5, 5);
    }
}

void BannerCarousel::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        activate();
}

void BannerCarousel::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    // From the page coming in while a slide runs, as a click opens it: the page going out is the
    // previous one.
    case Qt::Key_Left: showPage(shownIndex() - 1); return;
    case Qt::Key_Right: showPage(shownIndex() + 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activate(); return;
    default: QWidget::keyPressEvent(e);
    }
}

void BannerCarousel::showEvent(QShowEvent *) {
    windowstate::follow(this, _watchedWindow);
    updateRunning();
}

void BannerCarousel::hideEvent(QHideEvent *) { updateRunning(); }

bool BannerCarousel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void BannerCarousel::updateRunning() {
    const bool minimised = windowstate::minimised(this);
    const bool run = _autoplay && count() > 1 && isVisible() && !minimised;
    if (run && !_timer->isActive())
        _timer->start();
    else if (!run)
        _timer->stop();
}
