#include "ui/pages/case/widget/status_chip_bar.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/widgets/viewport_style_rules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr int kArrowWidth = 28;

// An end of an overflowing chip row: a round button with a chevron pointing to the chips beyond,
// white with a thin outline so it reads on the white and the grey bars alike.
class ChipScrollArrow : public QAbstractButton {
public:
    ChipScrollArrow(bool forward, QColor colour, QWidget *parent) : QAbstractButton(parent), _forward(forward), _colour(colour) {
        setText(forward ? QStringLiteral("向右滚动") : QStringLiteral("向左滚动"));
        setAccessibleName(text());
        setToolTip(text());
        // The chips take the focus themselves and scroll into view; the arrows are for the mouse.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAutoRepeat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal d = std::min<qreal>(22, std::min(width(), height()) - 2);
        const QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
        p.setPen(QPen(Colours::argb(Colours::kBorder), 1));
        p.setBrush(isDown() ? Colours::argb(Colours::kBackgroundPressed) : QColor(Qt::white));
        p.drawEllipse(circle);
        const QPointF c = circle.center() + QPointF(_forward ? 1.5 : -1.5, 0);
        const qreal dx = _forward ? -3.5 : 3.5;
        p.setPen(QPen(_colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QList<QPointF>{{c.x() + dx, c.y() - 5}, c, {c.x() + dx, c.y() + 5}});
    }

private:
    bool _forward;
    QColor _colour;
};
} // namespace

QString statusChipText(const QString &label, qint64 count) {
    return label + QLatin1Char('(') + (count > 99 ? QStringLiteral("99+") : QString::number(count)) + QLatin1Char(')');
}

StatusChip::StatusChip(const QString &text, const StatusChipStyle &style, QWidget *parent)
    : QAbstractButton(parent), _style(style) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(int(std::lround(_style.fontSize)));
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setChosen(bool chosen) {
    if (_chosen == chosen)
        return;
    _chosen = chosen;
    update();
}

QSize StatusChip::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 4, _style.height}; }

void StatusChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(_chosen ? _style.selected : _style.normal);
    p.drawText(rect(), Qt::AlignCenter, text());
    if (_chosen && _style.underline) {
        const int w = fontMetrics().horizontalAdvance(text());
        const QRectF line((width() - w) / 2.0, height() / 2.0 + fontMetrics().height() / 2.0 + 3, w, 1);
        p.fillRect(line, _style.selected);
    }
    if (focusframe::shows(this)) {
        p.setPen(QPen(_style.selected, 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5));
    }
}

StatusChipBar::StatusChipBar(const StatusChipStyle &style, QWidget *parent) : QScrollArea(parent), _style(style) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // Tab goes straight to the chips
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(_style.height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _row = new QWidget;
    _row->setObjectName(QStringLiteral("chipRow"));
    _row->setStyleSheet(QStringLiteral("#chipRow{background:transparent;}"));
    auto *l = new QHBoxLayout(_row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(_style.spacing);
    l->addStretch(1);
    setWidget(_row);
    viewport()->setAutoFillBackground(false);
    keepViewportOutOfStyleRules(this);

    _back = new ChipScrollArrow(false, _style.normal, this);
    _forward = new ChipScrollArrow(true, _style.normal, this);
    _back->hide();
    _forward->hide();
    connect(_back, &QAbstractButton::clicked, this, [this] { scrollByPage(-1); });
    connect(_forward, &QAbstractButton::clicked, this, [this] { scrollByPage(1); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &StatusChipBar::syncArrows);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &StatusChipBar::syncArrows);
}

void StatusChipBar::syncArrows() {
    const QScrollBar *bar = horizontalScrollBar();
    const QRect area = viewport()->geometry();
    _back->setGeometry(area.left(), area.top(), kArrowWidth, area.height());
    _forward->setGeometry(area.right() + 1 - kArrowWidth, area.top(), kArrowWidth, area.height());
    _back->setVisible(bar->value() > bar->minimum());
    _forward->setVisible(bar->value() < bar->maximum());
    _back->raise();
    _forward->raise();
}

void StatusChipBar::scrollByPage(int direction) {
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() + direction * std::max(40, viewport()->width() - 2 * kArrowWidth));
}

bool StatusChipBar::isChipShown(int index) const {
    if (index < 0 || index >= _chips.size())
        return false;
    const QRect chip(_chips[index]->mapTo(viewport(), QPoint()), _chips[index]->size());
    QRect shown = viewport()->rect();
    // What lies under an arrow is faded out, not shown.
    if (_back->isVisible())
        shown.setLeft(shown.left() + kArrowWidth);
    if (_forward->isVisible())
        shown.setRight(shown.right() - kArrowWidth);
    return shown.contains(chip);
}

void StatusChipBar::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    syncArrows();
}

void StatusChipBar::wheelEvent(QWheelEvent *e) {
    // A mouse wheel turns vertically; the row only scrolls across.
    const QPoint delta = e->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    if (step == 0 || bar->maximum() == bar->minimum()) {
        e->ignore();
        return;
    }
    bar->setValue(bar->value() - step / 2);
    e->accept();
}

void StatusChipBar::setChips(const QStringList &texts) {
    if (texts == this->texts())
        return;
    const bool hadFocus = std::any_of(_chips.begin(), _chips.end(), [](StatusChip *c) { return c->hasFocus(); });
    auto *l = static_cast<QHBoxLayout *>(_row->layout());
    // Later: a chip's own click may be what led here.
    for (auto *c : _chips) {
        l->removeWidget(c);
        c->hide();
        c->deleteLater();
    }
    _chips.clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto *chip = new StatusChip(texts[i], _style, _row);
        chip->setChosen(i == _chosen);
        chip->installEventFilter(this);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            setChosen(i);
            emit chipActivated(i);
        });
        l->insertWidget(i, chip);
        _chips.append(chip);
    }
    if (hadFocus && _chosen >= 0 && _chosen < _chips.size())
        _chips[_chosen]->setFocus();
    updateGeometry();
}

void StatusChipBar::setChosen(int index) {
    _chosen = index;
    for (int i = 0; i < _chips.size(); ++i)
        _chips[i]->setChosen(i == index);
    if (index >= 0 && index < _chips.size())
        ensureWidgetVisible(_chips[index], kArrowWidth, 0);
}

QStringList StatusChipBar::texts() const {
    QStringList out;
    for (auto *c : _chips)
        out << c->text();
    return out;
}

QSize StatusChipBar::sizeHint() const { return {_row->sizeHint().width(), _style.height}; }
QSize StatusChipBar::minimumSizeHint() const { return {40, _style.height}; }

bool StatusChipBar::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::FocusIn) {
        // A chip reached by Tab comes out from under the arrows.
        if (auto *chip = qobject_cast<StatusChip *>(o); chip && _chips.contains(chip))
            ensureWidgetVisible(chip, kArrowWidth, 0);
    }
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const int at = int(_chips.indexOf(static_cast<StatusChip *>(o)));
        int next = -1;
        if (ke->key() == Qt::Key_Left && at > 0)
            next = at - 1;
        else if (ke->key() == Qt::Key_Right && at >= 0 && at + 1 < _chips.size())
            next = at + 1;
        else if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && at >= 0)
            next = at;
        if (next >= 0) {
            QPointer<StatusChip> target = _chips[next];
            target->click();
            if (target)
                target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QScrollArea::eventFilter(o, e);
}

QHBoxLayout *chipToolbarLayout(QWidget *toolbar, int height) {
    toolbar->setFixedHeight(height);
    auto *l = new QHBoxLayout(toolbar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    return l;
}
