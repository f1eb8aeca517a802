/*
 * Loads a questionnaire, collects the user's answers and submits them. Loading flattens the
 * sections into one question list, which saveAnswer searches; the save methods each build an
 * AnswerInfo and pass it to record, and submit sends what answers() returns. Recorded answers are
 * kept apart from the loaded questions, so loading again does not clear them.
 */
#include "view_model/mine/capability_assessment_model.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "net/service/user_service.h"

CapabilityAssessmentModel::CapabilityAssessmentModel(QObject *parent) : BaseModel(parent) {}

// The hash has no dependable order, so the sequence comes from _answerOrder, which holds each
// answered id once.
QList<AnswerInfo> CapabilityAssessmentModel::answers() const {
    QList<AnswerInfo> out;
    out.reserve(_answerOrder.size());
    for (const QString &id : _answerOrder)
        out.append(_answers.value(id));
    return out;
}

QCoro::Task<void> CapabilityAssessmentModel::getQuestionnaireData() {
    QPointer<CapabilityAssessmentModel> self(this);
    // A later call raises the number, after which this one changes neither the data nor the view
    // state, whether it succeeds or fails.
    const auto generation = ++_generation;
    setBusy();
    try {
        QList<QuestionnaireInfo> list = co_await userService().getQuestionnaireById();
        if (!self || self->_generation != generation)
            co_return;
        self->_questionnaire = list;
        self->_questions.clear();
        if (list.isEmpty()) {
            self->setEmpty();
            co_return;
        }
        // Only the direct children of each section are taken: sections with 2 and 3 children give
        // 5 questions, in section order.
        for (const QuestionnaireInfo &section : std::as_const(self->_questionnaire))
            self->_questions.append(section.child);
        self->setIdle();
    } catch (...) {
        if (self && self->_generation == generation)
            self->setError(std::current_exception());
    }
}

// Answering again replaces the answer but keeps its place: recording A, B, then A sends the new A
// first, then B.
void CapabilityAssessmentModel::record(const QString &questionId, AnswerInfo answer) {
    if (!_answers.contains(questionId))
        _answerOrder.append(questionId);
    _answers.insert(questionId, std::move(answer));
}

void CapabilityAssessmentModel::saveOptionAnswer(const QuestionnaireInfo &question,
                                                 const QList<QuestionnaireOption> &options) {
    QStringList ids, names;
    for (const QuestionnaireOption &o : options) {
        ids << o.id.value_or(QString());
        names << o.name.value_or(QString());
    }
    AnswerInfo a;
    a.qnrId = question.qnrId;
    a.queId = question.id;
    a.options = ids.join(QLatin1Char(','));
    a.content = names.join(QLatin1Char(','));
    record(question.id, std::move(a));
}

void CapabilityAssessmentModel::saveAnswer(const QString &questionId, const QString &text) {
    // The question is looked up because the answer also needs its qnrId, which the caller does not
    // pass.
    const auto it = std::find_if(_questions.cbegin(), _questions.cend(),
                                 [&](const QuestionnaireInfo &q) { return q.id == questionId; });
    if (it == _questions.cend())
        return;
    AnswerInfo a;
    a.qnrId = it->qnrId;
    a.queId = questionId;
    a.content = text;
    record(questionId, std::move(a));
}

bool CapabilityAssessmentModel::saveFileAnswer(const QuestionnaireInfo &question, const QList<FileUploadInfo> &files) {
    QStringList parts;
    for (const FileUploadInfo &f : files) {
        // Leaving before record() means an answer saved earlier for this question stays in force.
        if (!filelist::isListableId(f.id))
            return false; // it would read back as two files
        // The platform's names usually carry their suffix already; it is written once.
        QString name = f.fileName.value_or(QString());
        const QString suffix = f.fileSuffix.value_or(QString());
        // The comparison ignores case: with suffix "pdf", "scan.PDF" stays as it is and "scan"
        // becomes "scan.pdf".
        if (!name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive) || suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        // A comma in a name would split the entry in two when the answer is read back.
        parts << f.id.value_or(QString()) + QStringLiteral("^*^") + filelist::entryName(name);
    }
    AnswerInfo a;
    a.qnrId = question.qnrId;
    a.queId = question.id;
    a.content = parts.join(QLatin1Char(','));
    record(question.id, std::move(a));
    return true;
}

QCoro::Task<bool> CapabilityAssessmentModel::submit() {
    if (_submitting)
        co_return false;
    QPointer<CapabilityAssessmentModel> self(this);
    _submitting = true;
    // The list is fixed here, so an answer recorded while the request runs is not part of this
    // submission.
    const QList<AnswerInfo> list = answers();
    bool ok = true;
    try {
        (void)co_await userService().submitQuestionnaire(list);
    } catch (...) {
        ok = false;
        if (self)
            self->showErrorToast(std::current_exception());
    }
    // Reached after success and failure alike, since the exception was caught above; otherwise a
    // failed attempt would block later ones.
    if (self)
        self->_submitting = false;
    co_return ok;
}

QString CapabilityAssessmentModel::initialFieldText(const QuestionnaireInfo &question) {
    // An upload answer is encoded as file ids and names, so it is not offered as field text.
    if (question.isUpload)
        return {};
    if (question.type == QuestionType::answer)
        return question.answer.value_or(QString());
    return question.answerDesc().value_or(QString());
}

