#pragma once
// The message tab: a left menu ("服务通知" with the newest message's title and the unread badge,
// "日程提醒") and, beside it, the service notices or the to-do calendar.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/message/message_model.h"
#include "view_model/root/tab_model.h"

class QLabel;
class ElidedText;

// The red unread badge: nothing below 1, the number up to 99, "99+" above.
class MessageBadge : public QWidget {
    Q_OBJECT
public:
    explicit MessageBadge(QWidget *parent = nullptr);
    void setCount(qint64 n);
    QString text() const;
    int fontPixelSize() const;
    QSize sizeHint() const override { return {20, 20}; }
    static QString textFor(qint64 n);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qint64 _count = 0;
};

// One entry of the left menu: icon box, title over subtitle, optional badge; one tap target. A
// subtitle cut in a narrow menu shows whole in its tool tip.
class MessageMenuEntry : public QAbstractButton {
    Q_OBJECT
public:
    MessageMenuEntry(const QString &title, const QString &icon, QColor iconColor, QWidget *parent = nullptr);
    void setSubtitle(const QString &s);
    QString subtitle() const;
    ElidedText *subtitleText() const { return _subtitleText; }
    void setSelected(bool s);
    bool isSelected() const { return _selected; }
    MessageBadge *badge() const { return _badge; }
    QSize sizeHint() const override { return {280, 74}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int textRight() const;
    // Places the badge and the subtitle: on a resize, a change of selection, the badge shown or hidden.
    void placeChildren();
    QString _icon;
    QColor _iconColor;
    MessageBadge *_badge;
    ElidedText *_subtitleText;
    bool _selected = false;
    bool _hover = false;
};

class MessagePage : public QWidget {
    Q_OBJECT
public:
    explicit MessagePage(QWidget *parent = nullptr);
    ~MessagePage() override;

    MessageModel *model() const { return _provider->model(); }
    MessageMenuEntry *entry(int index) const { return index == 0 ? _notices : _calendar; }
    int selectedEntry() const { return _selected; }
    QWidget *pane() const { return _pane; }
    // Selects an entry as a tap does; the already selected one leaves the pane as it is.
    void selectEntry(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void refreshMenu();
    QWidget *_menu = nullptr;
    ProviderWidget<MessageModel> *_provider = nullptr;
    MessageMenuEntry *_notices;
    MessageMenuEntry *_calendar;
    QWidget *_paneHolder;
    QPointer<QWidget> _pane;
    int _selected = -1;
    QPointer<TabModel> _tabModel;
    TabModel::ListenerHandle _tabListener;
};
