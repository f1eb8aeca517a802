#pragma once
// The newest news titles with the "详情" link; a click anywhere on it opens the news list. A button, so that a
// screen reader offers it as one and can press it.
#include <QAbstractButton>
#include <functional>

class HomeRemindWidget : public QAbstractButton {
    Q_OBJECT
public:
    HomeRemindWidget(const QList<QWidget *> &lines, std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> _onTap;
};

// One news line: a blue dot 6 across, then the title in grey on one line.
QWidget *buildNewsLine(const QString &title, QWidget *parent = nullptr);
