#pragma once
// The signed-in main window: a navigation rail with five tabs and, beside it, the page stack of the
// selected tab. While it is open it listens for forced logouts and tab changes, keeps the unread
// count running and holds the push socket.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QCoroTask>

#include "net/socket/k_socket.h"
#include "view_model/root/tab_model.h"

class PageStack;
class QScrollArea;
class QStackedWidget;

// One entry of the rail: icon, label and, on "消息", the red dot of unread messages.
class TabRailItem : public QAbstractButton {
    Q_OBJECT
public:
    TabRailItem(const QString &label, const QString &icon, QWidget *parent = nullptr);
    void setSelected(bool s);
    bool isSelected() const { return _selected; }
    void setDot(bool d);
    bool hasDot() const { return _dot; }
    QSize sizeHint() const override;
    // The icon and its label, and the red dot at that content's top right corner.
    QRectF contentRect() const;
    QRectF dotRect() const;
    // Tighter space around the box and inside it, for a window too low for the full rail.
    void setCompact(bool c);
    bool isCompact() const { return _compact; }
    // Whether the entry draws the keyboard's ring: it has the focus, and the window's focus last moved by the
    // keyboard, as every control's frame (focus_frame.h).
    bool showsFocusRing() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString _icon;
    bool _selected = false;
    bool _dot = false;
    bool _compact = false;
};

class SettledLayout;

class TabPage : public QWidget {
    Q_OBJECT
public:
    explicit TabPage(QWidget *parent = nullptr);
    ~TabPage() override;

    // Test hook: builds the page a tab shows at its root in place of the tab's own page (首页, 案件,
    // 通讯录, 消息, 我的); an empty builder gives the tab its own page again. Read when the window is built.
    static void setPageBuilder(int index, std::function<QWidget *()> builder);
    static QString tabLabel(int index);
    // Test hook: the socket the window holds (the process-wide one unless set; null restores it).
    static void setSocketForTesting(KSocket *socket);

    TabModel *model() const { return _model; }
    PageStack *navigator(int index) const;
    TabRailItem *railItem(int index) const;
    bool isAlertShown() const { return _alertShown; }

    // Selects a tab as a click on the rail does (tabs 0 to 2 also reload the organisations).
    void changeSelectPage(int index);
    void logout();
    // The forced logout with the text shown in "账户安全提示" first; one alert at a time.
    QCoro::Task<void> showLogoutAlert(QString text);
    void onSocketCommand(SocketCmd cmd);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void rebuild();
    void fitRail();
    QCoro::Task<void> joinedOrgan();
    TabModel *_model;
    QStackedWidget *_stacks;
    QList<PageStack *> _navigators;
    QList<TabRailItem *> _items;
    QScrollArea *_railScroll = nullptr;
    QWidget *_railTitle = nullptr;
    QLayout *_logoLayout = nullptr;
    SettledLayout *_railLayout = nullptr; // the rail follows the window's height once it has settled
    bool _alertShown = false;
};
