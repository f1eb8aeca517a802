#include "ui/widgets/my_image_widget.h"

#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_tile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

MyImageWidget::MyImageWidget(std::optional<int> height, const std::optional<QString> &url, std::optional<int> width,
                             std::optional<Qt::AspectRatioMode> fit, std::function<void()> onImageClick,
                             double radius, QWidget *parent)
    : QWidget(parent), _onImageClick(std::move(onImageClick)) {
    if (width)
        setFixedWidth(*width);
    if (height)
        setFixedHeight(*height);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _image = buildAPPNetImageWidget(fit, url, nullptr, height, nullptr, width);
    _image->setCornerRadius(radius);
    _image->setErrorPicture(FileImages::pixmap(FileImages::avatarDefault, QSize(128, 128)));
    l->addWidget(_image);
    setAccessibleName(QStringLiteral("图片"));
    if (_onImageClick) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void MyImageWidget::mouseReleaseEvent(QMouseEvent *e) {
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
