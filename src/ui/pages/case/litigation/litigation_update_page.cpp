/*
 * Shows one litigation case through a model held by a provider widget, and rebuilds the whole
 * content from that model's state. build() picks a busy view, an error view with retry, a blank
 * view or the case itself. With a case loaded, the shared _summary decides the middle part: while
 * it is empty the step chooser is shown, and once the chooser's callback has filled it and asked
 * for a rebuild the completion view takes its place. Starting execution runs from the confirmation
 * to the request and then to a reload with the same initial step list.
 */
#include "ui/pages/case/litigation/litigation_update_page.h"

#include "ui/dialog/dialogs.h"
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "util/json.h"
#include "util/string_utils.h"
#include "view_model/case/litigation/litigation_status_update_model.h"
#include "view_model/base/my_toast.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- LitigationUpdatePage

LitigationUpdatePage::LitigationUpdatePage(QString caseId, std::optional<QList<LitigationStatus>> initStatusList,
                                           QWidget *parent)
    : QWidget(parent), _caseId(std::move(caseId)), _initStatusList(std::move(initStatusList)),
      _summary(std::make_shared<UpdateSummary>()) {
    // A child widget does not paint its Window colour unless this is on, so without it the grey
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The builder may hold a plain `this` because the provider is a child of the page and goes
    // down with it. The step list is copied into the second lambda, which passes it to the model's
    // first load.
    _provider = new ProviderWidget<LitigationStatusUpdateModel>(
        new LitigationStatusUpdateModel(_caseId),
        [this](ProviderWidget<LitigationStatusUpdateModel> *, LitigationStatusUpdateModel *m, QWidget *) {
            return build(m);
        },
        [list = _initStatusList](LitigationStatusUpdateModel *m) { m->initData(list); }, this);
    l->addWidget(_provider);
}

LitigationStatusUpdateModel *LitigationUpdatePage::model() const { return _provider->model(); }

// Looked up by type on every call instead of being kept in a field, because build() makes new
// widgets each time. Do not hold the result across a rebuild.
LitigationUpdateWidget *LitigationUpdatePage::updateWidget() const {
    return _provider->content() ? _provider->content()->findChild<LitigationUpdateWidget *>() : nullptr;
}

LitigationUpdateCompleteWidget *LitigationUpdatePage::completeWidget() const {
    return _provider->content() ? _provider->content()->findChild<LitigationUpdateCompleteWidget *>() : nullptr;
}

CaseFactsCard *LitigationUpdatePage::factsCard() const {
    return _provider->content() ? _provider->content()->findChild<CaseFactsCard *>() : nullptr;
}

AppBottomButton *LitigationUpdatePage::startExecutionButton() const {
    return _provider->content() ? _provider->content()->findChild<AppBottomButton *>() : nullptr;
}

// Every call makes a complete new widget tree, so anything that must survive a rebuild belongs in
// _summary or the model. The busy and error checks come before the case detail is read.
QWidget *LitigationUpdatePage::build(LitigationStatusUpdateModel *model) {
    if (model->isBusy())
        return new ViewStateBusyWidget;
    if (model->isError()) {
        // The retry button belongs to a widget that does not own the model, hence the guarded
        // pointer. The copied list makes the retry ask for the same steps as the first load.
        QPointer<LitigationStatusUpdateModel> m(model);
        return new ViewStateErrorWidget(model->viewStateError(), [m, list = _initStatusList] {
            if (m)
                m->initData(list);
        });
    }
    if (!model->caseDetail())
        return new QWidget; // before the first load started

    // This reference is for use during this call only. The callbacks below do not capture it,
    // since a reload could replace the detail while they are still waiting for a click.
    const CaseInfoDetail &detail = *model->caseDetail();
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // One scroll area for the card, the step column and the form; while choosing, the "取消"/"提交"
    // bar stays in sight under it however low the window.
    const bool choosing = _summary->isEmpty();
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll->setWidget(inner);
    // The stretch gives the scroll area all the spare height; the bars added to `outer` later keep
    // their own height beneath it.
    outer->addWidget(scroll, 1);

    auto *cardOuter = new QWidget(inner);
    auto *co = new QVBoxLayout(cardOuter);
    co->setContentsMargins(14, 12, 14, 0);
    // Missing values do not stop the card: no debtor name gives empty text, and no claimed amount
    // is shown as zero.
    co->addWidget(new CaseFactsCard({
        {u"案件编号："_s, StringUtils::getOverflow(detail.caseNo)},
        {u"当前状态："_s, getLitigationStatusDescription(detail.caseStage)},
        {u"被告姓名："_s, detail.debtorName.value_or(QString())},
        {u"起诉金额："_s, jsonutil::decimalQString(detail.sueAmount.value_or(0)) + u"元"_s},
    }, cardOuter));
    column->addWidget(cardOuter);

    if (choosing) {
        QPointer<LitigationUpdatePage> self(this);
        auto *chooser = new LitigationUpdateWidget(model, model->choices(), [self](const UpdateSummary &summary) {
            if (!self)
                return;
            *self->_summary = summary;
            // The copy above has to come first. `summary` refers to a member of the chooser, which
            // this rebuild replaces, and build() reads _summary to decide between chooser and
            // completion view.
            self->_provider->rebuild();
        });
        column->addWidget(chooser, 1);
        // The bar moves out of the scrolled column into `outer`. Its buttons still call into the
        // chooser, which is safe to rely on only while both sit under the same `body`. There is no
        // bar when the chooser has no choices.
        if (QWidget *bar = chooser->takeButtonBar()) {
            bar->setParent(body);
            outer->addWidget(bar);
        }
    } else {
        column->addWidget(new LitigationUpdateCompleteWidget(detail.caseStage, _summary), 1);
    }

    // This does not depend on `choosing`: the button appears below the chooser's own bar as well
    // as below the completion view.
    if (detail.startExecution) {
        QPointer<LitigationUpdatePage> self(this);
        outer->addWidget(new AppBottomButton(
            u"启动执行"_s,
            [self] {
                if (self)
                    self->confirmStartExecution();
            },
            true, false, u"若案件诉讼阶段以调解结案，法院出具调解书，需做执行，请点击开启执行按钮，更新执行文书"_s));
    }
    return body;
}

// The confirm callback starts startExecution() and drops its task, so the end of this coroutine
// does not mean that the request has finished.
QCoro::Task<void> LitigationUpdatePage::confirmStartExecution() {
    QPointer<LitigationUpdatePage> self(this);
    CenterAlertOptions o;
    o.cancel = u"取消"_s;
    o.content = u"确认后该案件将继续走执行流程"_s;
    o.confirmCallback = [self] {
        if (self)
            self->startExecution();
    };
    co_await CenterAlert::show(this, u"确认"_s, u"启动执行"_s, o);
}

// The page can be closed while the request runs. After the await, page and model are therefore
// reached only through the guarded pointers.
QCoro::Task<void> LitigationUpdatePage::startExecution() {
    QPointer<LitigationUpdatePage> self(this);
    QPointer<LitigationStatusUpdateModel> model(this->model());
    bool ok = false;
    {
        // The braces limit the overlay to the request, so it is gone before the toast appears and
        // the reload begins.
        LoadingOverlay::Hold overlay;
        ok = co_await model->startExecution();
    }
    if (!ok)
        co_return; // the model has shown the platform's message
    MyToast::showSuccess(u"启动成功"_s);
    // The reload refreshes the case but leaves _summary alone, so a page that already shows the
    // completion view stays on it.
    if (self && model)
        model->initData(self->_initStatusList);
}
