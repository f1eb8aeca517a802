#include "ui/widgets/app_cached_image.h"

#include "net/service/picture_loader.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <QPainterPath>

namespace {
QCoro::Task<void> fetch(QPointer<AppCachedImage> view, QString url, PictureTarget target,
                        std::weak_ptr<const void> interest, std::function<void(AppCachedImage *, QImage)> done) {
    // A view closed before its picture decodes leaves it undecoded.
    QImage image = co_await PictureLoader::load(url, target, std::move(interest));
    if (view)
        done(view, std::move(image));
}
} // namespace

PictureTarget pictureTargetFor(std::optional<QSize> logical, Qt::AspectRatioMode fit) {
    const double ratio = std::max(1.0, qApp->devicePixelRatio());
    if (logical && !logical->isEmpty())
        return {(QSizeF(*logical) * ratio).toSize().expandedTo(QSize(1, 1)), fit};
    QSize screen(1920, 1080);
    for (const QScreen *s : QGuiApplication::screens())
        screen = screen.expandedTo(s->size());
    return {(QSizeF(screen) * (2 * ratio)).toSize(), Qt::KeepAspectRatio};
}

void beginRoundedPicture(QPainter &p, const QRectF &rect, double radius) {
    p.setRenderHint(QPainter::Antialiasing);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(rect, radius, radius);
        p.setClipPath(clip);
    }
}

void paintImageFitted(QPainter &p, const QRectF &target, const QImage &image, Qt::AspectRatioMode fit) {
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF size = QSizeF(image.size()).scaled(target.size(), fit);
    QRectF r(QPointF(), size);
    r.moveCenter(target.center());
    p.save();
    p.setClipRect(target, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image);
    p.restore();
}

AppCachedImage::AppCachedImage(const std::optional<QString> &url, Qt::AspectRatioMode fit, std::optional<int> width,
                               std::optional<int> height, QWidget *placeholder, QWidget *errorWidget, QWidget *parent)
    : QWidget(parent), _url(url.value_or(QString())), _fit(fit), _w(width), _h(height), _placeholder(placeholder),
      _errorWidget(errorWidget) {
    if (_w)
        setFixedWidth(*_w);
    if (_h)
        setFixedHeight(*_h);
    for (QWidget *w : {placeholder, errorWidget})
        if (w)
            w->setParent(this);
    setAccessibleName(QStringLiteral("图片"));
    setState(State::loading);
    load();
}

QString AppCachedImage::address() const { return PictureLoader::addressFor(_url).toString(); }

QSize AppCachedImage::sizeHint() const {
    if (_w && _h)
        return {*_w, *_h};
    if (!_image.isNull())
        return _image.size().boundedTo(QSize(800, 800));
    return {44, 44};
}

void AppCachedImage::load() {
    // The picture is kept at the size the view shows, not the size it was sent at.
    const std::optional<QSize> box = _w && _h ? std::optional<QSize>(QSize(*_w, *_h)) : std::nullopt;
    fetch(this, _url, pictureTargetFor(box, _fit), _interest, [](AppCachedImage *self, QImage image) {
        self->_image = std::move(image);
        self->setState(self->_image.isNull() ? State::failed : State::loaded);
        self->updateGeometry();
        emit self->finished(self->_state == State::loaded);
    });
}

void AppCachedImage::setState(State s) {
    _state = s;
    if (_placeholder)
        _placeholder->setVisible(s == State::loading);
    if (_errorWidget)
        _errorWidget->setVisible(s == State::failed);
    update();
}

void AppCachedImage::resizeEvent(QResizeEvent *) {
    for (QWidget *w : {_placeholder.data(), _errorWidget.data()})
        if (w)
            w->setGeometry(rect());
}

void AppCachedImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    beginRoundedPicture(p, QRectF(rect()), _radius);
    if (_state == State::loaded && _zoom > 1) {
        const QSizeF shown = QSizeF(_image.size()).scaled(QSizeF(size()), _fit) * _zoom;
        QRectF r(QPointF(), shown);
        r.moveCenter(QRectF(rect()).center() + _pan);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, _image);
    } else if (_state == State::loaded) {
        paintImageFitted(p, QRectF(rect()), _image, _fit);
    }
    else if (const QImage shown = shownPicture(); !shown.isNull())
        paintImageFitted(p, QRectF(rect()), shown, _fit);
}

QImage AppCachedImage::shownPicture() const {
    if (_state == State::loaded)
        return _image;
    if (_state == State::failed && !_errorWidget && !_errorPicture.isNull())
        return _errorPicture.toImage();
    return {};
}

AppCachedImage *buildAPPNetImageWidget(std::optional<Qt::AspectRatioMode> fit, const std::optional<QString> &url,
                                       QWidget *errorWidget, std::optional<int> height, QWidget *placeholder,
                                       std::optional<int> width) {
    return new AppCachedImage(url, fit.value_or(Qt::KeepAspectRatio), width, height, placeholder, errorWidget);
}

void AppCachedImage::setZoomable(bool zoomable) {
    _zoomable = zoomable;
    setFocusPolicy(zoomable ? Qt::StrongFocus : Qt::NoFocus);
    if (zoomable)
        setToolTip(QStringLiteral("滚轮缩放，拖动查看，双击复原"));
}

void AppCachedImage::setZoom(double zoom, QPointF anchor) {
    const double next = std::clamp(zoom, 1.0, 5.0);
    if (anchor.x() < 0)
        anchor = QRectF(rect()).center();
    // Keep the point under the anchor where it is.
    const QPointF centre = QRectF(rect()).center();
    const QPointF fromCentre = anchor - centre - _pan;
    _pan += fromCentre - fromCentre * (next / _zoom);
    _zoom = next;
    clampPan();
    update();
}

void AppCachedImage::clampPan() {
    if (_zoom <= 1 || _image.isNull()) {
        _pan = QPointF();
        return;
    }
    const QSizeF shown = QSizeF(_image.size()).scaled(QSizeF(size()), _fit) * _zoom;
    const double mx = std::max(0.0, (shown.width() - width()) / 2), my = std::max(0.0, (shown.height() - height()) / 2);
    _pan.setX(std::clamp(_pan.x(), -mx, mx));
    _pan.setY(std::clamp(_pan.y(), -my, my));
}

void AppCachedImage::wheelEvent(QWheelEvent *e) {
    if (!_zoomable || _state != State::loaded)
        return QWidget::wheelEvent(e);
    const double steps = e->angleDelta().y() / 120.0;
    setZoom(_zoom * std::pow(1.25, steps), e->position());
    e->accept();
}

void AppCachedImage::mousePressEvent(QMouseEvent *e) {
    if (_zoomable)
        _dragFrom = e->position();
    QWidget::mousePressEvent(e);
}

void AppCachedImage::mouseMoveEvent(QMouseEvent *e) {
    if (!_zoomable || !(e->buttons() & Qt::LeftButton) || _zoom <= 1)
        return QWidget::mouseMoveEvent(e);
    _pan += e->position() - _dragFrom;
    _dragFrom = e->position();
    clampPan();
    update();
}

void AppCachedImage::mouseDoubleClickEvent(QMouseEvent *e) {
    if (!_zoomable)
        return QWidget::mouseDoubleClickEvent(e);
    setZoom(_zoom > 1 ? 1 : 2.5, e->position());
}

void AppCachedImage::keyPressEvent(QKeyEvent *e) {
    if (!_zoomable)
        return QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal)
        setZoom(_zoom * 1.25);
    else if (e->key() == Qt::Key_Minus)
        setZoom(_zoom / 1.25);
    else if (e->key() == Qt::Key_0)
        setZoom(1);
    else
        QWidget::keyPressEvent(e);
}
