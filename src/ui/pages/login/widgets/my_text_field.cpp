#include "ui/pages/login/widgets/my_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "net/service/picture_loader.h"
#include "res/theme.h"
#include "ui/widgets/verification_code_button.h"
#include "util/picture_decode.h"

namespace {
int g_tick = 1000;
const QString kNoImage = QStringLiteral("获取图形验证码");
} // namespace

void MyTextField::setTickIntervalForTesting(int ms) { g_tick = ms; }

ImgCodeBox::ImgCodeBox(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("imgCodeBox"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(kNoImage);
}

QCoro::Task<void> ImgCodeBox::setImage(std::optional<QByteArray> bytes) {
    const quint64 load = ++_loads; // a newer code replaces this one, whichever decodes first
    QImage image;
    if (bytes) {
        // The code comes from the network like any picture: decoded within the decoder's bounds, at
        // twice the box it is shown in, on the picture worker of the view.
        QPointer<ImgCodeBox> self(this);
        image = co_await PictureLoader::decodeForView(std::move(*bytes), {QSize(180, 72), Qt::KeepAspectRatio}, this);
        if (!self)
            co_return;
    }
    if (load != _loads)
        co_return;
    _pixmap = QPixmap::fromImage(std::move(image));
    // The picture itself is not readable text; its name says what a click does.
    setAccessibleName(_pixmap.isNull() ? kNoImage : QStringLiteral("图形验证码，点击更换"));
    updateGeometry();
    update();
}

QSize ImgCodeBox::sizeHint() const {
    if (!_pixmap.isNull()) {
        const QSize s = _pixmap.size().scaled(90, 36, Qt::KeepAspectRatio);
        return {s.width() + 2, s.height() + 2};
    }
    QFont f = font();
    f.setPixelSize(13);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(kNoImage) + 12 + 2, fm.height() + 4 + 2};
}

void ImgCodeBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (!_pixmap.isNull()) {
        const QSize s = _pixmap.size().scaled(inner.size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(inner.center() - QPoint(s.width() / 2, s.height() / 2), s), _pixmap);
    } else {
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Colours::argb(Colours::kText));
        p.drawText(inner, Qt::AlignCenter, kNoImage);
    }
    p.setPen(QPen(hasFocus() ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kTextMuted), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ImgCodeBox::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

MyTextField::MyTextField(MyTextFieldOptions o, QWidget *parent) : QWidget(parent) {
    _edit = new QLineEdit(this);
    _edit->setPlaceholderText(o.hintText);
    _edit->setAccessibleName(o.hintText);
    if (o.maxLength > 0)
        _edit->setMaxLength(o.maxLength);
    if (o.digitsOnly)
        _edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _edit));
    _edit->setStyleSheet(QStringLiteral("QLineEdit{border:none;border-bottom:1px solid " QSS_DIVIDER
                                        ";background:transparent;color:" QSS_TEXT_BLACK ";font-size:13px;"
                                        "padding:16px 0px;}"
                                        "QLineEdit:focus{border-bottom:1px solid " QSS_THEME ";}"));
    // Never squeezed in height: a low window shortens the form's gaps or scrolls, it does not cut a field.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(15);
    l->addWidget(_edit, 1);
    if (o.onGetVCode) {
        auto action = o.onGetVCode;
        QPointer<MyTextField> self(this);
        // Presses while the request is outstanding are ignored.
        _sms = new SmsCodeBtn([self, action]() -> QCoro::Task<bool> {
            if (!self || self->_requesting)
                co_return false;
            self->_requesting = true;
            bool sent = false;
            try {
                sent = co_await action();
            } catch (...) {
            }
            if (self)
                self->_requesting = false;
            co_return sent;
        }, 60, false, this);
        _sms->setTickInterval(g_tick);
        _sms->setStyleSheet(QStringLiteral(
            "QPushButton{background:" QSS_THEME ";color:white;border:1px solid " QSS_THEME
            ";border-radius:16px;padding:0 12px;"
            "font-size:12px;}"
            "QPushButton[keyboardFocus=true]:focus{border:2px solid " QSS_THEME_FOCUS_BRIGHT ";}"
            "QPushButton:disabled{background:" QSS_DISABLED_FILL ";border-color:transparent;color:white;}"));
        l->addWidget(_sms);
    }
    if (o.onGetImgCode) {
        _img = new ImgCodeBox(this);
        connect(_img, &QAbstractButton::clicked, this, o.onGetImgCode);
        l->addWidget(_img);
    }
    if (o.onQueryOrgan) {
        auto *b = new QPushButton(QStringLiteral("查询机构ID"), this);
        b->setObjectName(QStringLiteral("queryOrgan"));
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton{color:" QSS_THEME
                                        ";font-size:13px;text-decoration:underline;border:none;"
                                        "background:transparent;}QPushButton[keyboardFocus=true]:focus{border:1px dotted " QSS_THEME ";}"));
        connect(b, &QPushButton::clicked, this, o.onQueryOrgan);
        _query = b;
        l->addWidget(b);
    }
}

QString MyTextField::text() const { return _edit->text(); }
void MyTextField::setText(const QString &t) { _edit->setText(t); }
void MyTextField::setImage(const std::optional<QByteArray> &bytes) {
    if (_img)
        _img->setImage(bytes);
}
