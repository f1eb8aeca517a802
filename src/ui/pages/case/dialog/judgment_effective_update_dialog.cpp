#include "ui/pages/case/dialog/judgment_effective_update_dialog.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"
#include "ui/pages/case/litigation/litigation_update_form_kit.h"
#include "ui/pages/case/widget/case_facts_card.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "util/json.h"
#include "util/string_utils.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/case/dialog/judgment_effective_update_model.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kDateLabel = u"生效时间"_s;
const QString kFilesLabel = u"附件上传（生效凭证）"_s;

QScrollArea *scrolling(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// A click beside the fields takes the keyboard focus away from them.
class FocusDropper : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *e) override {
        if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
            focus->clearFocus();
        QWidget::mousePressEvent(e);
    }
};

} // namespace

JudgmentEffectiveUpdatePage::JudgmentEffectiveUpdatePage(CaseTodoInfo row, QWidget *parent)
    : QWidget(parent), _row(std::move(row)), _date(new FormTextController(this)),
      _files(new FileBulkUploadWidgetController(this)), _summary(std::make_shared<UpdateSummary>()) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *card = new QWidget(this);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 12, 14, 0);
    // Whatever the row says, the step confirmed here follows a won judgment.
    cl->addWidget(new CaseFactsCard({
        {u"案件编号："_s, StringUtils::getOverflow(_row.caseNo)},
        {u"当前状态："_s, getLitigationStatusDescription(LitigationStatus::win)},
        {u"被告姓名："_s, _row.debtorName.value_or(QString())},
        {u"起诉金额："_s, jsonutil::decimalQString(_row.disposalAmount) + u"元"_s},
    }, card));
    column->addWidget(card);
    _provider = new ProviderWidget<JudgmentEffectiveUpdateModel>(
        new JudgmentEffectiveUpdateModel(_row.caseId.value_or(QString())),
        [this](ProviderWidget<JudgmentEffectiveUpdateModel> *, JudgmentEffectiveUpdateModel *m, QWidget *) {
            return build(m);
        },
        [](JudgmentEffectiveUpdateModel *m) { m->initData(); }, this);
    column->addWidget(_provider, 1);
}

JudgmentEffectiveUpdateModel *JudgmentEffectiveUpdatePage::model() const { return _provider->model(); }

AppBottomButton *JudgmentEffectiveUpdatePage::submitButton() const {
    return _provider->content() ? _provider->content()->findChild<AppBottomButton *>() : nullptr;
}

LitigationUpdateCompleteWidget *JudgmentEffectiveUpdatePage::completeWidget() const {
    return _provider->content() ? _provider->content()->findChild<LitigationUpdateCompleteWidget *>() : nullptr;
}

QWidget *JudgmentEffectiveUpdatePage::build(JudgmentEffectiveUpdateModel *model) {
    if (!_summary->isEmpty())
        return scrolling(new LitigationUpdateCompleteWidget(LitigationStatus::win, _summary), nullptr);
    if (model->isBusy())
        return new ViewStateBusyWidget;
    if (model->isError()) {
        QPointer<JudgmentEffectiveUpdateModel> m(model);
        return new ViewStateErrorWidget(model->viewStateError(), [m] {
            if (m)
                m->initData();
        });
    }
    if (model->isEmpty())
        return new ViewStateEmptyWidget; // no open task: nothing can be reported

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *form = new FocusDropper;
    auto *fl = new QVBoxLayout(form);
    fl->setContentsMargins(0, 0, 0, 12);
    fl->setSpacing(0);
    fl->addWidget(buildCardWidget(formkit::dateItem(this, kDateLabel, _date, FormDateRange::wide)));
    fl->addWidget(buildCardWidget(formkit::attachmentItem(kFilesLabel, _files, true)));
    fl->addStretch(1);
    column->addWidget(scrolling(form, body), 1);
    QPointer<JudgmentEffectiveUpdatePage> self(this);
    auto *button = new AppBottomButton(u"提交"_s, [self] {
        if (self)
            self->submit();
    });
    button->setEnabledState(!_submitting);
    column->addWidget(button);
    return body;
}

QCoro::Task<void> JudgmentEffectiveUpdatePage::submit() {
    if (_submitting)
        co_return; // one report per click
    FormChecks checks;
    checks.empty(_date, u"请输入生效时间"_s).uploading(_files, u"正在上传生效凭证，请稍后再试"_s);
    if (!checks.passed())
        co_return;
    const QList<CaseAnnex> records =
        formkit::annexes(_files, CaseAnnexType::judgmentTakesEffect, CaseAnnexSubtype::judgmentTakesEffect);
    if (!checks.rule([&records] { return records.isEmpty(); }, u"请上传附件"_s).passed())
        co_return;

    QPointer<JudgmentEffectiveUpdatePage> self(this);
    QPointer<JudgmentEffectiveUpdateModel> model(this->model());
    const QString date = _date->text();
    _submitting = true;
    if (AppBottomButton *b = submitButton())
        b->setEnabledState(false);
    bool ok = false;
    {
        LoadingOverlay::Hold overlay;
        ok = co_await model->judgmentTakesEffect(records, date);
    }
    if (!self)
        co_return; // the window closed meanwhile
    self->_submitting = false;
    if (!ok) {
        // The form keeps its date and files for another try.
        if (AppBottomButton *b = self->submitButton())
            b->setEnabledState(true);
        co_return;
    }
    self->_summary->add(kDateLabel, date);
    self->_summary->add(kFilesLabel, records);
    self->_summary->setNextStatus(LitigationStatus::judgmentTakesEffect);
    self->_provider->rebuild();
}

QCoro::Task<void> showJudgmentEffectiveUpdateDialog(CaseTodoInfo row, QWidget *opener) {
    co_await DialogHelper::showRightWindow<bool>(new JudgmentEffectiveUpdatePage(std::move(row)), opener,
                                                 u"更新"_s, 2.2);
}
