#pragma once
// An on/off switch whose state its owner sets: a click (or Space, or Enter) only asks for the other
// state, so a switch whose change must first be accepted somewhere else never shows a state that was
// not accepted. Screen readers see a checkable button, named by its row's text, with its state.
#include <QAbstractButton>

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(const QString &name, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {46, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The state a click asks for (the opposite of the one shown).
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *e) override;
};
