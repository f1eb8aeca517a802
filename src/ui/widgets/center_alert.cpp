#include "ui/widgets/center_alert.h"

#include "ui/widgets/focus_frame.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/divider.h"

namespace {
// One of the alert's buttons: a centred label whose pressed highlight follows the card's lower corners.
class AlertButton : public QAbstractButton {
public:
    AlertButton(const QString &text, QColor color, bool roundLeft, bool roundRight, QWidget *parent)
        : QAbstractButton(parent), _color(color), _roundLeft(roundLeft), _roundRight(roundRight) {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(13);
        return {QFontMetrics(f).horizontalAdvance(text()) + 30, QFontMetrics(f).height() + 30};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || focusframe::shows(this)) {
            const QRectF r = rect();
            const double rr = 8;
            QPainterPath path;
            path.moveTo(r.topLeft());
            path.lineTo(r.topRight());
            if (_roundRight) {
                path.lineTo(r.right(), r.bottom() - rr);
                path.quadTo(r.bottomRight(), QPointF(r.right() - rr, r.bottom()));
            } else {
                path.lineTo(r.bottomRight());
            }
            if (_roundLeft) {
                path.lineTo(r.left() + rr, r.bottom());
                path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - rr));
            } else {
                path.lineTo(r.bottomLeft());
            }
            path.closeSubpath();
            p.fillPath(path, Colours::argb(isDown() ? Colours::kSplashStrong : Colours::kSplashFaint));
        }
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(_color);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            animateClick();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

private:
    QColor _color;
    bool _roundLeft, _roundRight;
};
} // namespace

CenterAlert::CenterAlert(const QString &confirmLabel, const QString &title, CenterAlertOptions options, QWidget *parent)
    : ModalOverlay(parent), _maxWidth(options.maxWidth.value_or(500)) {
    setDismissible(options.dismissible);
    _card = new DecoratedBox(getCardBoxDecoration(Qt::white, 8), this);
    _card->setObjectName(QStringLiteral("centerAlertCard"));
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(0, 15, 0, 0);
    col->setSpacing(0);
    // Read out as an alert: its title names it, its message describes it.
    setAccessibleName(title);
    if (!options.contentWidget && options.content)
        setAccessibleDescription(*options.content);
    auto *t = new QLabel(title, _card);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15));
    col->addWidget(t);
    if (options.contentWidget) {
        options.contentWidget->setParent(_card);
        col->addWidget(options.contentWidget);
    } else {
        auto *c = new QLabel(options.content.value_or(QString()), _card);
        c->setObjectName(QStringLiteral("centerAlertContent"));
        c->setAlignment(Qt::AlignCenter);
        c->setWordWrap(true);
        c->setStyleSheet(Qss::text(QSS_TEXT_NOTE, Dimens::font_sp12));
        c->setContentsMargins(22, 10, 22, 12);
        col->addWidget(c);
    }
    col->addWidget(new HDivider(Colours::argb(Colours::kRowLine), 1, {}, _card));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    const bool withCancel = options.cancel.has_value();
    if (withCancel) {
        _cancel = new AlertButton(*options.cancel, Colours::argb(Colours::kTextHint), true, false, _card);
        row->addWidget(_cancel, 1);
        auto cb = options.cancelCallback;
        connect(_cancel, &QAbstractButton::clicked, this, [this, cb] { closeThen(cb); });
    }
    _confirm = new AlertButton(confirmLabel, Colours::argb(Colours::kTheme), !withCancel, true, _card);
    row->addWidget(_confirm, 1);
    auto cb = options.confirmCallback;
    connect(_confirm, &QAbstractButton::clicked, this, [this, cb] { closeThen(cb); });
    col->addLayout(row);
    setFocusProxy(options.focusCancel && _cancel ? _cancel : _confirm);
}

void CenterAlert::closeThen(const std::function<void()> &callback) {
    dismiss(); // first close the alert, then run the callback
    if (callback)
        callback();
}

QRect CenterAlert::contentRect() const { return _card->geometry(); }

void CenterAlert::layoutCard() {
    const int w = std::max(0, std::min(qRound(_maxWidth), width() - 48));
    const int h = _card->heightForWidth(w) > 0 ? _card->heightForWidth(w) : _card->sizeHint().height();
    _card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void CenterAlert::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_card, p);
}

void CenterAlert::resizeEvent(QResizeEvent *) { layoutCard(); }

void CenterAlert::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    paintCardShadow(_card->geometry(), 8);
}

Route *CenterAlert::open(QWidget *opener, const QString &confirmLabel, const QString &title, CenterAlertOptions options) {
    // The root stack: the alert covers the whole window, side windows included.
    PageStack *stack = AppShell::windowStackFor(opener);
    Q_ASSERT(stack);
    auto *alert = new CenterAlert(confirmLabel, title, std::move(options));
    Route *route = stack->pushOverlay(alert);
    QAccessibleEvent shown(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    return route;
}

QCoro::Task<void> CenterAlert::show(QWidget *opener, const QString &confirmLabel, const QString &title,
                                    CenterAlertOptions options) {
    co_await awaitRoute<QVariant>(open(opener, confirmLabel, title, std::move(options)), opener);
}
