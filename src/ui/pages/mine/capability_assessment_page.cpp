/*
 * Shows a questionnaire as a form and sends its answers in one go. The model's state decides what
 * build() puts on screen: a waiting, error or empty view, or the form, which is made once and then
 * handed back as it is, so that typed text survives later model changes. Choices and uploaded
 * files go into the model as they are made, while typed text stays in the fields until submit()
 * copies it over. A successful submit leads to the offer of a second form.
 */
#include "ui/pages/mine/capability_assessment_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/decorated_box.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/file_single_upload_controller.h"

namespace {
// The grid's cells: as high as a labelled input or an upload slot with its title.
constexpr int kCellHeight = 86;
} // namespace

CapabilityAssessmentPage::CapabilityAssessmentPage(bool isFromApplyDetail, QWidget *parent)
    : QWidget(parent), _fromApplyDetail(isFromApplyDetail), _model(new CapabilityAssessmentModel) {
    setObjectName(QStringLiteral("CapabilityAssessmentPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<CapabilityAssessmentModel>(
        _model,
        [this](ProviderWidget<CapabilityAssessmentModel> *, CapabilityAssessmentModel *m, QWidget *) { return build(m); },
        [](CapabilityAssessmentModel *m) { (void)m->getQuestionnaireData(); });
    l->addWidget(_provider);
}

QWidget *CapabilityAssessmentPage::build(CapabilityAssessmentModel *m) {
    // The button belongs to the form, so submitButton() gives null until a branch below finds or
    // makes a form.
    _submit = nullptr;
    // Before the first answer the page waits too (an idle model holds no questionnaire yet).
    if (m->isBusy() || (m->isIdle() && m->questionnaire().isEmpty())) {
        // With the form forgotten, the next ready state builds a new one from the model instead of
        // handing back a widget that was replaced.
        _content = nullptr;
        return new ViewStateBusyWidget;
    }
    if (m->isError()) {
        _content = nullptr;
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->getQuestionnaireData(); });
    }
    if (m->isEmpty()) {
        _content = nullptr;
        return new ViewStateEmptyWidget;
    }
    if (_content) {
        // The button is found again by the object name it gets further down, so the two names must
        // stay equal.
        _submit = _content->findChild<MyButton *>(QStringLiteral("assessmentSubmit"));
        return _content; // the answers on screen stay as they are
    }
    // These still hold the previous form's entries; question() fills them again.
    _fields.clear();
    _files.clear();
    _answerFieldOrder.clear();
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QWidget;
    QVBoxLayout *col = fillWithScrollColumn(area, QStringLiteral("assessmentColumn"),
                                            _fromApplyDetail ? QStringLiteral(QSS_DIVIDER) : QStringLiteral("white"));
    // The grids keep their 20 at either edge themselves: their columns count the column's whole width.
    col->setContentsMargins(_fromApplyDetail ? 12 : 0, 12, _fromApplyDetail ? 12 : 0, 0);
    col->setSpacing(0);
    for (const QuestionnaireInfo &section : m->questionnaire()) {
        if (_fromApplyDetail) {
            auto *card = new DecoratedBox(getCardBoxDecoration());
            auto *cl = new QVBoxLayout(card);
            cl->setContentsMargins(12, 4, 12, 4);
            for (const QuestionnaireInfo &q : section.child)
                cl->addWidget(question(q));
            col->addWidget(card);
        } else {
            auto *grid = new ColumnGrid(350, 20, 0);
            grid->setSideMargins(20);
            grid->setCellHeight(kCellHeight);
            for (const QuestionnaireInfo &q : section.child)
                grid->addCell(question(q));
            col->addWidget(grid);
        }
        col->addSpacing(12);
    }
    col->addStretch(1);
    outer->addWidget(area, 1);
    auto *bar = new AppBottomButton(QStringLiteral("提交"), [this] { (void)submit(); }, true, !_fromApplyDetail);
    _submit = bar->button();
    _submit->setObjectName(QStringLiteral("assessmentSubmit"));
    outer->addWidget(bar);
    _content = page;
    return page;
}

// Makes the widget of one question and enters it under the question's id, an upload in _files and
// anything else in _fields. choose() and submit() reach the fields through these tables.
QWidget *CapabilityAssessmentPage::question(const QuestionnaireInfo &q) {
    const QString title = q.title.value_or(QString());
    if (q.isUpload) {
        auto *slot = new FileSingleUploadController(this);
        const QList<FileUploadInfo> earlier = q.fileInfoList();
        if (!earlier.isEmpty())
            slot->initFile(earlier.first());
        _files.insert(q.id, slot);
        auto *caption = new StarText(title, false);
        QPointer<CapabilityAssessmentModel> m = model();
        // The upload may finish later, so the callback keeps its own copy of the question and a
        // guarded model pointer. The user is told when the model does not accept the file as an
        // answer.
        auto *w = new FileSingleUploadWidget(caption, slot, [m, q](const FileUploadInfo &stored) {
            if (m && !m->saveFileAnswer(q, {stored}))
                MyToast::show(filelist::unlistableIdText());
        });
        w->setContentsMargins(0, 8, 0, 8);
        w->setObjectName(QStringLiteral("question:") + q.id);
        return w;
    }
    VerticalTitleTextFieldOptions o;
    o.showStar = false;
    // Filled once, when the field is made: a field the user cleared stays clear.
    o.text = CapabilityAssessmentModel::initialFieldText(q);
    if (q.type != QuestionType::answer) {
        o.hint = QStringLiteral("请选择");
        // The tap carries the id, not the question, so choose() looks the question up in the model
        // as it stands at that moment.
        const QString id = q.id;
        QPointer<CapabilityAssessmentPage> self(this);
        o.onTap = [self, id] {
            if (self)
                self->choose(id);
        };
    }
    TitleTextFieldItem *item = buildVerticalTitleTextFieldItem(title, o);
    item->setObjectName(QStringLiteral("question:") + q.id);
    _fields.insert(q.id, item);
    // A choice question is left out: its answer is saved when it is picked, and the names in its
    // field must not be sent as typed text.
    if (q.type == QuestionType::answer)
        _answerFieldOrder.append(q.id);
    return item;
}

// Does nothing when the question or its field is missing, as for a file question, which has no
// field. Whatever is not multiple choice gets the single choice picker.
void CapabilityAssessmentPage::choose(const QString &questionId) {
    const auto &questions = model()->questions();
    const auto it = std::find_if(questions.cbegin(), questions.cend(),
                                 [&](const QuestionnaireInfo &q) { return q.id == questionId; });
    TitleTextFieldItem *item = _fields.value(questionId);
    if (it == questions.cend() || !item)
        return;
    // Copied because the pickers answer later, when the model's list may have changed and the
    // iterator may no longer be valid.
    const QuestionnaireInfo q = *it;
    QPointer<TitleTextFieldItem> field(item);
    QPointer<CapabilityAssessmentModel> m = model();
    if (q.type == QuestionType::multipleChoice) {
        showMultipleChoicePicker<QuestionnaireOption>(
            this, [](const QuestionnaireOption &o) { return o.name.value_or(QString()); }, q.options,
            [field, m, q](const QList<QuestionnaireOption> &chosen) {
                // The field gets the names and the model the options themselves: choosing A and C
                // shows "A，C", and an empty choice clears the field.
                QStringList names;
                for (const QuestionnaireOption &o : chosen)
                    names << o.name.value_or(QString());
                if (field)
                    field->field()->setText(names.join(QStringLiteral("，")));
                if (m)
                    m->saveOptionAnswer(q, chosen);
            });
        return;
    }
    (void)showSingleChoicePicker<QuestionnaireOption>(
        this,
        [](const QuestionnaireOption &o) -> QWidget * {
            auto *label = new QLabel(o.name.value_or(QString()));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
            return label;
        },
        q.options,
        [field, m, q](const QuestionnaireOption &o) {
            if (field)
                field->field()->setText(o.name.value_or(QString()));
            if (m)
                m->saveOptionAnswer(q, {o});
        });
}

QCoro::Task<void> CapabilityAssessmentPage::submit() {
    CapabilityAssessmentModel *m = model();
    if (m->isSubmitting())
        co_return;
    // Typed text reaches the model here, before the request. Without this step the model would not
    // know what the user typed.
    for (const QString &id : std::as_const(_answerFieldOrder))
        if (TitleTextFieldItem *item = _fields.value(id))
            m->saveAnswer(id, item->text());
    QPointer<CapabilityAssessmentPage> self(this);
    _submit->setEnabled(false);
    bool ok = false;
    {
        // The inner block ends the overlay before offerCaseIndex() opens its alert.
        LoadingOverlay::Hold hold;
        ok = co_await m->submit();
    }
    if (!self)
        co_return;
    self->_submit->setEnabled(true);
    if (ok)
        co_await self->offerCaseIndex();
}

QCoro::Task<void> CapabilityAssessmentPage::offerCaseIndex() {
    QPointer<CapabilityAssessmentPage> self(this);
    // The flag and the page stack are taken now because the confirm callback closes the side
    // window first and can then no longer rely on the page.
    const bool fromDetail = _fromApplyDetail;
    QPointer<PageStack> stack = PageStack::of(this);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("不需要");
    o.content = QStringLiteral("是否愿意填写更多工作区域法院的相关信息，以获得更多的案源计划");
    o.cancelCallback = [self, fromDetail] {
        if (fromDetail && self)
            DialogHelper::close(self);
    };
    o.confirmCallback = [self, fromDetail, stack] {
        if (fromDetail && self)
            DialogHelper::close(self);
        QWidget *page = routes::make({mineroutes::caseIndexRegister, {}}).page;
        // In the panel the new page opens with this one as its opener. From the detail this page's
        // window has just been closed, so the new window goes on the remembered stack; with no
        // stack left nothing would own the page, and it is deleted.
        if (!fromDetail && self)
            DialogHelper::openRightWindow(page, self, QStringLiteral("立案指标"), 2.2);
        else if (stack)
            stack->pushOverlay(new SideWindow(page, QStringLiteral("立案指标"), 2.2));
        else
            delete page;
    };
    co_await CenterAlert::show(this, QStringLiteral("去填写"), QStringLiteral("提交成功"), o);
}
