/*
 * Shows one case with a menu on the left, a card for the chosen entry on the right and a row of
 * actions below. The model's changed signal leads to rebuild(), which shows a busy or error view
 * alone or refreshes the frame and lets rebuildContent() fill the card. The actions open dialogs
 * or side windows; the update and the record edit reload the case after a success. The document
 * list in the card runs on a model of its own, while the update history works on the page's model
 * and relies on the page to replace it when that model changes.
 */
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/dialog/text_edit_update_dialog.h"
#include "ui/pages/case/external_mediation/cell_grid.h"
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"
#include "ui/pages/case/external_mediation/mediation_contact_pages.h"
#include "ui/pages/case/widget/case_menu_button.h"
#include "ui/pages/case/widget/case_status_timeline.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/file_list_review_widget.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/mask_util.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/case/external_mediation/external_mediation_list_models.h"
#include "view_model/case/external_mediation/external_mediation_material_model.h"
#include "view_model/case/review/review_material_items.h"
#include "view_model/base/my_toast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kMenuWidth = 208;

// Plain text format keeps QLabel from reading a value as rich text, so a case text containing <b>
// is shown as it was typed.
QLabel *plain(const QString &s, const QString &style, QWidget *parent = nullptr) {
    auto *l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    l->setAccessibleName(s);
    return l;
}

// The focus border needs both real focus and the keyboardFocus property set to true; focus alone
// draws none.
QPushButton *blueButton(const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral("QPushButton{background:" QSS_THEME
                                    ";color:white;border:none;border-radius:5px;font-size:14px;}"
                                    "QPushButton[keyboardFocus=true]:focus{border:2px solid " QSS_THEME_FOCUS ";}"
                                    "QPushButton:disabled{background:" QSS_THEME_DISABLED ";}"));
    return b;
}

// `title`: the menu entry that shows it, the area's name where it holds text alone.
QScrollArea *scrollOf(QWidget *inner, const QString &title) {
    // Created without a parent: the layout the caller adds it to takes ownership.
    auto *s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    // The card's white shows through the view and the page inside it.
    s->viewport()->setObjectName(QStringLiteral("cardViewport"));
    // The style sheet below selects by object name, so this name and the viewport's must match it.
    // Any name the inner widget had before is replaced.
    inner->setObjectName(QStringLiteral("cardInner"));
    s->setStyleSheet(QStringLiteral("#cardViewport, #cardInner{background:white;}"));
    s->setWidget(inner);
    scrollsWhatItHolds(s, title);
    return s;
}

// An empty title leaves out the heading. The body may come without a parent, since adding it to
// the layout makes it a child of the section.
QWidget *section(const QString &title, QWidget *body, QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 10, 0, 10);
    v->setSpacing(6);
    if (!title.isEmpty())
        v->addWidget(plain(title, QStringLiteral("color:black;font-size:15px;font-weight:bold;"), w));
    v->addWidget(body);
    return w;
}

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:" QSS_ROW_LINE ";"));
    return line;
}

QString yuan(double amount) { return extmed::plainAmount(amount) + QStringLiteral("元"); }
} // namespace

// ---- The page

ExternalMediationDetailPage::ExternalMediationDetailPage(ExternalMediationInfo info, std::optional<Company> company,
                                                         QWidget *parent)
    : QWidget(parent),
      _model(new ExternalMediationInfoModel(company ? company : CompanySelectModel::sCompany(), std::move(info), this)) {
    setObjectName(QStringLiteral("externalMediationDetail"));
    setStyleSheet(Qss::background(u"#externalMediationDetail", QSS_BACKGROUND));
    setAttribute(Qt::WA_StyledBackground);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new MyAppBar(QStringLiteral("案件详情"), Qt::white, this));
    // Holds one widget at a time under the app bar: either _state for busy and error, or _main
    // with the menu, card and actions.
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    v->addLayout(_body, 1);
    connect(_model, &BaseModel::changed, this, &ExternalMediationDetailPage::rebuild);
    // Draws the model's starting state first, so the page is not blank before the load below
    // reports anything.
    rebuild();
    (void)_model->loadData(true);
}

ExternalMediationDetailPage::~ExternalMediationDetailPage() { _model->dispose(); }

// Runs on each change of the model. Busy and error throw the whole frame away, together with the
// view in the card; _menu is kept, so the same entry is open when the frame is built again. In
// other states an existing frame is reused and only the action bar, the checked entry and the card
// are brought up to date.
void ExternalMediationDetailPage::rebuild() {
    if (_state) {
        delete _state;
        _state = nullptr;
    }
    if (_model->isBusy() || _model->isError()) {
        // The layout, menu buttons and action buttons belong to _main and die with it, so the
        // pointers to them are cleared here. rebuildContent() takes a null _contentLayout as the
        // sign that there is no card to fill.
        delete _main;
        _main = nullptr;
        _contentLayout = nullptr;
        _menuButtons.clear();
        _actions.clear();
        // The cast gives both branches a common type; pointers to two different widget classes do
        // not convert to each other in a conditional expression.
        _state = _model->isBusy() ? static_cast<QWidget *>(new ViewStateBusyWidget(this))
                                  : new ViewStateErrorWidget(_model->viewStateError(), [this] { (void)_model->loadData(true); }, this);
        _body->addWidget(_state);
        return;
    }
    if (!_main) {
        _main = new QWidget(this);
        auto *mv = new QVBoxLayout(_main);
        mv->setContentsMargins(15, 12, 15, 12);
        mv->setSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *menu = new DecoratedBox(getCardBoxDecoration(), _main);
        menu->setFixedWidth(kMenuWidth);
        auto *menuColumn = new QVBoxLayout(menu);
        menuColumn->setContentsMargins(10, 10, 10, 10);
        menuColumn->setSpacing(8);
        // The order fixes the numbers used by selectMenu() and rebuildContent(): the button at
        // index 0 opens entry 1, the one at index 3 opens entry 4. Moving an entry means moving
        // its branch in rebuildContent() as well.
        const QStringList entries{QStringLiteral("案件信息"), QStringLiteral("联系信息"), QStringLiteral("组卷列表"),
                                  QStringLiteral("更新记录")};
        for (int i = 0; i < entries.size(); ++i) {
            auto *b = new CaseMenuButton(entries[i], false, menu);
            connect(b, &QPushButton::clicked, this, [this, i] { selectMenu(i + 1); });
            menuColumn->addWidget(b);
            _menuButtons << b;
        }
        menuColumn->addStretch();
        row->addWidget(menu);
        auto *card = new DecoratedBox(getCardBoxDecoration(), _main);
        _contentLayout = new QVBoxLayout(card);
        _contentLayout->setContentsMargins(16, 8, 16, 8);
        row->addWidget(card, 1);
        mv->addLayout(row, 1);
        auto *bar = new QWidget(_main);
        // rebuild() finds the bar again by this name to show or hide it, as no member points to
        // it.
        bar->setObjectName(QStringLiteral("actionBar"));
        auto *bh = new QHBoxLayout(bar);
        bh->setContentsMargins(0, 0, 0, 0);
        bh->setSpacing(12);
        // The click handler picks the action by position: 0 submits an update, 1 edits the record,
        // and the last opens the contacts. A new entry needs its own branch there, or it would
        // open the contacts too.
        const QStringList actions{QStringLiteral("提交更新"), QStringLiteral("编辑调解记录"), QStringLiteral("联系人管理")};
        for (int i = 0; i < actions.size(); ++i) {
            auto *b = blueButton(actions[i], bar);
            connect(b, &QPushButton::clicked, this, [this, i] {
                if (i == 0)
                    submitUpdate();
                else if (i == 1)
                    editRemark();
                else
                    manageContact();
            });
            bh->addWidget(b, 1);
            _actions << b;
        }
        mv->addWidget(bar);
        _body->addWidget(_main);
    }
    // A completed case takes no more actions; a closed one still does.
    const auto &detail = _model->detail();
    // While there is no detail the bar is shown as well; the three actions then return without
    // doing anything.
    if (QWidget *bar = _main->findChild<QWidget *>(QStringLiteral("actionBar")))
        bar->setVisible(!detail || detail->mediationStatus != ExternalMediationStatus::completed);
    for (int i = 0; i < _menuButtons.size(); ++i)
        _menuButtons[i]->setChecked(i + 1 == _menu);
    rebuildContent();
}

// Numbers outside 1 to 4 are ignored. Choosing the open entry again builds its view anew for 1 and
// 4, while the views of 2 and 3 are kept by rebuildContent().
void ExternalMediationDetailPage::selectMenu(int entry) {
    if (entry < 1 || entry > 4)
        return;
    _menu = entry;
    for (int i = 0; i < _menuButtons.size(); ++i)
        _menuButtons[i]->setChecked(i + 1 == _menu);
    rebuildContent();
}

void ExternalMediationDetailPage::rebuildContent() {
    if (!_contentLayout)
        return;
    // The contact and document views load by themselves: a reload of the case keeps them.
    if (_content && (_menu == 2 || _menu == 3) && _content->property("menu").toInt() == _menu)
        return;
    // The old view goes at once, not through deleteLater(), so the card does not hold two views
    // for a moment.
    delete _content;
    const auto &detail = _model->detail();
    if (!detail) {
        _content = new QWidget;
    } else if (_menu == 1) {
        _content = buildInfo();
    } else if (_menu == 2) {
        _content = new MediationContactListPage(detail->debtorIdCard.value_or(QString()), true);
    } else if (_menu == 3) {
        // The ids come from the list row the page was opened with, not from the loaded detail. A
        // missing id is passed on as an empty string.
        const auto &row = _model->listRow();
        _content = new ExternalMediationDetailMaterialPage(row.projectEvidenceId.value_or(QString()),
                                                           row.assetPackageId.value_or(QString()),
                                                           row.caseId.value_or(QString()));
    } else {
        // This view does not listen to the model's changed signal. It stays current because entry
        // 4 is not among the kept views and is therefore built anew on each rebuild.
        _content = new ExternalMediateUpdateHistoryPage(_model);
    }
    // The tag tells the next call which entry the view was built for, which is how the contact and
    // document views are recognised and kept.
    _content->setProperty("menu", _menu);
    _contentLayout->addWidget(_content);
}

// Needs a loaded detail, which rebuildContent() has tested. The reference into the model is used
// only while the widgets are built; no handler holds on to it, so a later reload may replace the
// detail.
QWidget *ExternalMediationDetailPage::buildInfo() {
    const ExternalMediationInfo &d = *_model->detail();
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(section(QStringLiteral("基本信息"),
                         new CellGrid({{QStringLiteral("案件编号："), StringUtils::getOverflow(d.caseNo)},
                                       {QStringLiteral("调解金额："), yuan(d.delegationAmount)},
                                       {QStringLiteral("剩余调解额："), extmed::remainingAmount(d.remainingAmount) + QStringLiteral("元")},
                                       {QStringLiteral("期前结清："), d.preTermSettlement ? QStringLiteral("是") : QStringLiteral("否")},
                                       {QStringLiteral("截止调解时间："), StringUtils::getYMDDay(d.delegationEndTime)}},
                                      320),
                         inner));
    // The agreement is shown only in the repaymentAgreement status; repayment data alone is not
    // enough. The files under it are the annexes of the case, as the repayment data is not asked
    // for any.
    if (d.repaymentInfo && d.mediationStatus == ExternalMediationStatus::repaymentAgreement) {
        const RepaymentInfo &r = *d.repaymentInfo;
        auto *agreement = new QWidget(inner);
        auto *av = new QVBoxLayout(agreement);
        av->setContentsMargins(0, 0, 0, 0);
        // The way of settling depends on repaymentMode: when it is set and instalmentCount is 3
        // the cell reads "分3期还款", otherwise "一次性还款" whatever the count is.
        av->addWidget(new CellGrid(
            {{QStringLiteral("收款方："), r.repaymentCompanyName.value_or(QString())},
             {QStringLiteral("协议结清额："), yuan(recordjson::toDouble(r.agreedRepaymentAmount))},
             {QStringLiteral("协议结清方式："), r.repaymentMode ? QStringLiteral("分%1期还款").arg(r.instalmentCount)
                                                               : QStringLiteral("一次性还款")},
             {QStringLiteral("协议结清期限："), StringUtils::getYMDDay(r.agreedRepaymentDate)}},
            320, false, agreement));
        av->addWidget(plain(QStringLiteral("司法公证："), Qss::text(QSS_TEXT_HINT, Dimens::font_sp13), agreement));
        av->addWidget(new FileListReviewWidget(d.annexes, agreement));
        v->addWidget(divider(inner));
        v->addWidget(section(QStringLiteral("还款协议"), agreement, inner));
    }
    // Only the first debtor is shown. For an empty list a default Debtor stands in, and its unset
    // values become empty cells instead of a read past the end.
    const Debtor debtor = d.debtorDtoList.isEmpty() ? Debtor() : d.debtorDtoList.first();
    v->addWidget(divider(inner));
    v->addWidget(section(QStringLiteral("债务方信息"),
                         new CellGrid({{QStringLiteral("债务方："), debtor.debtorName.value_or(QString())},
                                       {QStringLiteral("联系电话："), debtor.debtorPhone.value_or(QString())},
                                       {QStringLiteral("身份证："), maskutil::mask(debtor.debtorIdCard.value_or(QString()))},
                                       {QStringLiteral("身份证地址："), debtor.debtorAddressIdCard.value_or(QString())}},
                                      320),
                         inner));
    v->addWidget(divider(inner));
    v->addWidget(section(QStringLiteral("债权方信息"),
                         new CellGrid({{QStringLiteral("公司姓名："), d.creditorName.value_or(QString())},
                                       {QStringLiteral("公司地址："), d.creditorAddress.value_or(QString())},
                                       {QStringLiteral("法人代表："), d.creditorLegalPerson.value_or(QString())},
                                       {QStringLiteral("联系方式："), d.creditorLegalPersonTel.value_or(QString())}},
                                      320),
                         inner));
    v->addWidget(divider(inner));
    // The tests run from the outside in, so nothing is dereferenced before it is known to be
    // there. A missing record, a missing content and an empty content all read "无".
    const QString record = d.mediateRecord && d.mediateRecord->content && !d.mediateRecord->content->isEmpty()
                               ? *d.mediateRecord->content
                               : QStringLiteral("无");
    auto *recordLabel = plain(QStringLiteral("调解记录：") + record, Qss::text(QSS_TEXT, Dimens::font_sp14), inner);
    recordLabel->setWordWrap(true);
    recordLabel->setContentsMargins(0, 10, 0, 10);
    v->addWidget(recordLabel);
    v->addStretch();
    return scrollOf(inner, QStringLiteral("案件信息"));
}

// Used after a saved update or record edit. What the model then signals comes back through
// rebuild(), so callers change nothing on the page themselves.
void ExternalMediationDetailPage::quietReload() { (void)_model->loadData(false); }

void ExternalMediationDetailPage::submitUpdate() {
    if (!_model->detail())
        return;
    QPointer<ExternalMediationDetailPage> self(this);
    // The detail is copied into the coroutine, so the update page can be opened from it even if
    // the model replaces its own during the wait.
    [](QPointer<ExternalMediationDetailPage> self, ExternalMediationInfo detail) -> QCoro::Task<void> {
        const auto result = co_await ExternalMediateUpdatePage::open(detail, self);
        // The result is optional: comparing it with true is false for nullopt, so a window closed
        // without an update causes no reload.
        if (self && result == true)
            self->quietReload();
    }(self, *_model->detail());
}

// Opens the dialog with the present record, or an empty text when there is none. The save runs in
// the callback, which answers true only when the model reports success. After its waits the
// callback still reads self from its captures, so the dialog has to keep it alive until it has
// finished.
void ExternalMediationDetailPage::editRemark() {
    if (!_model->detail())
        return;
    const auto &record = _model->detail()->mediateRecord;
    QPointer<ExternalMediationDetailPage> self(this);
    showTextEditUpdateDialog(record ? record->content.value_or(QString()) : QString(), this,
                             QStringLiteral("请输入调解记录"), [self](QString text) -> QCoro::Task<bool> {
                                 if (!self)
                                     co_return false;
                                 // The model gets a guarded pointer of its own, because the page
                                 // that owns it can be closed between this point and the start of
                                 // the request.
                                 QPointer<ExternalMediationInfoModel> model(self->_model);
                                 const bool saved = co_await showProgressDialog<bool>([model, text]() -> QCoro::Task<bool> {
                                     if (!model)
                                         co_return false;
                                     co_return co_await model->updateRemark(text);
                                 });
                                 if (!saved)
                                     co_return false;
                                 // The record is saved by now, so a page that has gone away only
                                 // skips the reload; the toast and the true result follow all the
                                 // same.
                                 if (self)
                                     self->quietReload();
                                 MyToast::showSuccess(QStringLiteral("编辑成功"));
                                 co_return true;
                             });
}

// The window is opened without waiting for it, and the case is not reloaded when it closes.
void ExternalMediationDetailPage::manageContact() {
    if (!_model->detail())
        return;
    DialogHelper::openRightWindow(new MediationContactListPage(_model->detail()->debtorIdCard.value_or(QString()), false),
                                  this, QStringLiteral("联系人管理"), 2.2);
}

// ---- "组卷列表"

ExternalMediationDetailMaterialPage::ExternalMediationDetailMaterialPage(QString projectEvidenceId,
                                                                         QString assetPackageId, QString caseId,
                                                                         QWidget *parent)
    : QWidget(parent), _model(new ExternalMediationMaterialModel(std::move(assetPackageId), std::move(projectEvidenceId), this)),
      _caseId(std::move(caseId)), _layout(new QVBoxLayout(this)) {
    // The model takes the two ids in the reverse of this constructor's order, asset package first.
    // Both are strings, so a mix-up would compile without a warning.
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(_model, &BaseModel::changed, this, &ExternalMediationDetailMaterialPage::rebuild);
    rebuild();
    (void)_model->initData();
}

ExternalMediationDetailMaterialPage::~ExternalMediationDetailMaterialPage() { _model->dispose(); }

// Each change replaces the whole view, so the row indices captured by the links below belong to
// the list as it stood at the last signal.
void ExternalMediationDetailMaterialPage::rebuild() {
    delete _current;
    switch (_model->viewState()) {
    case ViewState::busy:
        _current = new ViewStateBusyWidget(this);
        break;
    case ViewState::error:
        _current = new ViewStateErrorWidget(_model->viewStateError(), [this] { (void)_model->initData(); }, this);
        break;
    case ViewState::empty:
        _current = new ViewStateEmptyWidget(QStringLiteral("暂无数据"), std::nullopt, {}, this);
        break;
    case ViewState::idle: {
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (int i = 0; i < _model->list().size(); ++i) {
            const CaseDocTemplateDetail &doc = _model->list().at(i);
            auto *row = new QWidget(inner);
            row->setMinimumHeight(44);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            // The link keeps the row's index, not the document, and the click looks it up again.
            // The name is a link even for a row without a file, where the click has no effect.
            auto *name = new LinkText(doc.docName().value_or(QString()), [this, i] { showDocTemplateDetail(i); }, 14, row);
            name->setColor(Qt::black);
            name->setUnderlined(false);
            h->addWidget(name);
            h->addStretch();
            if (doc.fileId)
                h->addWidget(new LinkText(doc.fileName(), [this, i] { showDocTemplateDetail(i); }, 13, row));
            else
                h->addWidget(plain(QStringLiteral("暂无文件"), Qss::text(QSS_TEXT_HINT, Dimens::font_sp13), row));
            v->addWidget(row);
            v->addWidget(divider(inner));
        }
        v->addStretch();
        _current = scrollOf(inner, QStringLiteral("组卷列表"));
        break;
    }
    }
    _layout->addWidget(_current);
}

// Does nothing for an index outside the present list or for a document without a file id.
void ExternalMediationDetailMaterialPage::showDocTemplateDetail(int index) {
    if (index < 0 || index >= _model->list().size())
        return;
    const CaseDocTemplateDetail doc = _model->list().at(index);
    if (!doc.fileId)
        return;
    (void)showFileReviewDialog(this, doc.fileId, doc.name, doc.fileSuffix, _caseId);
}

// ---- "更新记录"

ExternalMediateUpdateHistoryPage::ExternalMediateUpdateHistoryPage(ExternalMediationInfoModel *model, QWidget *parent)
    : QWidget(parent), _model(model), _timeline(new CaseStatusTimeline(this)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_timeline);
    connect(_timeline, &CaseStatusTimeline::toggled, this, [this](int i) {
        if (!_model || i < 0 || i >= _model->histories().size())
            return;
        // The open or closed state is kept in the model's entry, not in the widget, so it survives
        // this page being replaced, for as long as the model keeps that entry.
        _model->histories()[i].expanded = !_model->histories()[i].expanded;
        rebuild();
    });
    connect(_timeline, &CaseStatusTimeline::actionClicked, this, [this](int i) { cancelReview(i); });
    rebuild();
}

QList<QAbstractButton *> ExternalMediateUpdateHistoryPage::headers() const { return _timeline->headers(); }
QList<QAbstractButton *> ExternalMediateUpdateHistoryPage::cancelButtons() const { return _timeline->actionButtons(); }

// Makes exactly one step per history entry, in the same order. The toggle and cancel handlers
// depend on this, since the index they get from the timeline is used directly on histories().
// Without a model the timeline is emptied.
void ExternalMediateUpdateHistoryPage::rebuild() {
    QList<CaseTimelineStep> shown;
    if (_model) {
        for (const CaseReviewInfo &entry : _model->histories()) {
            CaseTimelineStep s;
            s.time = entry.createTime.value_or(QString());
            // Completed and closed entries share the title "已完成"; any other status reads "调解中".
            const bool done = entry.externalMediationStatus == ExternalMediationStatus::completed ||
                              entry.externalMediationStatus == ExternalMediationStatus::closed;
            s.title = done ? QStringLiteral("已完成") : QStringLiteral("调解中");
            s.review = entry.reviewStatus;
            s.expanded = entry.expanded;
            // Only rows of the text kind become cells. The entry's files are taken from
            // annexEntityList further down.
            for (const ReviewMaterialRow &r : buildExternalMediateReviewMaterialItems(entry))
                if (r.kind == ReviewMaterialRow::Kind::text)
                    s.cells.append({r.label, r.value});
            s.cells.append({QStringLiteral("调解员："), entry.lawyerName.value_or(QString())});
            s.files = buildExternalMediationReviewFileItems(entry.annexEntityList);
            s.setReviewTime(entry.reviewStatus, entry.createTime, entry.reviewTime, entry.cancelTime);
            // Only an entry still under review is given the text for cancelling it.
            if (entry.reviewStatus == CaseReviewStatus::underReview)
                s.actionText = QStringLiteral("取消提交");
            shown << s;
        }
    }
    _timeline->setSteps(shown);
}

// The coroutine works on a copy of the entry and a guarded model pointer and does not touch the
// page. That matters because a change of the model during the wait, or the reload at the end, can
// make the detail page delete this one.
void ExternalMediateUpdateHistoryPage::cancelReview(int index) {
    if (!_model || index < 0 || index >= _model->histories().size())
        return;
    const CaseReviewInfo entry = _model->histories().at(index);
    QPointer<ExternalMediationInfoModel> model(_model);
    [](QPointer<ExternalMediationInfoModel> model, CaseReviewInfo entry) -> QCoro::Task<void> {
        const bool cancelled = co_await showProgressDialog<bool>([model, entry]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->cancelReview(entry.caseId, entry.id, entry.externalMediationStatus);
        });
        // A failed cancellation ends here, with no toast from this method and no reload.
        if (!cancelled)
            co_return;
        MyToast::showSuccess(QStringLiteral("取消成功"));
        if (model)
            (void)model->loadData(false);
    }(model, entry);
}
