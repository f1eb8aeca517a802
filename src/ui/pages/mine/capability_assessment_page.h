#pragma once
// The lawyer's capability assessment: the questionnaire with the user's earlier answers, answered by
// choosing, typing or uploading, and submitted as a whole. From the mine tab (a grid in its panel)
// or from a claim application's detail (a side window).
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/mine/capability_assessment_model.h"

class FileSingleUploadController;
class MyButton;
class TitleTextFieldItem;

class CapabilityAssessmentPage : public QWidget {
    Q_OBJECT
public:
    explicit CapabilityAssessmentPage(bool isFromApplyDetail, QWidget *parent = nullptr);
    CapabilityAssessmentModel *model() const { return _model; }
    bool isFromApplyDetail() const { return _fromApplyDetail; }
    // The field of a question that is not a file question; null otherwise.
    TitleTextFieldItem *field(const QString &questionId) const { return _fields.value(questionId); }
    FileSingleUploadController *fileSlot(const QString &questionId) const { return _files.value(questionId); }
    MyButton *submitButton() const { return _submit; }
    // Opens the choice picker of a question, as a click on its field does.
    void choose(const QString &questionId);

private:
    QWidget *build(CapabilityAssessmentModel *m);
    QWidget *question(const QuestionnaireInfo &q);
    QCoro::Task<void> submit();
    QCoro::Task<void> offerCaseIndex();

    bool _fromApplyDetail;
    CapabilityAssessmentModel *_model; // made before the binding, which owns it
    ProviderWidget<CapabilityAssessmentModel> *_provider = nullptr;
    QWidget *_content = nullptr;
    QHash<QString, TitleTextFieldItem *> _fields;
    QList<QString> _answerFieldOrder; // typed questions, in the order their fields were made
    QHash<QString, FileSingleUploadController *> _files;
    MyButton *_submit = nullptr;
};
