#pragma once
// The notice "完善个人信息" that covers the case tab's lists while a law firm's member lacks his
// service areas, his qualification or his bank accounts. Each missing item leads to the page that
// settles it; the notice looks again when that window closes and when the case tab is selected. While it
// shows, what it covers takes neither the keyboard nor a screen reader's press.
#include "view_model/case/dialog/receive_order_notify_model.h"

#include <QWidget>
#include <functional>

#include "ui/widgets/page_stack.h"

class MyButton;
class QLabel;
class CompanySelectModel;

class ReceiveOrderInfoSettingsNotify : public QWidget {
    Q_OBJECT
public:
    ReceiveOrderInfoSettingsNotify(TabModel *tabModel, CompanySelectModel *companies, QWidget *parent = nullptr);
    ReceiveOrderNotifyModel *model() const { return _model; }
    // Whether it covers the lists now.
    bool isCovering() const;
    MyButton *serviceAreaButton() const { return _buttons[0]; }
    MyButton *qualificationButton() const { return _buttons[1]; }
    MyButton *bankCardButton() const { return _buttons[2]; }
    QWidget *card() const { return _card; }
    QLabel *hint() const { return _hint; }

signals:
    void coveringChanged(bool covering);

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void rebuild();
    // Holds what the notice covers (its siblings) while it covers them, and gives back what it took after (and
    // when the notice goes).
    void holdCovered(bool covering);
    void open(const QString &route, const QVariant &arguments, const QString &title, double widthFlex);
    ReceiveOrderNotifyModel *_model;
    CompanySelectModel *_companies;
    QWidget *_card;
    QLabel *_hint;
    MyButton *_buttons[3];
    bool _watchingArea = false;
    bool _held = false; // what it covers is held out of reach
    CoverHold _hold;    // what it disabled, given back as it was
};
