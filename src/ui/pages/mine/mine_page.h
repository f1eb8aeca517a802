#pragma once
// The fifth tab, "我的": the user card and the bill card at the top, and below them the personal
// centre's menu beside a panel showing the selected entry's page. The menu follows the selected
// organisation and the user's role; each entry's page comes from the page makers the areas install,
// and an entry whose page nobody installed is not shown.
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/widgets/provider_widget.h"
#include "view_model/mine/mine_model.h"
#include "view_model/root/tab_model.h"

class AnimatedNumWidget;
class ElidedText;
class MinePullArea;
class MyImageWidget;
class RefreshListView;
class QBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ListCellTitle;

class SettledLayout;

class MinePage : public QWidget {
    Q_OBJECT
public:
    explicit MinePage(TabModel *tabModel = nullptr, QWidget *parent = nullptr);
    ~MinePage() override;

    MineModel *model() const { return _model; }
    // The menu as shown: its entries' titles, in order.
    QStringList menuTitles() const;
    int selectedMenuIndex() const { return _selectedMenuIndex; }
    void selectMenu(int index);
    // The page in the panel now; null when the menu is empty.
    QWidget *currentPanelPage() const;
    // The rows of the menu, in order.
    QList<ListCellTitle *> menuRows() const { return _rows; }
    // Whether the row of a title shows the red dot.
    bool rowHasDot(const QString &title) const;
    // What the bill card's amount reads once its count has ended.
    QString amountText() const;
    // F5: the pull-down, shown in the area's header: the user and the amount reload.
    void refresh();
    // The pull-to-refresh area holding the header and the menu; null while no user is signed in.
    RefreshListView *pullArea() const;
    // A low window: the header and the menu in a column of their own, the panel beside it at the window's
    // height (see fitWidth).
    bool isSplit() const;
    static constexpr int kSplitBelowHeight = 560;
    static constexpr int kSplitColumnWidth = 236;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // The pages of the menu's panel, in the menu's order, and those the header opens in side windows.
    enum class PageKind {
        organBill,               // 机构账单
        bankCard,                // 银行卡管理
        caseIndexRegister,       // 立案指标登记
        capabilityAssessment,    // 律师能力评估 (from the menu: not opened from an application detail)
        applyReceiveCaseHistory, // 案件申领记录
        proxyRulesLawFirm,       // 律师律所代理管理办法
        proxyRulesMediation,     // 调解供应商代理管理办法
        helpFeedback,            // 帮助与反馈
        systemSetting,           // 系统设置
        personInfo,              // 个人信息
        payAbleList,             // 待付账单
        billDetailList,          // 费用明细
        cashOutLog,              // 累计收益
    };
    static QWidget *makePage(PageKind kind);

private:
    SettledLayout *_fitLayout = nullptr;
    QWidget *build(MineModel *m);
    QCoro::Task<void> pullRefresh();
    // The header's two cards are made once; every notification only puts the new texts and figures
    // into them, so the widgets (and a pointer a screen reader or a test holds) stay the same.
    void fillHeader();
    void initMenus();
    void rebuildMenuRows();
    void showSelected();
    void orderTabs();
    void openHeaderPage(PageKind kind, const QString &title);
    void openBillPage(PageKind kind, const QString &title);
    QWidget *userCard();
    QWidget *billCard();
    void fitWidth();
    // The pending amount at its full size where its card has the room, smaller where it has not: cut, it
    // would read as another figure.
    void fitAmount();
    static constexpr int kAmountPixels = 24;
    static constexpr int kAmountLeastPixels = 14;

    struct Entry {
        MineMenuEntry entry;
        PageKind kind;
        QPointer<QWidget> page;
    };

    QPointer<TabModel> _tabModel;
    TabModel::ListenerHandle _pageChangedListener;
    MineModel *_model; // made before the binding, which owns it
    ProviderWidget<MineModel> *_provider = nullptr;
    QWidget *_content = nullptr;
    QPointer<MinePullArea> _pullArea;
    QWidget *_header = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QWidget *_menuCard = nullptr;
    QBoxLayout *_menuCardLayout = nullptr;
    QWidget *_menuBox = nullptr;
    QWidget *_menuDivider = nullptr;
    QVBoxLayout *_menuColumn = nullptr;
    QStackedWidget *_panel = nullptr;
    QWidget *_sideHolder = nullptr;
    QVBoxLayout *_sideCardLayout = nullptr;
    QBoxLayout *_userBody = nullptr;
    QWidget *_userDivider = nullptr;
    QBoxLayout *_billRow = nullptr;
    QList<QBoxLayout *> _cardLayouts; // the user card's and the bill card's
    QList<QBoxLayout *> _tileRows;    // the bill card's two tiles: icon and label
    QWidget *_viewPayable = nullptr;
    QList<Entry> _menus;
    QList<ListCellTitle *> _rows;
    QStringList _rowsKey; // what the rows show (see rebuildMenuRows)
    QString _pagesCompanyId; // the organisation the panel's pages were made for
    bool _pagesMade = false;
    int _selectedMenuIndex = 0;
    QPointer<QLabel> _amount; // the figure, or "***" where the user may not see it
    // The header's parts that change with the user, the organisations and the amount.
    QLabel *_userName = nullptr;
    QLabel *_account = nullptr;
    QVBoxLayout *_avatarColumn = nullptr;
    MyImageWidget *_avatar = nullptr;
    std::optional<QString> _avatarUrl;
    QList<ElidedText *> _userItems;
    AnimatedNumWidget *_amountFigure = nullptr;
    QLabel *_amountHidden = nullptr;
    int _amountPixels = kAmountPixels;
};
