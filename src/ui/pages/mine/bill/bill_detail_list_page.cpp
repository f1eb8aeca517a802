#include "ui/pages/mine/bill/bill_detail_list_page.h"

#include "ui/pages/mine/bill/bill_detail_item.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/view_state_widget.h"

#include <QLineEdit>
#include <QVBoxLayout>

BillDetailListPage::BillDetailListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BillDetailListPage"));
    fillBackground(this, QColor::fromRgba(0xFFEDEDED));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<BillDetailListModel>(
        new BillDetailListModel,
        [this](ProviderWidget<BillDetailListModel> *, BillDetailListModel *m, QWidget *current) {
            return build(m, current);
        },
        [](BillDetailListModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

QWidget *BillDetailListPage::build(BillDetailListModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [this, m] {
            _keyword.clear();
            (void)m->refresh();
        });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无费用明细记录"));
    if (!_content || current != _content) {
        _content = new QWidget;
        auto *v = new QVBoxLayout(_content);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        _search = new CommonSearchView(QStringLiteral("请输入被告姓名"), [m](const QString &text) {
            (void)m->refresh(true, text);
        });
        _search->field()->setText(_keyword);
        connect(_search->field(), &QLineEdit::textChanged, this, [this](const QString &t) { _keyword = t; });
        v->addWidget(_search);
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("billDetailList"));
        _list->setAccessibleName(QStringLiteral("费用明细"));
        _list->setContentsMargins(0, 10, 0, 0);
        _list->bindPaged(
            m, [this, m] { (void)m->refresh(false, _keyword); }, [this, m] { (void)m->loadMore(_keyword); });
        connect(_list, &FinanceRowList::rowActivated, this, [this](int row) {
            if (auto *w = _list->rowWidget(row))
                if (auto *item = qobject_cast<BillDetailItem *>(w))
                    item->tile()->toggle();
        });
        v->addWidget(_list, 1);
    }
    const auto &items = m->list();
    QPointer<FinanceRowList> list(_list);
    _list->showItems(int(items.size()), [&items, list](int i) {
        auto *row = new BillDetailItem(items.at(i));
        // Opening or closing changes the row's height; the state is not kept across a rebuild.
        QObject::connect(row, &BillDetailItem::toggled, row, [list, row] {
            if (list)
                list->rowHeightChanged(row);
        });
        return FinanceRowList::Row{row, BillDetailItem::accessibleText(items.at(i))};
    });
    return _content;
}
