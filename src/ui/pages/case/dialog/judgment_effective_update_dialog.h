#pragma once
// Confirming, from a row of the litigation to-do list, that a won judgment has taken effect: the
// date it took effect and the certificates, reported for the platform's open task of that step,
// in a side window titled "更新".
#include "model/entity/case_todo_info.h"
#include "view_model/case/litigation/litigation_update_summary.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class AppBottomButton;
class FileBulkUploadWidgetController;
class FormTextController;
class JudgmentEffectiveUpdateModel;
class LitigationUpdateCompleteWidget;
template <typename M>
class ProviderWidget;

class JudgmentEffectiveUpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit JudgmentEffectiveUpdatePage(CaseTodoInfo row, QWidget *parent = nullptr);

    JudgmentEffectiveUpdateModel *model() const;
    FormTextController *date() const { return _date; }
    FileBulkUploadWidgetController *files() const { return _files; }
    AppBottomButton *submitButton() const;
    LitigationUpdateCompleteWidget *completeWidget() const;

    // "提交": the checks in their order, then the report under the loading overlay.
    QCoro::Task<void> submit();

private:
    QWidget *build(JudgmentEffectiveUpdateModel *model);

    CaseTodoInfo _row;
    FormTextController *_date;
    FileBulkUploadWidgetController *_files;
    std::shared_ptr<UpdateSummary> _summary;
    bool _submitting = false;
    ProviderWidget<JudgmentEffectiveUpdateModel> *_provider = nullptr;
};

// Opens the page in the side window; completes when the window closes.
QCoro::Task<void> showJudgmentEffectiveUpdateDialog(CaseTodoInfo row, QWidget *opener);
