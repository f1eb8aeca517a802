#include "ui/widgets/view_state_widget.h"

#include "ui/widgets/focus_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/ui_resources.h"

namespace {
// A picture drawn from an SVG at its natural size (or a given one), optionally tinted.
class Picture : public QWidget {
public:
    Picture(const QString &path, QSize size, QColor tint, QWidget *parent)
        : QWidget(parent), _renderer(path), _tint(tint) {
        setFixedSize(size.isValid() ? size : _renderer.defaultSize());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (!_tint.isValid()) {
            _renderer.render(&p, QRectF(rect()));
            return;
        }
        QImage img(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(devicePixelRatioF());
        img.fill(Qt::transparent);
        QPainter ip(&img);
        _renderer.render(&ip, QRectF(rect()));
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(rect(), _tint);
        ip.end();
        p.drawImage(0, 0, img);
    }

private:
    QSvgRenderer _renderer;
    QColor _tint;
};

const QColor kGrey = Colours::argb(Colours::kStateGrey);
} // namespace

ViewStateButton::ViewStateButton(const QString &text, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
}

void ViewStateButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.25, 4.25, 79.5, 35.5);
    p.setBrush(isDown() ? Colours::argb(Colours::kShadePressed) : QColor(Qt::transparent));
    p.setPen(QPen(focusframe::shows(this) ? Colours::argb(Colours::kTheme) : kGrey, focusframe::shows(this) ? 1 : 0.5));
    p.drawRoundedRect(face, 5, 5);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Colours::argb(Colours::kLabelGrey));
    p.drawText(face, Qt::AlignCenter, text());
}

void ViewStateButton::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

ViewStateWidget::ViewStateWidget(const QString &image, const QString &title, const QString &buttonText,
                                 std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent), _image(image) {
    initUiResources();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    QWidget *pic = image.isEmpty() ? new Picture(ImageNames::stateDefault, QSize(70, 70), kGrey, this)
                                   : new Picture(image, QSize(), QColor(), this);
    pic->setObjectName(QStringLiteral("viewStatePicture"));
    col->addWidget(pic, 0, Qt::AlignHCenter);
    _title = new QLabel(title.isNull() ? QStringLiteral("加载失败") : title, this);
    _title->setObjectName(QStringLiteral("viewStateTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp12));
    _title->setContentsMargins(30, 30, 30, 30);
    col->addWidget(_title, 0, Qt::AlignHCenter);
    col->addSpacing(qRound(Dimens::gap_h20()));
    if (!buttonText.isEmpty()) {
        _button = new ViewStateButton(buttonText, std::move(onPressed), this);
        col->addWidget(_button, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
}

QString ViewStateWidget::title() const { return _title->text(); }

namespace {
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget *parent) : QWidget(parent) {
        setFixedSize(36, 36);
        setAccessibleName(QStringLiteral("加载中"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colours::argb(Colours::kTheme), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -_angle * 16, 270 * 16);
    }
    void showEvent(QShowEvent *) override {
        if (!_timer)
            _timer = startTimer(16);
    }
    void hideEvent(QHideEvent *) override {
        killTimer(_timer);
        _timer = 0;
    }
    void timerEvent(QTimerEvent *) override {
        _angle = (_angle + 10) % 360;
        update();
    }

private:
    int _angle = 0;
    int _timer = 0;
};
} // namespace

ViewStateBusyWidget::ViewStateBusyWidget(QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->addWidget(new Spinner(this), 0, Qt::AlignCenter);
}

ViewStateEmptyWidget::ViewStateEmptyWidget(const std::optional<QString> &message, const std::optional<QString> &image,
                                           std::function<void()> onPressed, QWidget *parent)
    : ViewStateWidget(image.value_or(ImageNames::emptyData), message.value_or(QStringLiteral("暂无数据")), QString(),
                      std::move(onPressed), parent) {}

ViewStateNoSearchWidget::ViewStateNoSearchWidget(std::function<void()> onPressed, QWidget *parent)
    : ViewStateWidget(ImageNames::noSearchResult, QStringLiteral("无查询结果"), QString(), std::move(onPressed), parent) {}

ViewStateUnAuthWidget::ViewStateUnAuthWidget(std::function<void()> onPressed, QWidget *parent)
    : ViewStateWidget(QString(), QStringLiteral("未登录"), QStringLiteral("登录"), std::move(onPressed), parent) {
    // The logo, 130 by 100, tinted in the accent colour, in place of the default icon.
    auto *old = findChild<QWidget *>(QStringLiteral("viewStatePicture"));
    auto *logo = new Picture(ImageNames::logo, QSize(130, 100), Colours::argb(Colours::kTheme), this);
    logo->setObjectName(QStringLiteral("viewStatePicture"));
    layout()->replaceWidget(old, logo);
    delete old;
}

ViewStateErrorWidget::ViewStateErrorWidget(const std::optional<ViewStateError> &error, std::function<void()> onPressed,
                                           QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const QString retry = QStringLiteral("重试");
    if (!error) {
        _panel = new ViewStateWidget(QString(), QStringLiteral("加载失败"), retry, onPressed, this);
    } else {
        switch (error->errorType) {
        case ViewStateErrorType::networkTimeOutError:
            _panel = new ViewStateWidget(ImageNames::networkError, QStringLiteral("网络异常"), retry, onPressed, this);
            break;
        case ViewStateErrorType::defaultError:
            _panel = new ViewStateWidget(ImageNames::networkError, QStringLiteral("加载失败"), retry, onPressed, this);
            break;
        case ViewStateErrorType::emptyError:
            _panel = new ViewStateWidget(ImageNames::emptyData, QStringLiteral("暂无数据"), retry, onPressed, this);
            break;
        case ViewStateErrorType::unauthorizedError:
            _panel = new ViewStateUnAuthWidget(onPressed, this);
            break;
        }
    }
    l->addWidget(_panel);
}
