#pragma once
// The step chooser of the litigation update page: the next steps the platform allows in a column on
// the left, the chosen step's form on the right, "取消" and "提交" below.
//
// The widget is also the form state that every step form shares: six text inputs, three attachment
// lists, the working repayment record, the summary of the last submission and the form's submit
// action. A step form is a member builder (one file per family of steps) that takes inputs from
// that pool, lays them out with the form kit (litigation_update_form_kit.h, which shows a whole
// form) and installs its submit action with setSubmit(). Changing the step empties the pool, so no
// input passes from one step's form to another; a failed submission leaves it untouched.
#include "model/entity/case_litigation_status.h"
#include "model/entity/repayment_info.h"
#include "ui/pages/case/litigation/litigation_update_form_kit.h"
#include "view_model/case/litigation/litigation_update_summary.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class AppBottomButtons;
class FileBulkUploadWidgetController;
class LitigationStatusUpdateModel;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

class LitigationUpdateWidget : public QWidget {
    Q_OBJECT
public:
    // What a submit action gives: nothing when a check failed (its message was shown), else the
    // model call under way, which completes with true once the platform took the report.
    using SubmitResult = std::optional<QCoro::Task<bool>>;
    using SubmitFunction = std::function<SubmitResult()>;
    using CompletionCallback = std::function<void(const UpdateSummary &summary)>;

    LitigationUpdateWidget(LitigationStatusUpdateModel *model, QList<CaseDealProcess> choices,
                           CompletionCallback onComplete, QWidget *parent = nullptr);

    // The choices in the order the column shows them (ordinary ones, then the announcement).
    const QList<CaseDealProcess> &displayedChoices() const { return _displayed; }
    std::optional<int> selectedIndex() const { return _selectedIndex; }
    QList<QAbstractButton *> choiceCells() const { return _cells; }
    // The items of the form on show.
    QList<QWidget *> formItems() const { return _items; }
    QAbstractButton *submitButton() const;
    // Hands the "取消"/"提交" bar to the page, which keeps it in sight under its one scroll area;
    // the step column and the form then show in full and scroll with the page. Null without choices.
    QWidget *takeButtonBar();
    QAbstractButton *cancelButton() const;
    bool isSubmitting() const { return _submitting; }

    // The items of the form card for one choice; installs the form's submit action.
    QList<QWidget *> buildUpdateItems(const CaseDealProcess &choice);
    // Empties the pool: texts, attachment lists, repayment record, summary, submit action.
    void restoreInitialState();
    // Selects a displayed choice as a tap on its cell does (the announcement prompt included).
    void tapChoice(int index);
    // "提交": checks, sends and, on success, hands the summary to the completion callback. The
    // loading overlay stays up at least a second; one submission at a time.
    QCoro::Task<void> submit();
    // Builds the form again from the pool (a form whose shape follows an input, e.g. a yes/no).
    void requestRebuild();

    // Test hook: the least time the overlay stays up during a submission (1000 ms).
    static void setMinimumBusyMs(int ms);

signals:
    void submittingChanged(bool submitting);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // ---- the shared form state (the step forms read and write it directly) ----
    QPointer<LitigationStatusUpdateModel> _model;
    std::array<FormTextController *, 6> _texts{};
    std::array<FileBulkUploadWidgetController *, 3> _files{};
    RepaymentInfo _repaymentInfo;      // the working record the repayment forms fill
    bool _repaymentViewInited = false; // _initRepaymentInfoView has filled the fields
    UpdateSummary _summary;            // written by the form at submission
    SubmitFunction _submit;

    void setSubmit(SubmitFunction submit) { _submit = std::move(submit); }
    // A fresh repayment record: empty texts, amounts and counts 0, one-off.
    static RepaymentInfo freshRepaymentInfo();

    // Fills a repayment form once from the case's agreed repayment (nothing without a plan or with
    // an agreed amount of 0 or less).
    void _initRepaymentInfoView(const std::optional<RepaymentInfo> &plan, FormTextController *amount,
                                FormTextController *date, FormTextController *mode);
    // The optional "法官姓名" of several forms.
    QWidget *_buildJudgeNameWidget(FormTextController *judgeName);
    QCoro::Task<void> _showYesOrNoPicker(std::function<void(const QString &)> onChosen);

    // ---- the chooser ----
    QWidget *buildUpdateWidget();

    // ---- the forms: filing and trial (litigation_update_forms_filing.cpp) ----
    QList<QWidget *> _buildMediateFirstWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildRegisterWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildAnnouncementWidgets(LitigationStatus status);
    QList<QWidget *> _buildCourtOpeningWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildInCourtWidgets(const QString &taskId);
    QList<QWidget *> _buildDisagreeToRegisterWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildLawsuitRejectedWidgets(const QString &taskId, LitigationStatus status);

    // ---- judgment (litigation_update_forms_judgment.cpp) ----
    QList<QWidget *> _buildJudgementWinWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildJudgementFailedWidgets(const QString &taskId);
    QList<QWidget *> _buildJudgmentTakesEffectWidgets(const QString &taskId, LitigationStatus status);

    // ---- execution (litigation_update_forms_execution.cpp) ----
    QList<QWidget *> _buildExecuteCaseWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildNotExecuteWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildFinalExecutionWidgets(const QString &taskId, LitigationStatus status);

    // ---- settlement, repayment, withdrawal (litigation_update_forms_settlement.cpp) ----
    QList<QWidget *> _buildCompromiseWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildExecutionOfJudgmentWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildWithdrawalOfRepaymentWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildWithdrawalOfNonRepaymentWidgets(const QString &taskId, LitigationStatus status);
    QList<QWidget *> _buildExecutionAndClosureWidgets(const QString &taskId, LitigationStatus status);

private:
    void select(int index);
    void rebuildColumn();
    void rebuildForm();
    void setSubmitting(bool submitting);

    QList<CaseDealProcess> _displayed;
    std::optional<int> _announcementIndex;
    bool _judgmentAnnouncement = false;
    std::optional<int> _selectedIndex;
    CompletionCallback _onComplete;
    bool _submitting = false;
    bool _rebuildPending = false;

    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QList<QAbstractButton *> _cells;
    QWidget *_card = nullptr;
    QScrollArea *_scroll = nullptr;
    QScrollArea *_columnScroll = nullptr;
    QWidget *_formBody = nullptr;
    QList<QWidget *> _items;
    AppBottomButtons *_buttons = nullptr;
};
