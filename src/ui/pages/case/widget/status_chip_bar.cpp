#include "ui/pages/case/widget/status_chip_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <cmath>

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
    if (hasFocus()) {
        p.setPen(QPen(_style.selected, 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5));
    }
}

StatusChipBar::StatusChipBar(const StatusChipStyle &style, QWidget *parent) : QScrollArea(parent), _style(style) {
    setFrameShape(QFrame::NoFrame);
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
        ensureWidgetVisible(_chips[index], 0, 0);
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
