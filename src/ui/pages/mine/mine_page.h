#pragma once
// The fifth tab, "我的": the user card and the bill card at the top, and below them the personal
// centre's menu beside a panel showing the selected entry's page. The menu follows the selected
// organisation and the user's role; each entry's page comes from the page makers the areas install,
// and an entry whose page nobody installed is not shown.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "ui/pages/mine/mine_pages.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/mine_model.h"
#include "view_model/tab_model.h"

class AnimatedNumWidget;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ListCellTitle;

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
    // Runs what the pull-down runs (F5 too): the user and the amount reload.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *build(MineModel *m);
    void rebuildHeader();
    void initMenus();
    void rebuildMenuRows();
    void showSelected();
    void openHeaderPage(minepages::Kind kind, const QString &title);
    void openBillPage(minepages::Kind kind, const QString &title);
    QWidget *userCard();
    QWidget *billCard();

    struct Entry {
        MineMenuEntry entry;
        minepages::Kind kind;
        QPointer<QWidget> page;
    };

    QPointer<TabModel> _tabModel;
    TabModel::ListenerHandle _pageChangedListener;
    MineModel *_model; // made before the binding, which owns it
    ProviderWidget<MineModel> *_provider = nullptr;
    QWidget *_content = nullptr;
    QWidget *_header = nullptr;
    QVBoxLayout *_menuColumn = nullptr;
    QStackedWidget *_panel = nullptr;
    QList<Entry> _menus;
    QList<ListCellTitle *> _rows;
    QString _pagesCompanyId; // the organisation the panel's pages were made for
    bool _pagesMade = false;
    int _selectedMenuIndex = 0;
    QPointer<QLabel> _amount;
};
