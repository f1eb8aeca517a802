#include "ui/pages/home/case_status_page.h"
#include "ui/widgets/fill_background.h"

#include <QIcon>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/pages/home/widget/status_tile.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/address_list/address_list_model.h"
#include "view_model/home/case_status_model.h"

namespace {
// The small accent-blue half disc before a group's name.
class HalfDisc : public QWidget {
public:
    explicit HalfDisc(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(8, 16); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kTheme));
        p.drawPie(QRectF(-8, 0, 16, 16), -90 * 16, 180 * 16);
    }
};

QWidget *groupSection(const PageCaseStatus &group, QColor countColour, QWidget *page) {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("caseStatusGroup"));
    section->setAttribute(Qt::WA_StyledBackground);
    section->setStyleSheet(QStringLiteral("#caseStatusGroup{background:white;}"));
    auto *l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *title = new QWidget;
    auto *tl = new QHBoxLayout(title);
    tl->setContentsMargins(0, 12, 0, 12);
    tl->setSpacing(8);
    tl->addWidget(new HalfDisc);
    auto *name = new QLabel(group.name);
    name->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    tl->addWidget(name);
    tl->addStretch(1);
    l->addWidget(title);
    l->addWidget(new HDivider);
    auto *grid = new StatusTileGrid({105, 1.8, 19, 14, 19, true});
    for (const PageCaseStatus &child : group.children) {
        auto *tile = new StatusTile(child.name, child.count, countColour);
        const auto status = child.status;
        const qint64 count = child.count;
        QObject::connect(tile, &QAbstractButton::clicked, page, [page, status, count] {
            // Only a stage with cases leads anywhere.
            if (count != 0 && status)
                PageStack::popFrom(page, QVariant::fromValue(*status));
        });
        grid->addTile(tile);
    }
    l->addWidget(grid);
    return section;
}
} // namespace

CaseStatusPage::CaseStatusPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CaseStatusPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new MyAppBar(QStringLiteral("案件状态"), Qt::white, this));
    _provider = new ProviderWidget<CaseStatusModel>(
        new CaseStatusModel, [this](ProviderWidget<CaseStatusModel> *, CaseStatusModel *m, QWidget *current) {
            return build(m, current);
        },
        [](CaseStatusModel *m) { m->initData(); }, this);
    col->addWidget(_provider, 1);
}

CaseStatusModel *CaseStatusPage::model() const { return _provider->model(); }

QList<StatusTileGrid *> CaseStatusPage::grids() const { return findChildren<StatusTileGrid *>(); }

QWidget *CaseStatusPage::build(CaseStatusModel *m, QWidget *current) {
    // The view state is not shown: the counters stay as they were after a failure.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const PageCaseStatusInfo &tree = m->pageCaseStatusInfo();
    l->addSpacing(12);
    l->addWidget(groupSection(tree.process, Colours::argb(Colours::kTheme), this));
    l->addSpacing(12);
    l->addWidget(groupSection(tree.completed, QColor::fromRgba(Colours::kTextDone), this));
    l->addStretch(1);
    scroll->setWidget(inner);
    if (current)
        if (auto *old = qobject_cast<QScrollArea *>(current))
            scroll->verticalScrollBar()->setValue(old->verticalScrollBar()->value());
    return scroll;
}

void CaseStatusPage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        model()->initData();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- MyCasePage -------------------------------------------------------------------------------------

MyCasePage::MyCasePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MyCasePage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new MyAppBar(QStringLiteral("案件状态"), Qt::white, this));
    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("myCaseTabs"));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    for (const char16_t *t : {u"诉讼", u"执行", u"调解"})
        _tabs->addTab(QString::fromUtf16(t));
    _tabs->setStyleSheet(QStringLiteral("QTabBar{background:white;}"
                                        "QTabBar::tab{background:white;color:" QSS_TEXT_SEARCH_HINT
                                        ";font-size:14px;padding:10px 16px;border:none;"
                                        "border-bottom:6px solid transparent;}"
                                        "QTabBar::tab:selected{color:" QSS_THEME
                                        ";font-size:16px;font-weight:bold;border-bottom:6px solid " QSS_THEME ";}"));
    col->addWidget(_tabs);
    _views = new QStackedWidget(this);
    // The first tab lists the user's organisations, the places his cases come from, as the address
    // book gives them: loaded when the page opens, with its busy, error and empty views.
    _organisations = new ProviderWidget<AddressListModel>(
        new AddressListModel,
        [this](ProviderWidget<AddressListModel> *, AddressListModel *m, QWidget *current) {
            return buildOrganisations(m, current);
        },
        [](AddressListModel *m) { (void)m->initData(); });
    QWidget *first = _organisations;
    _views->addWidget(first);
    for (int i = 0; i < 2; ++i)
        _views->addWidget(new ViewStateEmptyWidget(QStringLiteral("暂无数据")));
    col->addWidget(_views, 1);
    connect(_tabs, &QTabBar::currentChanged, _views, &QStackedWidget::setCurrentIndex);
}

AddressListModel *MyCasePage::model() const { return _organisations->model(); }

RefreshListView *MyCasePage::organisationList() const {
    return qobject_cast<RefreshListView *>(_organisations->content());
}

QWidget *MyCasePage::buildOrganisations(AddressListModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->refresh(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据，请先创建或加入机构"));
    auto *list = qobject_cast<RefreshListView *>(current);
    if (!list) {
        list = new RefreshListView;
        list->setObjectName(QStringLiteral("myCaseOrganisations"));
        list->setAccessibleName(QStringLiteral("我的机构"));
        list->setModel(new QStandardItemModel(list));
        list->setIconSize(QSize(40, 40));
        list->setStyleSheet(QStringLiteral("QListView{background:white;font-size:14px;}"
                                           "QListView::item{padding:8px 16px;border-bottom:1px solid " QSS_DIVIDER
                                           ";}"));
        m->refreshController().attach(list);
        connect(list, &RefreshListView::refreshRequested, list, [m] { (void)m->refresh(); });
        connect(list, &RefreshListView::loadMoreRequested, list, [m] {
            if (!m->list().isEmpty())
                (void)m->loadMore();
        });
    }
    auto *rows = static_cast<QStandardItemModel *>(list->model());
    rows->clear();
    const QIcon icon = IconStore::icon(QStringLiteral(":/images/organ/icon_company.svg"));
    for (const AddressListItem &item : m->list()) {
        const QString name = item.company.companyName.value_or(QString());
        const QString members = QStringLiteral("成员 %1 人").arg(item.empList.size());
        auto *row = new QStandardItem(icon, name + QLatin1Char('\n') + members);
        row->setEditable(false);
        row->setData(name + QLatin1Char(' ') + members, Qt::AccessibleTextRole);
        row->setData(QSize(1, 64), Qt::SizeHintRole);
        rows->appendRow(row);
    }
    return list;
}

int MyCasePage::currentTab() const { return _tabs->currentIndex(); }
void MyCasePage::setCurrentTab(int index) { _tabs->setCurrentIndex(index); }
