#pragma once
// One horizontally scrolling row of status chips, one of them chosen. Left and Right move the choice
// from the keyboard; each chip is a button named by its visible text. The three toolbars and the
// case tab's status tabs are built on it. When the chips do not fit, arrows at the row's ends show
// that more lie beyond and scroll there; the wheel scrolls the row, and a chip that takes the focus
// is scrolled into view, so a narrow window reaches every chip.
#include <QAbstractButton>
#include <QScrollArea>
#include <functional>
#include "res/theme.h"

struct StatusChipStyle {
    int height = 50;
    int spacing = 12;
    double fontSize = 12;
    QColor selected = QColor::fromRgba(Colours::kAccentBlue);
    QColor normal = QColor::fromRgba(Colours::kLabelGrey);
    bool underline = false; // a 1-unit line under the chosen label
};

class QHBoxLayout;

// "label(count)"; a count above 99 shows as "99+".
QString statusChipText(const QString &label, qint64 count);

class StatusChip : public QAbstractButton {
    Q_OBJECT
public:
    StatusChip(const QString &text, const StatusChipStyle &style, QWidget *parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return _chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StatusChipStyle _style;
    bool _chosen = false;
};

class StatusChipBar : public QScrollArea {
    Q_OBJECT
public:
    explicit StatusChipBar(const StatusChipStyle &style = {}, QWidget *parent = nullptr);
    // Replaces the chips; the chosen index stays (-1: none chosen).
    void setChips(const QStringList &texts);
    void setChosen(int index);
    int chosen() const { return _chosen; }
    QStringList texts() const;
    QList<StatusChip *> chips() const { return _chips; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The scroll arrows; each shows only while chips lie beyond its end.
    QAbstractButton *backArrow() const { return _back; }
    QAbstractButton *forwardArrow() const { return _forward; }
    // Whether the chip lies wholly within the visible part of the row.
    bool isChipShown(int index) const;

signals:
    // A tap, or Left/Right from the keyboard.
    void chipActivated(int index);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void syncArrows();
    void scrollByPage(int direction);
    StatusChipStyle _style;
    QAbstractButton *_back;
    QAbstractButton *_forward;
    QWidget *_row;
    QList<StatusChip *> _chips;
    int _chosen = 0;
};

// The row of a chip toolbar `height` high.
QHBoxLayout *chipToolbarLayout(QWidget *toolbar, int height);
