/*
 * Shows one litigation case as a menu, a content card and an optional action bar. The provider
 * starts the load and calls build() with the current widget; build() returns the busy or error
 * view or sets up the body, and fillBody() fills its three areas from the loaded case. Choosing a
 * menu entry runs fillBody() again with another selection. The actions open a dialog and can load
 * the case again afterwards in a coroutine, which holds the page by QPointer because it can be
 * closed meanwhile.
 */
#include "ui/pages/case/litigation/litigation_info_root_page.h"

#include "ui/pages/case/widget/case_menu_button.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/litigation_info_child_list_page.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
#include "ui/pages/case/litigation/litigation_info_material_page.h"
#include "ui/pages/case/litigation/litigation_info_process_widget.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/case/litigation/case_material_model.h"
#include "view_model/case/review/review_material_items.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// "组卷列表": the case's documents with their preview and printing. The view starts from the case
// page's list (nothing ticked) and asks the case page to fetch it again after a template window.
QWidget *materialView(LitigationInfoModel *info, const QString &caseId) {
    auto *model = new CaseMaterialModel(caseId);
    model->setDocuments(info->documents());
    auto *page = new LitigationInfoMaterialPage(model);
    // The page becomes the model's parent, so the two are deleted together when fillBody()
    // replaces the view.
    model->setParent(page);
    // The case model can go before the page does, so the callback holds it weakly and does nothing
    // once it is gone.
    QPointer<LitigationInfoModel> owner(info);
    page->setReloadAfterTemplate([owner] {
        if (owner)
            owner->getCaseTemplateInfo();
    });
    return page;
}

const int kMenuWidth = 132;

} // namespace


LitigationCaseInfoRootPage::LitigationCaseInfoRootPage(QString caseId, bool editable, QWidget *parent)
    : QWidget(parent), _caseId(std::move(caseId)), _editable(editable), _company(CompanySelectModel::sCompany()) {
    fillBackground(this, Colours::argb(Colours::kBackground));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    _bar = new MyAppBar(QStringLiteral("案件详情"), Qt::white, this);
    l->addWidget(_bar);
    _model = new LitigationInfoModel;
    _provider = new ProviderWidget<LitigationInfoModel>(
        _model,
        [this](ProviderWidget<LitigationInfoModel> *, LitigationInfoModel *, QWidget *current) { return build(current); },
        [this](LitigationInfoModel *model) { model->initData(_caseId); }, this);
    l->addWidget(_provider, 1);
}

LitigationInfoModel *LitigationCaseInfoRootPage::model() const { return _model; }
QWidget *LitigationCaseInfoRootPage::backButton() const { return _bar->backButton(); }

QWidget *LitigationCaseInfoRootPage::build(QWidget *current) {
    LitigationInfoModel *model = _model;
    if (model->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    // A load that ended without an error but also without a case lands here too, because
    // fillBody() dereferences the case.
    if (model->isError() || !model->caseInfo()) {
        return new ViewStateErrorWidget(model->viewStateError(), [this] { this->model()->initData(_caseId); });
    }
    // The frame is built when there is none or when another view, such as the busy one, was on
    // show; otherwise the same body is refilled and the layout pointers stay as they are.
    if (!_body || current != _body) {
        _body = new QWidget;
        auto *v = new QVBoxLayout(_body);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto *menuColumn = new QWidget(_body);
        menuColumn->setFixedWidth(kMenuWidth);
        _menuLayout = new QVBoxLayout(menuColumn);
        _menuLayout->setContentsMargins(0, 0, 0, 0);
        _menuLayout->setSpacing(10);
        row->addWidget(menuColumn);
        auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 8), _body);
        card->setObjectName(QStringLiteral("contentCard"));
        _contentLayout = new QVBoxLayout(card);
        _contentLayout->setContentsMargins(4, 4, 4, 4);
        row->addWidget(card, 1);
        v->addLayout(row, 1);
        _actionLayout = new QVBoxLayout;
        _actionLayout->setContentsMargins(0, 0, 0, 0);
        v->addLayout(_actionLayout);
    }
    fillBody();
    return _body;
}

void LitigationCaseInfoRootPage::fillBody() {
    const CaseInfoDetail &info = *model()->caseInfo();
    showCaseClosedPromptDialog(info);
    // Chosen once: a case with sub-cases opens on their list, one without on the overview. Later
    // refills, after a reload for example, keep what the user picked.
    if (!_selected)
        _selected = info.subCases.isEmpty() ? overview : subCases;

    // The menu.
    for (QAbstractButton *b : std::as_const(_menuButtons))
        b->deleteLater();
    // The old buttons are deleted later because fillBody() can be running inside a click or key
    // event of one of them. Once out of the list, they are no longer found by eventFilter().
    _menuButtons.clear();
    // This frees the layout items, among them the stretch, which would otherwise pile up above the
    // new buttons; the button widgets are not deleted by it.
    while (QLayoutItem *item = _menuLayout->takeAt(0))
        delete item;
    const QList<QPair<int, QString>> entries{{subCases, QStringLiteral("子案件列表")},
                                             {overview, QStringLiteral("案件概述")},
                                             {particulars, QStringLiteral("详细信息")},
                                             {materials, QStringLiteral("组卷列表")},
                                             {process, QStringLiteral("状态跟踪")}};
    for (const auto &entry : entries) {
        if (entry.first == subCases && info.subCases.isEmpty())
            continue;
        const bool selected = _selected == entry.first;
        auto *b = new CaseMenuButton(entry.second, selected, _body);
        const int index = entry.first;
        // A button's position in _menuButtons shifts by one when the sub-case entry is left out,
        // so the key handling reads the entry's own number from here.
        b->setProperty("menuIndex", index);
        connect(b, &QPushButton::clicked, this, [this, index] { select(index); });
        b->installEventFilter(this);
        _menuLayout->addWidget(b);
        _menuButtons.append(b);
    }
    _menuLayout->addStretch();

    // The chosen view.
    if (_contentView) {
        _contentLayout->removeWidget(_contentView);
        // Hidden as well as removed, since the old view lives until the event loop deletes it and
        // would still be drawn in the card.
        _contentView->hide();
        _contentView->deleteLater();
    }
    _contentView = buildContentWidget(info);
    _contentLayout->addWidget(_contentView);
    // The old widgets go at once; the new ones show in the same event, so no frame shows neither.
    for (QAbstractButton *b : std::as_const(_menuButtons))
        b->show();
    _contentView->show();

    // The action bar.
    if (_action) {
        _actionLayout->removeWidget(_action);
        _action->hide();
        _action->deleteLater();
    }
    _action = nullptr;
    if (_editable) {
        if (QWidget *bar = bottomActionButton(info)) {
            _action = static_cast<AppBottomButton *>(bar);
            _actionLayout->addWidget(bar);
            bar->show();
        }
    }
}

void LitigationCaseInfoRootPage::select(int index) {
    if (!model()->caseInfo())
        return;
    _selected = index;
    fillBody();
    // The entry just chosen keeps the keyboard focus across the rebuild.
    for (QAbstractButton *b : std::as_const(_menuButtons))
        if (b->isChecked()) {
            b->show(); // a fresh button shows with the next event; focus needs it shown now
            b->setFocus();
        }
}

bool LitigationCaseInfoRootPage::eventFilter(QObject *watched, QEvent *event) {
    // Up and Down walk the menu, as in any list.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // An object that is not a button casts to null, which is not in the list, so the index is
        // -1 and the event passes on.
        const qsizetype at = _menuButtons.indexOf(qobject_cast<QAbstractButton *>(watched));
        if (at >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // At either end the selection stays put: Down on the last of five gives 5, which is
            // out of range. The key is consumed all the same, as a button would otherwise use it
            // to move the focus.
            const qsizetype next = at + (key == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < _menuButtons.size())
                select(_menuButtons.at(next)->property("menuIndex").toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *LitigationCaseInfoRootPage::buildCaseInfo(const CaseInfoDetail &info) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("overviewCard"));
    card->setStyleSheet(QStringLiteral("#overviewCard{background:white;}"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(0);
    auto cell = [card, v](const QString &title, const QString &value) {
        TextCellOptions options;
        options.content = value;
        v->addWidget(new TextCell(title, options, card));
    };
    cell(QStringLiteral("案件编号："), StringUtils::getOverflow(info.caseNo));
    cell(QStringLiteral("债权人："), info.creditorName.value_or(QString()));
    cell(QStringLiteral("债务人："), info.debtorName.value_or(QString()));
    cell(QStringLiteral("案件状态："), getLitigationStatusDescription(info.caseStage));
    cell(QStringLiteral("起诉金额："), reviewformat::decimalAmount(info.sueAmount.value_or(0.0)));
    TextCellOptions link;
    // Copied for the link's callback, because info refers to the model's record and a reload may
    // replace it before the click.
    const std::optional<QString> contract = info.contractFileId;
    auto *holder = new QWidget(card);
    auto *hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(new LinkText(
        QStringLiteral("查看详情"),
        [this, contract] { openFileReviewDialog(this, contract, QStringLiteral("合作协议"), QStringLiteral("pdf")); },
        13, holder));
    hl->addStretch();
    link.contentWidget = holder;
    v->addWidget(new TextCell(QStringLiteral("合作协议："), link, card));
    v->addStretch();
    scroll->setWidget(card);
    return scroll;
}

// Makes a new view at each call, so what a view holds itself is lost on a switch. The process view
// is given the model's own list by reference, which is why its expanded flags last.
QWidget *LitigationCaseInfoRootPage::buildContentWidget(const CaseInfoDetail &info) {
    switch (_selected.value_or(-1)) {
    case subCases: return new LitigationInfoChildListPage(info.subCases);
    case overview: return buildCaseInfo(info);
    case particulars: return new LitigationInfoDetailPage(info);
    case materials:
        return materialView(model(), info.caseId.value_or(QString()));
    case process: return new LitigationInfoProcessPage(model()->timeline());
    default: return new QWidget;
    }
}

QWidget *LitigationCaseInfoRootPage::bottomActionButton(const CaseInfoDetail &info) {
    // The rule for which action is offered lies in forCase(), judged by the case and the chosen
    // company; the kind none means no bar at all.
    const LitigationCaseAction action = LitigationCaseAction::forCase(info, _company);
    if (action.kind == LitigationCaseAction::Kind::none)
        return nullptr;
    const auto kind = action.kind;
    return new AppBottomButton(action.text, [this, kind] { runAction(kind); }, action.enabled, false, action.tip);
}

void LitigationCaseInfoRootPage::reload() { model()->initData(_caseId, false); }

void LitigationCaseInfoRootPage::runAction(LitigationCaseAction::Kind kind) {
    QPointer<LitigationCaseInfoRootPage> self(this);
    using Kind = LitigationCaseAction::Kind;
    switch (kind) {
    case Kind::none: return;
    case Kind::secondInstance:
    case Kind::retrial:
    case Kind::resumeExecution: {
        const bool resume = kind == Kind::resumeExecution;
        const QString title = kind == Kind::secondInstance ? QStringLiteral("二审判决")
                              : kind == Kind::retrial      ? QStringLiteral("再审判决")
                                                           : QStringLiteral("恢复执行");
        // The coroutine takes its values as parameters because those are copied into its frame.
        // Captures would live in the temporary lambda, which is gone at the end of the statement,
        // while the body is still waiting for the dialog.
        [](QPointer<LitigationCaseInfoRootPage> self, QString title, bool resume) -> QCoro::Task<void> {
            std::optional<QList<LitigationStatus>> preset;
            // Resuming execution passes the one status executeCase; the second instance and the
            // retrial leave the list unset and differ only in the title.
            if (resume)
                preset = QList<LitigationStatus>{LitigationStatus::executeCase};
            co_await showLitigationUpdateDialog(self->_caseId, self, preset, title);
            if (self)
                co_await self->model()->initData(self->_caseId, false);
        }(self, title, resume);
        return;
    }
    case Kind::startExecution: showStartExecutionDialog(); return;
    case Kind::updateStatus: {
        // Copied out of the record first, as the reload can replace it. A record without an id
        // ends with the error message, not with an update for an empty id.
        const std::optional<QString> caseId = model()->caseInfo() ? model()->caseInfo()->caseId : std::nullopt;
        if (!caseId) {
            MyToast::showError(QStringLiteral("案件ID为空，无法更新案件状态"));
            return;
        }
        [](QPointer<LitigationCaseInfoRootPage> self, QString caseId) -> QCoro::Task<void> {
            co_await showLitigationUpdateDialog(caseId, self);
            if (!self)
                co_return;
            // A weak pointer to the model, because the page can go while the progress dialog
            // waits.
            QPointer<LitigationInfoModel> model(self->model());
            // The overlay stays up until the reload ends, also when it fails.
            co_await showProgressDialog<void>([model, caseId]() -> QCoro::Task<void> {
                if (model)
                    co_await model->initData(caseId, false);
            });
        }(self, *caseId);
        return;
    }
    }
}

void LitigationCaseInfoRootPage::showStartExecutionDialog() {
    QPointer<LitigationCaseInfoRootPage> self(this);
    CenterAlertOptions options;
    options.cancel = QStringLiteral("取消");
    options.content = QStringLiteral("确认后该案件将继续走执行流程");
    // Runs when the user confirms. The page is checked before the coroutine starts, since its
    // first line already reads the model from it.
    options.confirmCallback = [self] {
        if (!self)
            return;
        [](QPointer<LitigationCaseInfoRootPage> self) -> QCoro::Task<void> {
            QPointer<LitigationInfoModel> model(self->model());
            // False covers a model that has gone as well as a start that did not succeed; then
            // neither the message nor the reload follows.
            const bool started = co_await showProgressDialog<bool>([model]() -> QCoro::Task<bool> {
                if (!model)
                    co_return false;
                co_return co_await model->startExecution();
            });
            if (!self || !started)
                co_return;
            MyToast::showSuccess(QStringLiteral("启动成功"));
            self->reload();
        }(self);
    };
    CenterAlert::open(this, QStringLiteral("确认"), QStringLiteral("启动执行"), std::move(options));
}

// Prompts for a case that is not complete although it is marked closed or over. fillBody() calls
// this at each refill, a menu choice included, so _promptShown limits the prompt to one per page.
void LitigationCaseInfoRootPage::showCaseClosedPromptDialog(const CaseInfoDetail &info) {
    if (info.isComplete || !(info.closeCaseStatus || info.isOver) || _promptShown)
        return;
    _promptShown = true;
    // isOver wins when both flags are set, so the text then speaks of early repayment.
    const QString how = info.isOver ? QStringLiteral("已提前还款") : QStringLiteral("已调解还款");
    QPointer<LitigationCaseInfoRootPage> self(this);
    // With the page as its context the timer is dropped if the page is destroyed first; a page
    // that is hidden when the half second ends shows no prompt.
    QTimer::singleShot(500, this, [self, how] {
        if (!self || !self->isVisible())
            return;
        CenterAlertOptions options;
        options.content = QStringLiteral("该案件被告") + how + QStringLiteral("，请及时向法院获取《调解书或结案裁定》并更新结案状态。");
        CenterAlert::open(self, QStringLiteral("知道了"), QStringLiteral("状态更新"), std::move(options));
    });
}
