#pragma once
// A row with a label and, at its right end, a round tick box; a click anywhere on the row, or Space
// while it has the focus, flips it. It starts unticked.
#include <QAbstractButton>
#include <functional>

class RoundCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    RoundCheckBox(const QString &label, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(bool)> _onChanged;
};
