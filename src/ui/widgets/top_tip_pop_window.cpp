#include "ui/widgets/top_tip_pop_window.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"

namespace {
constexpr int kArrow = 12;
constexpr int kHeight = 50;
constexpr int kMinWidth = 120;

class TipLayer : public QWidget {
public:
    TipLayer(QWidget *host, QRect bubble, QPoint arrowTopLeft, const QString &text)
        : QWidget(host), _bubble(bubble), _arrow(arrowTopLeft), _text(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents); // the press that closes it also acts below
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(host->rect());
        setAccessibleName(text);
    }
    QRect bubble() const { return _bubble; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 1; i <= 6; ++i) {
            QPainterPath s;
            s.addRoundedRect(QRectF(_bubble).adjusted(-i, -i + 2, i, i + 2), 5 + i, 5 + i);
            p.fillPath(s, Colours::argb(Colours::kShadeFaint));
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(_bubble), 5, 5);
        p.fillPath(path, Qt::white);
        QPolygonF arrow{QPointF(_arrow.x(), _arrow.y() - 1), QPointF(_arrow.x() + 24, _arrow.y() - 1),
                        QPointF(_arrow.x() + 12, _arrow.y() + kArrow)};
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::black);
        p.setClipRect(_bubble.adjusted(14, 0, -14, 0)); // what does not fit is cut off
        p.drawText(_bubble.adjusted(14, 0, -14, 0), Qt::AlignCenter | Qt::TextWordWrap, _text);
    }

private:
    QRect _bubble;
    QPoint _arrow;
    QString _text;
};
} // namespace

TopTipPopWindow::TopTipPopWindow(QWidget *target, const QString &text, QObject *parent)
    : QObject(parent), _target(target), _text(text) {}

TopTipPopWindow::~TopTipPopWindow() { dismiss(); }

QRect TopTipPopWindow::bubbleRect() const {
    auto *l = static_cast<TipLayer *>(_layer.data());
    return l ? l->bubble() : QRect();
}

void TopTipPopWindow::show() {
    if (_showing || !_target)
        return;
    QWidget *host = AppShell::overlayHost(_target);
    if (!host)
        return;
    _showRect = QRect(_target->mapTo(host, QPoint(0, 0)), _target->size());
    const int x = _showRect.left() > 120 ? _showRect.left() - 100 : 14;
    const int y = _showRect.top() - kArrow - 5;
    QFont f = host->font();
    f.setPixelSize(13);
    const int natural = QFontMetrics(f).horizontalAdvance(_text) + 28;
    // Where the room to the right is narrower than the least width, the least width wins.
    const int maxW = host->width() - x - 40;
    const int w = std::max(kMinWidth, std::min(natural, maxW));
    const QRect bubble(x, y - kHeight, w, kHeight);
    const QPoint arrow(_showRect.center().x() - 12, y);
    _layer = new TipLayer(host, bubble, arrow, _text);
    _layer->show();
    _layer->raise();
    _showing = true;
    qApp->installEventFilter(this);
    QAccessibleEvent ev(_layer, QAccessible::Alert);
    QAccessible::updateAccessibility(&ev);
}

void TopTipPopWindow::dismiss() {
    if (!_showing)
        return;
    _showing = false;
    qApp->removeEventFilter(this);
    delete _layer;
    if (_deleteOnDismiss)
        deleteLater();
}

TopTipPopWindow *TopTipPopWindow::showFor(QWidget *target, const QString &text) {
    auto *tip = new TopTipPopWindow(target, text, target);
    tip->show();
    if (!tip->isShowing()) {
        delete tip;
        return nullptr;
    }
    tip->_deleteOnDismiss = true;
    return tip;
}

bool TopTipPopWindow::eventFilter(QObject *, QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        dismiss();
        break;
    default: break;
    }
    return false;
}
