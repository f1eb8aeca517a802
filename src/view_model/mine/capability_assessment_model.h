#pragma once
// The lawyer's capability assessment: questionnaire 1 with the user's earlier answers, the answers
// given on the page (in the order each question was first answered) and their submission.
#include "model/entity/account_info.h"
#include "model/entity/file_upload_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>

class CapabilityAssessmentModel : public BaseModel {
    Q_OBJECT
public:
    explicit CapabilityAssessmentModel(QObject *parent = nullptr);

    const QList<QuestionnaireInfo> &questionnaire() const { return _questionnaire; }
    const QList<QuestionnaireInfo> &questions() const { return _questions; }
    // The recorded answers in the order they will be sent.
    QList<AnswerInfo> answers() const;
    bool isSubmitting() const { return _submitting; }

    // Busy; then empty (no sections), idle, or the error state.
    QCoro::Task<void> getQuestionnaireData();

    // A choice: the options' ids joined by "," and, so that the earlier answer reads back as it was
    // shown, their names joined by "," as the content.
    void saveOptionAnswer(const QuestionnaireInfo &question, const QList<QuestionnaireOption> &options);
    // A typed answer for the first question with this id; nothing for an unknown id.
    void saveAnswer(const QString &questionId, const QString &text);
    // Files: "<file id>^*^<file name>.<file suffix>" each, joined by ","; a "," or ";" in a name is
    // written full-width so that the entry stays one file. False, and nothing recorded, for a file
    // whose id holds one (filelist::isListableId).
    bool saveFileAnswer(const QuestionnaireInfo &question, const QList<FileUploadInfo> &files);
    // Sends the answers; false after the error toast (or while a submission runs).
    QCoro::Task<bool> submit();

    // What a question's field shows before the user touches it: a typed answer exactly as it was
    // sent (its commas included), a choice with its names joined by the full-width "，".
    static QString initialFieldText(const QuestionnaireInfo &question);

private:
    void record(const QString &questionId, AnswerInfo answer);

    QList<QuestionnaireInfo> _questionnaire;
    QList<QuestionnaireInfo> _questions;
    QList<QString> _answerOrder;
    QHash<QString, AnswerInfo> _answers;
    std::uint64_t _generation = 0;
    bool _submitting = false;
};
