/*
 * Shows one cached picture in a box and, when a click callback was given, makes that box act as a
 * button for the mouse, the keyboard and assistive technology. The constructor builds the inner
 * image widget that does the loading; click, key press and accessible press all end in the same
 * callback. When one view takes the place of another, keepShowing lays a copy of the old picture
 * over the new view, and the image's finished signal takes it away again.
 */
#include "ui/widgets/my_image_widget.h"

#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A picture is a graphic to assistive technology; one that opens on a click is a button whose press
// opens it, as a click or Enter does.
class MyImageAccessible : public QAccessibleWidget {
public:
    // The role is read once, when the interface is built. That is enough because the callback is
    // set in the constructor's initialiser list and not changed afterwards.
    explicit MyImageAccessible(MyImageWidget *w)
        : QAccessibleWidget(w, w->isClickable() ? QAccessible::Button : QAccessible::Graphic) {}
    MyImageWidget *image() const { return static_cast<MyImageWidget *>(widget()); }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (image()->isClickable())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && image()->isClickable() && image()->isEnabled())
            image()->open();
        else
            QAccessibleWidget::doAction(name);
    }
};

// The picture of a view that is being replaced, painted as that view painted it.
class InterimPicture : public QWidget {
public:
    InterimPicture(QImage image, Qt::AspectRatioMode fit, double radius, QWidget *parent)
        : QWidget(parent), _image(std::move(image)), _fit(fit), _radius(radius) {
        // Clicks pass through to the view below, so it can be opened while the old picture still
        // covers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        beginRoundedPicture(p, QRectF(rect()), _radius);
        paintImageFitted(p, QRectF(rect()), _image, _fit);
    }

private:
    QImage _image;
    Qt::AspectRatioMode _fit;
    double _radius;
};

QAccessibleInterface *myImageFactory(const QString &className, QObject *o) {
    if (className == QLatin1String("MyImageWidget") && o && o->isWidgetType())
        return new MyImageAccessible(static_cast<MyImageWidget *>(o));
    // Qt asks its factories again with the names of the base classes, so a null answer here leaves
    // other widgets to their usual interfaces.
    return nullptr;
}
} // namespace

MyImageWidget::MyImageWidget(std::optional<int> height, const std::optional<QString> &url, std::optional<int> width,
                             std::optional<Qt::AspectRatioMode> fit, std::function<void()> onImageClick,
                             double radius, QWidget *parent)
    : QWidget(parent), _onImageClick(std::move(onImageClick)), _fit(fit.value_or(Qt::KeepAspectRatio)), _radius(radius) {
    // Before anything here can make Qt build this widget's accessible interface.
    static const bool installed = [] {
        // The static initialiser runs a single time, however many pictures are created.
        QAccessible::installFactory(myImageFactory);
        return true;
    }();
    (void)installed;
    if (width)
        setFixedWidth(*width);
    if (height)
        setFixedHeight(*height);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _image = buildAPPNetImageWidget(fit, url, nullptr, height, nullptr, width);
    _image->setCornerRadius(radius);
    _image->setErrorPicture(IconStore::pixmap(FileImages::avatarDefault, QSize(128, 128)));
    l->addWidget(_image);
    setAccessibleName(QStringLiteral("图片"));
    if (_onImageClick) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void MyImageWidget::keepShowing(const MyImageWidget *previous) {
    // What the old view shows, its photo or the default figure it shows without one.
    const QImage shown = previous ? previous->_image->shownPicture() : QImage();
    if (shown.isNull() || _image->state() != AppCachedImage::State::loading)
        return;
    // A second call replaces an overlay that is still waiting; deleting it also ends its
    // connection below.
    delete _interim;
    _interim = new InterimPicture(shown, _fit, _radius, this);
    _interim->setGeometry(rect());
    _interim->show();
    // The overlay is the context object of this connection, so the lambda of a replaced overlay
    // can't clear its successor. deleteLater keeps the context alive until the slot has returned.
    connect(_image, &AppCachedImage::finished, _interim, [this] {
        _interim->deleteLater();
        _interim = nullptr;
    });
}

void MyImageWidget::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    if (_interim)
        _interim->setGeometry(rect());
}

void MyImageWidget::open() {
    if (_onImageClick)
        _onImageClick();
}

void MyImageWidget::mouseReleaseEvent(QMouseEvent *e) {
    // The position is tested at release, so pressing and then dragging off the picture opens
    // nothing.
    if (_onImageClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        _onImageClick();
    else
        QWidget::mouseReleaseEvent(e);
}

void MyImageWidget::keyPressEvent(QKeyEvent *e) {
    if (_onImageClick && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space))
        _onImageClick();
    else
        QWidget::keyPressEvent(e);
}
