/*
 * Lets the user pick one bank from a searchable list and closes with the chosen entry. The
 * BankOrganChooseModel loads the banks and filters them by keyword; its changes run build(), which
 * shows the busy, error, empty or list view. The search field and the list widget are kept between
 * builds while only the rows are made anew, and a tap or an activated row ends in choose().
 */
#include "ui/pages/mine/bank_organ_choose_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/view_state_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

BankOrganChoosePage::BankOrganChoosePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BankOrganChoosePage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<BankOrganChooseModel>(
        new BankOrganChooseModel,
        [this](ProviderWidget<BankOrganChooseModel> *, BankOrganChooseModel *m, QWidget *current) {
            return build(m, current);
        },
        [](BankOrganChooseModel *m) { (void)m->initData(true); });
    l->addWidget(_provider);
}

// The row is an index into the model's current list(), the same one build() makes its rows from.
// An index outside it is ignored and the page stays open.
void BankOrganChoosePage::choose(int row) {
    const auto &banks = model()->list();
    if (row >= 0 && row < banks.size())
        DialogHelper::close(this, QVariant::fromValue(banks.at(row)));
}

QWidget *BankOrganChoosePage::build(BankOrganChooseModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->initData(); });
    if (m->isEmpty() || m->allBanks().isEmpty())
        return new ViewStateEmptyWidget;
    QWidget *page = current;
    // The list page is reused only if it is the one on display. After a busy, error or empty view,
    // current is another widget, so page, search field and list are created again.
    if (!_list || page != _list->parentWidget()) {
        page = new QWidget;
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        _search = new CommonSearchView(QStringLiteral("查询"), [m](const QString &text) { m->search(text); });
        // A new field starts empty, so the model's keyword is put back to match the filtered rows.
        _search->field()->setText(m->keyword());
        v->addWidget(_search);
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("bankList"));
        _list->setAccessibleName(QStringLiteral("选择开户行"));
        _list->setEnablePullUp(false);
        QPointer<FinanceRowList> guard(_list);
        // Model and guard are passed as parameters so that they live in the coroutine's frame; the
        // guard covers a list replaced during loading.
        connect(_list, &RefreshListView::refreshRequested, _list, [m, guard] {
            [](BankOrganChooseModel *m, QPointer<FinanceRowList> guard) -> QCoro::Task<void> {
                co_await m->initData();
                if (guard)
                    guard->refreshCompleted();
            }(m, guard);
        });
        connect(_list, &FinanceRowList::rowActivated, this, [this](int row) { choose(row); });
        v->addWidget(_list, 1);
    }
    QList<FinanceRowList::Row> rows;
    const auto &banks = m->list();
    for (int i = 0; i < banks.size(); ++i) {
        auto *content = new QWidget;
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto *cv = new QVBoxLayout(content);
        cv->setContentsMargins(15, 0, 0, 0);
        cv->setSpacing(0);
        auto *name = financeui::text(banks.at(i).bankName, 13, Qt::black);
        name->setMinimumHeight(44);
        cv->addWidget(name);
        // The last row gets no divider, so a single bank has none.
        if (i + 1 < banks.size())
            cv->addWidget(new HDivider);
        // The callback holds only the index, which fits because the rows are replaced on each
        // build.
        auto *row = new RippleWidget(content, [this, i] { choose(i); }, Qt::white);
        row->setAccessibleName(banks.at(i).bankName);
        rows.append({row, banks.at(i).bankName});
    }
    _list->setRows(rows);
    return page;
}
