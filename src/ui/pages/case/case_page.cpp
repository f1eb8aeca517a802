/*
 * Draws the case tab from its page model: a title bar with section tabs, the organisation chip,
 * status tabs and the search box, over a stack of list pages. User actions go to the model, and
 * its rebuilt signal runs render(), which brings the widgets in line with the model's state. List
 * pages are made on first showing and kept until the section changes; they get callbacks into the
 * model instead of a pointer to this page. Without an organisation a separate page replaces the
 * workbench, whose lists stay in place behind it.
 */
#include "ui/pages/case/case_page.h"

#include "ui/widgets/focus_frame.h"

#include "ui/widgets/company_select_dialog.h"
#include "ui/pages/case/review/case_review_list_page.h"

#include "res/theme.h"
#include "ui/pages/case/dialog/receive_order_info_settings_notify_dialog.h"
#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/litigation/litigation_pending_list_page.h"
#include "ui/pages/case/mediate/mediate_list_page.h"
#include "ui/pages/case/repayment/repayment_list_page.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/case/widget/virtual_case_widget.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/divider.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The organisation chip: a white pill outlined in grey with the name and a blue arrow.
class CompanyChip : public QAbstractButton {
public:
    explicit CompanyChip(QWidget *parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        // Maximum lets the layout shrink the chip below its size hint, down to the minimum of 90,
        // but never widen it.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // The name counts for 320 at most: one 500 wide gives 320 + 16 + 24 + 8 = 368, and
    // paintEvent() cuts the text to fit.
    QSize sizeHint() const override { return {std::min(fontMetrics().horizontalAdvance(text()), 320) + 16 + 24 + 8, 32}; }
    QSize minimumSizeHint() const override { return {90, 32}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        getOutLineDecoration(Colours::argb(Colours::kScrollbar), 16).paint(p, QRectF(rect()));
        const QRect textRect(14, 0, width() - 14 - 30, height());
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        QPen pen(Colours::argb(Colours::kTheme), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c(width() - 20, height() / 2.0);
        p.drawPolyline(QPolygonF{c + QPointF(-3, -6), c + QPointF(3, 0), c + QPointF(-3, 6)});
        if (focusframe::shows(this)) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 14, 14);
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
};

} // namespace

// ---- CaseSectionTab -------------------------------------------------------------------------------

CaseSectionTab::CaseSectionTab(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(70);
    QFont f = font();
    f.setPixelSize(17);
    setFont(f);
}

// The weight is part of the font that sizeHint() measures, so a tab can ask for a different width
// once it becomes current.
void CaseSectionTab::setCurrent(bool current) {
    _current = current;
    QFont f = font();
    f.setWeight(current ? QFont::Medium : QFont::Normal);
    setFont(f);
    update();
}

QSize CaseSectionTab::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 40, 70}; }

void CaseSectionTab::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(_current ? QColor(Qt::black) : Colours::argb(Colours::kLabelGrey));
    p.drawText(rect(), Qt::AlignCenter, text());
    if (_current) {
        // The half-disc of 8 at the foot, flat side down.
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kTheme));
        // The circle's lower half lies outside the widget: in the height of 70 it runs from 62 to
        // 78. Angles count in sixteenths of a degree, so 180 * 16 draws the upper half.
        const QRectF disc(width() / 2.0 - 8, height() - 8, 16, 16);
        p.drawPie(disc, 0, 180 * 16);
    }
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(4.5, 16.5, -4.5, -16.5));
    }
}

void CaseSectionTab::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // Between the section tabs, as between chips.
        const auto tabs = parentWidget()->findChildren<CaseSectionTab *>(QString(), Qt::FindDirectChildrenOnly);
        QList<CaseSectionTab *> ordered(tabs.begin(), tabs.end());
        // findChildren() follows the order of the children, not their place in the row, so the
        // tabs are sorted by x. From the middle of three tabs, Left gives index 0; from the first
        // it gives -1 and nothing happens.
        std::sort(ordered.begin(), ordered.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        const int at = int(ordered.indexOf(this)) + (e->key() == Qt::Key_Left ? -1 : 1);
        if (at >= 0 && at < ordered.size()) {
            // The click goes through the model and may come back to renderSections(), which
            // deletes the tabs when the sections differ. The QPointer turns null then, and nothing
            // after the click touches this tab either.
            QPointer<CaseSectionTab> next = ordered[at];
            next->click();
            if (next)
                next->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// ---- CasePage -------------------------------------------------------------------------------------

CasePage::CasePage(TabModel *tabModel, CompanySelectModel *companies, QWidget *parent)
    : QWidget(parent), _tabModel(tabModel), _companies(companies ? companies : &CompanySelectModel::instance()) {
    if (!_tabModel)
        _tabModel = TabModel::mainWindowModel();
    setObjectName(QStringLiteral("CasePage"));
    _model = new CasePageModel(_tabModel, _companies, this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    root->addWidget(_stack);

    _workbench = new QWidget;
    auto *col = new QVBoxLayout(_workbench);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _titleBar = new QWidget(_workbench);
    _titleBar->setObjectName(QStringLiteral("caseTitleBar"));
    _titleBar->setStyleSheet(QStringLiteral("#caseTitleBar{background:white;}"));
    auto *bar = new QVBoxLayout(_titleBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto *titleRow = new QWidget(_titleBar);
    titleRow->setFixedHeight(70);
    _sectionRow = new QHBoxLayout(titleRow);
    _sectionRow->setContentsMargins(10, 0, 20, 0);
    _sectionRow->setSpacing(0);
    _sectionRow->addStretch(1);
    _chip = new CompanyChip(titleRow);
    _sectionRow->addWidget(_chip, 0, Qt::AlignVCenter);
    connect(_chip, &QAbstractButton::clicked, this, [this] {
        // The application's switch menu, under the chip at the page's top right; it reloads the
        // organisations and a choice reloads the lists.
        if (_companies)
            (void)CompanySelectDialog::show(this, _companies);
    });
    bar->addWidget(titleRow);
    bar->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, _titleBar));

    _statusRow = new QWidget(_titleBar);
    _statusRow->setFixedHeight(50);
    auto *statusLayout = new QHBoxLayout(_statusRow);
    statusLayout->setContentsMargins(20, 0, 20, 0);
    statusLayout->setSpacing(0);
    StatusChipStyle tabStyle;
    tabStyle.height = 50;
    tabStyle.spacing = 24;
    tabStyle.fontSize = 13;
    tabStyle.selected = Colours::argb(Colours::kTheme);
    tabStyle.normal = Colours::argb(Colours::kLabelGrey);
    tabStyle.underline = true;
    _statusTabs = new StatusChipBar(tabStyle, _statusRow);
    statusLayout->addWidget(_statusTabs, 1);
    // Submitting stores the text first, so that submitSearch() finds it in the model; typing,
    // connected below, calls setSearchText() alone.
    _search = new CaseSearchWidget([this](const QString &text) {
        _model->setSearchText(text);
        _model->submitSearch();
    }, Qt::white, _statusRow);
    statusLayout->addSpacing(20);
    statusLayout->addWidget(_search);
    bar->addWidget(_statusRow);
    col->addWidget(_titleBar);

    _body = new QWidget(_workbench);
    _body->setObjectName(QStringLiteral("caseBody"));
    _body->setStyleSheet(Qss::background(u"#caseBody", QSS_DIVIDER));
    auto *bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_body, 1);
    // Not in the body's layout: eventFilter() gives it the body's size and render() raises it over
    // the lists.
    _notice = new ReceiveOrderInfoSettingsNotify(_tabModel, _companies, _body);
    _body->installEventFilter(this);
    _stack->addWidget(_workbench);

    connect(_statusTabs, &StatusChipBar::chipActivated, this, [this](int i) { _model->changeStatusIndex(i); });
    connect(_search, &QLineEdit::textEdited, _model, &CasePageModel::setSearchText);
    connect(_model, &CasePageModel::searchTextChanged, this, [this](const QString &t) {
        // While the user types, the text is already equal; setting it again would move the cursor
        // to the end.
        if (_search->text() != t)
            _search->setText(t);
    });
    // Connected before build(), and after all the widgets exist, so a rebuilt signal from build()
    // can already be drawn.
    connect(_model, &CasePageModel::rebuilt, this, &CasePage::render);
    _model->build();
}

CasePage::~CasePage() = default;

QWidget *CasePage::listPage(int tabIndex) const { return _listSlots.value(tabIndex); }

QWidget *CasePage::currentListPage() const { return _lists ? _lists->currentWidget() : nullptr; }

void CasePage::render() {
    // The workbench is only covered, not destroyed, so its list pages are still there when an
    // organisation is chosen.
    if (!_model->hasCompany()) {
        if (!_virtual) {
            _virtual = new VirtualCasePage;
            _stack->addWidget(_virtual);
        }
        _stack->setCurrentWidget(_virtual);
        return;
    }
    if (_virtual) {
        // Leaving the cooperation cases disposes their model with the page.
        _stack->removeWidget(_virtual);
        _virtual->deleteLater();
        _virtual = nullptr;
    }
    _stack->setCurrentWidget(_workbench);
    // From here on the model must have a section: renderList() and contextFor() take the value
    // from the optional without a check.
    renderSections();
    renderList();
    // A list stack made in this pass is a newer child of the body and would lie above the notice.
    _notice->raise();
}

void CasePage::renderSections() {
    const auto sections = _model->sections();
    // Tabs are rebuilt only when the list of sections differs, so a plain change of section keeps
    // them and the keyboard focus.
    if (sections != _shownSections) {
        qDeleteAll(_sectionTabs);
        qDeleteAll(_sectionDividers);
        _sectionTabs.clear();
        _sectionDividers.clear();
        // Counts positions in the row, dividers included: three sections take 0 to 4, with
        // dividers at 1 and 3, and the stretch and the chip move behind them.
        int at = 0;
        for (int i = 0; i < sections.size(); ++i) {
            if (i > 0) {
                auto *d = new VDivider(Colours::argb(Colours::kDivider), 1, 16, {}, _sectionRow->parentWidget());
                _sectionRow->insertWidget(at++, d, 0, Qt::AlignVCenter);
                _sectionDividers << d;
            }
            const CaseHandleType type = sections[i];
            auto *tab = new CaseSectionTab(getCaseHandleTypeDescription(type).value_or(QString()),
                                           _sectionRow->parentWidget());
            connect(tab, &QAbstractButton::clicked, this, [this, type] { _model->selectSection(type); });
            _sectionRow->insertWidget(at++, tab);
            _sectionTabs << tab;
        }
        _shownSections = sections;
    }
    for (int i = 0; i < _sectionTabs.size(); ++i)
        _sectionTabs[i]->setCurrent(_model->section() == sections[i]);
    _chip->setText(_model->companyChipText());
    _chip->setToolTip(_chip->text()); // the whole name where a narrow window cuts it
    _chip->setAccessibleName(_chip->text());
    _chip->updateGeometry();

    const bool statusRow = _model->hasStatusTabs();
    _statusRow->setVisible(statusRow);
    // 70 for the title row and 50 for the status row, with 1 left for the divider of 0.8.
    _titleBar->setFixedHeight(statusRow ? 121 : 71);
    if (statusRow) {
        _statusTabs->setChips(_model->statusTitles());
        _statusTabs->setChosen(_model->statusIndex());
    }
    // The box sits inside the status row, so it is hidden with that row whatever this says.
    _search->setVisible(_model->searchVisible());
    if (_search->text() != _model->searchText())
        _search->setText(_model->searchText());
}

// Builds the callbacks for one list page. They hold the model through a QPointer, so a page that
// calls back after the model is gone gets an empty text or no effect.
CaseListContext CasePage::contextFor(int tabIndex) {
    CaseListContext c;
    c.section = *_model->section();
    c.tabIndex = tabIndex;
    QPointer<CasePageModel> m(_model);
    c.searchText = [m] { return m ? m->searchText() : QString(); };
    c.clearSearch = [m] {
        if (m)
            m->clearSearch();
    };
    // The first tab of each section but repayment moves on from pending; external mediation has
    // its own status type and its own call.
    if (tabIndex == 0 && c.section != CaseHandleType::repayment) {
        const bool external = c.section == CaseHandleType::externalMediate;
        c.nextTab = [m, external] {
            if (!m)
                return;
            if (external)
                m->externalMediationGoNextPage(ExternalMediationCaseStatus::pending);
            else
                m->goNextPage(CaseStatus::pending);
        };
    } else if (c.section == CaseHandleType::mediate && tabIndex < 3) {
        // The court-mediation lists move on from every tab.
        const auto status = static_cast<CaseStatus>(tabIndex);
        // Tab 0 went the way above, so this serves tabs 1 and 2; tab 3 keeps nextTab empty. The
        // cast relies on the values of CaseStatus following the order of the tabs.
        c.nextTab = [m, status] {
            if (m)
                m->goNextPage(status);
        };
    }
    return c;
}

// The repayment test comes first, then tab 3, which is the same page for the other sections; so
// the switch below sees tabs 0 to 2. The page is returned without a parent, and renderList() hands
// it to the stack, which owns it.
QWidget *CasePage::makeList(int tabIndex) {
    const CaseListContext c = contextFor(tabIndex);
    if (c.section == CaseHandleType::repayment)
        return new RepaymentListPage;
    if (tabIndex == 3) // "案件审核": the section's submitted progress reports
        return new CaseReviewListPage(c.section, c.searchText, c.clearSearch);
    switch (c.section) {
    case CaseHandleType::litigation:
    case CaseHandleType::execution: {
        const bool execution = c.section == CaseHandleType::execution;
        if (tabIndex == 0)
            return new LitigationPendingListPage(execution, c.nextTab, c.searchText, c.clearSearch);
        return new LitigationListPage(tabIndex == 1 ? CaseStatus::doing : CaseStatus::completed, execution,
                                      c.searchText, c.clearSearch);
    }
    case CaseHandleType::mediate:
        return new MediateListPage(static_cast<CaseStatus>(tabIndex), c.nextTab, c.searchText, c.clearSearch);
    case CaseHandleType::externalMediate:
        if (tabIndex == 0)
            return new ExternalMediatePendingListPage(c.nextTab);
        return new ExternalMediateListPage(tabIndex == 1 ? ExternalMediationCaseStatus::mediating
                                                         : ExternalMediationCaseStatus::completed,
                                           c.searchText);
    case CaseHandleType::repayment:
        break;
    }
    return new RepaymentListPage;
}

void CasePage::renderList() {
    const CaseHandleType section = *_model->section();
    if (_listsSection != section) {
        // A change of section builds its lists afresh.
        if (_lists) {
            _body->layout()->removeWidget(_lists);
            // Deleted later, so a call still running in one of the old pages can finish.
            _lists->deleteLater();
        }
        _lists = new QStackedWidget(_body);
        _body->layout()->addWidget(_lists);
        _listsSection = section;
        // Replaces the old page pointers together with their stack; repayment has one slot, the
        // other sections four.
        _listSlots = QList<QWidget *>(section == CaseHandleType::repayment ? 1 : 4, nullptr);
    }
    // Keeps the index inside the slots: a status index of 2 becomes 0 in the repayment section.
    const int index = std::clamp(_model->statusIndex(), 0, int(_listSlots.size()) - 1);
    QWidget *&slot = _listSlots[index];
    if (!slot) {
        // Made when first shown, then kept.
        slot = makeList(index);
        _lists->addWidget(slot);
        _lists->setCurrentWidget(slot);
        // A page just made is not told of the rebuild; only a page shown again is.
        return;
    }
    _lists->setCurrentWidget(slot);
    // CaseListSlot is not a QObject, so a dynamic_cast is needed, and pages without it are left
    // alone. Index 1 of the tab model stands for the case tab.
    if (auto *listSlot = dynamic_cast<CaseListSlot *>(slot))
        listSlot->caseTabRebuilt(_tabModel && _tabModel->index() == 1);
}

bool CasePage::eventFilter(QObject *o, QEvent *e) {
    // The notice lies over the whole list area.
    if (o == _body && e->type() == QEvent::Resize)
        _notice->setGeometry(_body->rect());
    // The event is only observed; the base result lets it go on to the body.
    return QWidget::eventFilter(o, e);
}
