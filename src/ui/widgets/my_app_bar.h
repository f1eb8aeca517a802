#pragma once
// The title bar of a page with its back button ("返回"), and the title of a tab page with its marker.
#include <QWidget>

class RippleWidget;

class MyAppBar : public QWidget {
    Q_OBJECT
public:
    explicit MyAppBar(const QString &title, QColor backgroundColor = Qt::white, QWidget *parent = nullptr);
    RippleWidget *backButton() const { return _back; }
    QSize sizeHint() const override { return {400, 48}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _bg;
    RippleWidget *_back;
};

class AppBarTitle : public QWidget {
    Q_OBJECT
public:
    explicit AppBarTitle(const QString &title, QWidget *parent = nullptr);
};
