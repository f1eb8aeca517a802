#pragma once
// A small white bubble with an arrow that explains a form field. It lies over the whole window; the
// next press anywhere (on the bubble too), a wheel turn or a key closes it.
#include <QPointer>
#include <QWidget>

class TopTipPopWindow : public QObject {
    Q_OBJECT
public:
    TopTipPopWindow(QWidget *target, const QString &text, QObject *parent = nullptr);
    ~TopTipPopWindow() override;
    QString text() const { return _text; }
    void show();
    void dismiss();
    // Shows a new bubble at `target` that lives until it is dismissed (or the target goes).
    static TopTipPopWindow *showFor(QWidget *target, const QString &text);
    bool isShowing() const { return _showing; }
    QRect showRect() const { return _showRect; }
    QRect bubbleRect() const;
    QWidget *layer() const { return _layer; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> _target;
    QString _text;
    bool _showing = false;
    bool _deleteOnDismiss = false;
    QRect _showRect;
    QPointer<QWidget> _layer;
};
