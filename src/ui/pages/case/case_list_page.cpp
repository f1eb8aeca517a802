/*
 * Puts a filter bar chosen by the model's chip kind over a card list, and keeps the two in step. A
 * choice in the bar goes to the model; when the model reports a change, syncToolbar() writes its
 * conditions or counts back into the bar. The search text reaches the model through a callback,
 * from this page's own box in the repayment section and from the case tab elsewhere. When the case
 * tab rebuilds while shown, the page reloads only if the organisation or that text differs from
 * the last load.
 */
#include "ui/pages/case/case_list_page.h"

#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_review_filter_toolbar.h"
#include "ui/pages/case/widget/repayment_filter_toolbar.h"
#include "ui/pages/case/widget/case_list_view_state.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "view_model/company_select_model.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
CaseCard rowCard(const CaseListRow &row) {
    CaseCard c{row.title, {}, row.status, QString(), QColor()};
    for (const QString &line : row.lines) {
        // The colon stays with the label: "金额：100" splits into "金额：" and "100". Without a
        // full-width colon the index is -1, so the label is empty and the whole line becomes the
        // value.
        const int at = int(line.indexOf(QStringLiteral("：")));
        c.lines.append({line.left(at + 1), line.mid(at + 1)});
    }
    return c;
}
QString companyId() {
    const auto &c = CompanySelectModel::sCompany();
    return c ? c->id : QString();
}
} // namespace

CaseListPage::CaseListPage(const CaseListContext &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("CaseListPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const bool repayment = context.section == CaseHandleType::repayment;
    // Returns the text as it is at the call, not at construction; a context without a callback
    // counts as an empty search.
    auto searchText = [this, repayment] {
        if (repayment)
            return _repaymentSearch;
        return _context.searchText ? _context.searchText() : QString();
    };
    auto *model = new CaseListModel(context.section, context.tabIndex, searchText);
    _body = new ProviderWidget<CaseListModel>(
        model,
        [](ProviderWidget<CaseListModel> *, CaseListModel *m, QWidget *current) {
            return buildCaseListState<CaseListModel>(m, current, QStringLiteral("暂无数据"), 4, &rowCard);
        },
        [](CaseListModel *m) { (void)m->reload(); });

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("caseListBar"));
    bar->setStyleSheet(QStringLiteral("#caseListBar{background:white;}"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    // The toolbar callbacks hold the model weakly, so one that comes after its deletion does
    // nothing.
    QPointer<CaseListModel> m(model);
    switch (model->chipKind()) {
    case CaseListModel::ChipKind::caseStage:
        _caseToolbar = new CaseFilterToolbar(
            std::nullopt, {},
            [m](const CaseSearchCondition &c) {
                if (m)
                    (void)m->applyFilter(c);
            },
            [m](const CaseSearchCondition &c) {
                if (m)
                    (void)m->applyFilter(c);
            },
            true, bar);
        barRow->addWidget(_caseToolbar, 1);
        break;
    case CaseListModel::ChipKind::repayment:
        _repaymentToolbar = new RepaymentFilterToolbar(std::nullopt, [m](std::optional<CaseRepaymentStatus> s) {
            if (m)
                (void)m->applyRepaymentStatus(s);
        }, bar);
        barRow->addWidget(_repaymentToolbar, 1);
        // The repayment section has no status row: its list carries its own search box.
        _search = new CaseSearchWidget([this, m](const QString &text) {
            // Stored before the reload, since the model's search callback reads the text from this
            // member.
            _repaymentSearch = text;
            if (m)
                (void)m->reload();
        }, Qt::white, bar);
        barRow->addWidget(_search);
        break;
    case CaseListModel::ChipKind::review:
        _reviewToolbar = new CaseReviewFilterToolbar({}, [m](std::optional<CaseReviewStatus> s) {
            if (m)
                (void)m->applyReviewStatus(s);
        }, bar);
        barRow->addWidget(_reviewToolbar, 1);
        break;
    case CaseListModel::ChipKind::none:
        bar->hide();
        break;
    }
    col->addWidget(bar);
    col->addWidget(_body, 1);
    connect(model, &BaseModel::changed, this, &CaseListPage::syncToolbar);
}

// The constructor makes at most one of the three toolbars, so at most one branch runs.
void CaseListPage::syncToolbar() {
    CaseListModel *m = model();
    if (_caseToolbar)
        _caseToolbar->setCondition(m->condition());
    if (_repaymentToolbar)
        _repaymentToolbar->setCondition(m->repaymentCondition());
    if (_reviewToolbar)
        _reviewToolbar->setCounts(m->reviewCounts());
}

void CaseListPage::caseTabRebuilt(bool caseTabShown) {
    if (!caseTabShown)
        return;
    // Must follow the same choice as the constructor's searchText, or an unchanged search would
    // look changed and reload at each rebuild.
    const QString search = _context.section == CaseHandleType::repayment
                               ? _repaymentSearch
                               : (_context.searchText ? _context.searchText() : QString());
    CaseListModel *m = model();
    if (m->loadedCompanyId() != companyId() || m->loadedSearch() != search)
        (void)m->reload();
}
