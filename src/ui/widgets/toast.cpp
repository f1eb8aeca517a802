#include "ui/widgets/toast.h"

#include "ui/widgets/page_stack.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

#include "res/theme.h"

namespace {
int g_plainMs = 2300;
int g_overlayMs = 2000;
constexpr int kIcon = 26;

QFont toastFont(const QFont &base) {
    QFont f = base;
    f.setPixelSize(15);
    f.setWeight(QFont::Normal);
    return f;
}
} // namespace

Toast::Toast(Kind kind, const QString &text, QWidget *parent) : QWidget(parent), _kind(kind), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
    resize(sizeHint());
}

QSize Toast::sizeHint() const {
    const QFont f = toastFont(font());
    const int room = _room > 0 ? _room : parentWidget() ? parentWidget()->width() : 600;
    const int maxW = std::max(120, room * 2 / 3);
    const QRect tr = QFontMetrics(f).boundingRect(QRect(0, 0, maxW, 2000), Qt::TextWordWrap | Qt::AlignCenter, _text);
    if (_kind == Kind::plain)
        return {tr.width() + 16, std::max(tr.height(), QFontMetrics(f).height()) + 8};
    return {std::max(tr.width() + 32, 110), tr.height() + kIcon + 36};
}

void Toast::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Colours::argb(_kind == Kind::plain ? Colours::kToastBackground : Colours::kBarrier));
    p.setFont(toastFont(font()));
    p.setPen(Qt::white);
    if (_kind == Kind::plain) {
        p.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, _text);
        return;
    }
    // The mark of the overlay-styled toasts: a ring with a cross, an "i" or a tick.
    const QRectF icon((width() - kIcon) / 2.0, 14, kIcon, kIcon);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawEllipse(icon);
    const QPointF c = icon.center();
    switch (_kind) {
    case Kind::error:
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
        break;
    case Kind::info:
        p.drawLine(c + QPointF(0, -1), c + QPointF(0, 6));
        p.drawPoint(c + QPointF(0, -5.5));
        break;
    case Kind::success:
        p.drawPolyline(QPolygonF{c + QPointF(-6, 0), c + QPointF(-2, 4.5), c + QPointF(6, -4.5)});
        break;
    case Kind::plain: break;
    }
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(16, kIcon + 22, -16, -12), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _text);
}

ToastLayer::ToastLayer(QWidget *parent) : QWidget(parent) {
    // Toasts take no touches: everything under them stays usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent)
        setGeometry(parent->rect());
}

void ToastLayer::setDurations(int plainMs, int overlayMs) {
    g_plainMs = plainMs;
    g_overlayMs = overlayMs;
}

void ToastLayer::showToast(const QString &text) { add(Toast::Kind::plain, text, g_plainMs); }
void ToastLayer::showErrorToast(const QString &text) { add(Toast::Kind::error, text, g_overlayMs); }
void ToastLayer::showInfoToast(const QString &text) { add(Toast::Kind::info, text, g_overlayMs); }
void ToastLayer::showSuccessToast(const QString &text) { add(Toast::Kind::success, text, g_overlayMs); }

QList<Toast *> ToastLayer::visibleToasts() const { return _toasts; }

void ToastLayer::add(Toast::Kind kind, const QString &text, int ms) {
    auto *t = new Toast(kind, text, this);
    _toasts.append(t);
    // Over every page and dialog, but under the blocking alert when the layer lives in a page stack.
    if (auto *stack = qobject_cast<PageStack *>(parentWidget()))
        stack->addLayer(this);
    else
        raise();
    show();
    relayout();
    t->show();
    auto *fx = new QGraphicsOpacityEffect(t);
    t->setGraphicsEffect(fx);
    auto *in = new QPropertyAnimation(fx, "opacity", t);
    in->setDuration(250);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->setEasingCurve(QEasingCurve::InQuad);
    in->start(QAbstractAnimation::DeleteWhenStopped);
    QAccessibleEvent ev(t, QAccessible::Alert);
    QAccessible::updateAccessibility(&ev);
    QTimer::singleShot(ms, t, [this, t, fx] {
        auto *out = new QPropertyAnimation(fx, "opacity", t);
        out->setDuration(250);
        out->setStartValue(fx->opacity());
        out->setEndValue(0.0);
        connect(out, &QPropertyAnimation::finished, this, [this, t] {
            _toasts.removeAll(t);
            t->deleteLater();
            relayout();
        });
        out->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void ToastLayer::relayout() {
    const int gap = 8;
    // Centred on the window, whatever side window is open: the layer covers the whole window.
    const QRect area = rect();
    int total = 0;
    for (auto *t : std::as_const(_toasts)) {
        t->setRoom(area.width());
        t->resize(t->sizeHint());
        total += t->height();
    }
    total += gap * std::max<int>(0, _toasts.size() - 1);
    int y = area.top() + (area.height() - total) / 2;
    for (auto *t : std::as_const(_toasts)) {
        t->move(area.left() + (area.width() - t->width()) / 2, y);
        y += t->height() + gap;
    }
}

void ToastLayer::resizeEvent(QResizeEvent *) { relayout(); }
