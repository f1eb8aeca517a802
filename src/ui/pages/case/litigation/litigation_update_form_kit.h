#pragma once
// The pieces every litigation report form is assembled from, so that a form is little more than
// its table of fields, its checks and its model call.
//
// How a form is assembled (a member of LitigationUpdateWidget, see litigation_update_widget.h):
//
//   QList<QWidget *> LitigationUpdateWidget::_buildSomethingWidgets(const QString &taskId, LitigationStatus status) {
//       FormTextController *date = _texts[0], *amount = _texts[1];
//       FileBulkUploadWidgetController *docs = _files[0];
//       QList<QWidget *> items{
//           formkit::dateItem(this, u"判决时间"_s, date, FormDateRange::past, {.hint = u"请选择判决时间"_s}),
//           formkit::amountItem(this, u"判决金额"_s, amount, 6),
//           formkit::attachmentItem(u"判决书"_s, docs, true, formkit::ocrAmountInto(amount)),
//       };
//       setSubmit([this, taskId, status, date, amount, docs]() -> SubmitResult {
//           FormChecks checks;
//           checks.uploading(docs, u"正在上传判决书，请稍后再试"_s)
//               .noFile(docs, u"请上传判决书"_s)
//               .empty(date, u"请选择判决时间"_s)
//               .empty(amount, u"请输入判决金额"_s);
//           if (!checks.passed())       // the first failure was shown; nothing is sent
//               return std::nullopt;
//           const auto records = formkit::annexes(docs, CaseAnnexType::judgmentWin, CaseAnnexSubtype::judgmentWin);
//           _summary.clear();
//           _summary.setNextStatus(status);
//           _summary.add(u"判决时间"_s, date->text());
//           _summary.add(u"附件上传（判决书）"_s, records);
//           return _model->judgmentWin(records, ..., taskId);
//       });
//       return items;
//   }
//
// Inputs keep their text in the form state's controllers, not in the widgets: a form is rebuilt
// from them at will (requestRebuild()), and a failed submission leaves everything in place.
#include "model/entity/case_annex.h"
#include "model/entity/file_upload_info.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class FileBulkUploadWidgetController;
class QWidget;

// The text of one form input, kept apart from the field that shows it.
class FormTextController : public QObject {
    Q_OBJECT
public:
    explicit FormTextController(QObject *parent = nullptr) : QObject(parent) {}
    const QString &text() const { return _text; }
    // Spaces count as filled: the forms send texts exactly as typed.
    bool isEmpty() const { return _text.isEmpty(); }
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString _text;
};

// The two ranges of the forms' date pickers: up to now (a past event) or ten years either way.
enum class FormDateRange { past, wide };

// How one input looks: the red "* " of a required input, the hint ("请输入" and the label when none
// is given), the tip behind the question mark, and for date inputs the calendar button.
struct FormItemOptions {
    bool required = true;
    std::optional<QString> hint;
    std::optional<QString> tip;
    bool calendarIcon = false;
};

namespace formkit {

// Free text; with maxLength at most that many characters.
QWidget *textItem(QWidget *context, const QString &label, FormTextController *text, FormItemOptions options = {},
                  std::optional<int> maxLength = std::nullopt);
// An amount: empty, "0", or up to `digits` digits without a leading zero, then at most two decimals.
// readOnly shows the text without letting it change.
QWidget *amountItem(QWidget *context, const QString &label, FormTextController *text, int digits,
                    FormItemOptions options = {}, bool readOnly = false);
// A day ("yyyy-MM-dd"), or with withTime a day and time ("yyyy-MM-dd HH:mm"), chosen in the date
// picker; onPicked runs after the text was written. Cancelling leaves the text as it was.
QWidget *dateItem(QWidget *context, const QString &label, FormTextController *text, FormDateRange range,
                  FormItemOptions options = {}, bool withTime = false,
                  std::function<void(const QDateTime &)> onPicked = {});
// A read-only input whose tap runs onTap (which opens a picker and writes its result into text).
QWidget *choiceItem(QWidget *context, const QString &label, FormTextController *text, std::function<void()> onTap,
                    FormItemOptions options = {});
// A yes/no choice: "是" or "否" from the action sheet is written into text, then onChosen runs.
QWidget *yesNoItem(QWidget *context, const QString &label, FormTextController *text, FormItemOptions options = {},
                   std::function<void(const QString &)> onChosen = {});
// A fixed text in the hint colour; tapping does nothing.
QWidget *displayItem(const QString &label, const QString &text, FormItemOptions options = {});
// An attachment list (see buildFileUpdateItem); with onOcr every file is also recognised.
QWidget *attachmentItem(const QString &title, FileBulkUploadWidgetController *files, bool required = true,
                        std::function<void(const DocOcrInfo &)> onOcr = {});

// Recognition fill-ins: each overwrites its input when the result carries the value (a case number
// or a time that is not empty, an amount above 0, written as its shortest decimal: 300 as "300.0").
std::function<void(const DocOcrInfo &)> ocrCaseNoInto(FormTextController *text);
std::function<void(const DocOcrInfo &)> ocrAmountInto(FormTextController *text);
std::function<void(const DocOcrInfo &)> ocrArriveTimeInto(FormTextController *text);

// One record per finished upload of the list, in its order (failed and running uploads left out).
QList<CaseAnnex> annexes(const FileBulkUploadWidgetController *files, CaseAnnexType type, CaseAnnexSubtype subtype);

// The information message of a failed check.
void showFormMessage(const QString &text);

// The date picker of the forms; writes the choice into text and hands it to onPicked.
QCoro::Task<void> pickDate(QWidget *opener, FormTextController *text, FormDateRange range, bool withTime = false,
                           std::function<void(const QDateTime &)> onPicked = {});
// The action sheet "是" / "否"; onChosen gets the row's text, nothing on "取消".
QCoro::Task<void> showYesOrNoPicker(QWidget *opener, std::function<void(const QString &)> onChosen);

} // namespace formkit

// The checks of a form in their fixed order: the first one that fails shows its message and the
// later ones are not looked at.
class FormChecks {
public:
    // The input holds no character.
    FormChecks &empty(const FormTextController *text, const QString &message);
    // A file of the list is still on its way (or failed and was not retried or removed).
    FormChecks &uploading(const FileBulkUploadWidgetController *files, const QString &message);
    // The list holds no finished file.
    FormChecks &noFile(const FileBulkUploadWidgetController *files, const QString &message);
    // A rule of the form's own: fails when `fails` answers true.
    FormChecks &rule(const std::function<bool()> &fails, const QString &message);
    // True when every check passed; otherwise the first failure's message has been shown.
    bool passed() const { return !_failure; }
    const std::optional<QString> &failure() const { return _failure; }

private:
    FormChecks &fail(bool failed, const QString &message);
    std::optional<QString> _failure;
};
