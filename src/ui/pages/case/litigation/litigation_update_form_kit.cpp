/*
 * Builds the inputs of the report forms around text controllers that can outlive the fields
 * showing them. Each input builder turns the options into field settings, creates the field and,
 * except for fixed texts, binds it to its controller. Pickers and recognition results write into
 * the controller, whose signal then updates the field. They finish after the form may have gone,
 * so they hold guarded pointers and test them before writing. On submission FormChecks stops at
 * the first failure, and annexes() turns the finished uploads into records.
 */
#include "ui/pages/case/litigation/litigation_update_form_kit.h"

#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/widget/file_update_item.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/titled_text_field.h"
#include "util/json.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

// An unchanged text emits nothing, which ends the echo between field and controller. Qt compares a
// null string equal to an empty one, so isNull() is compared too: clear() on "" still stores the
// null text and emits.
void FormTextController::setText(const QString &text) {
    if (_text == text && _text.isNull() == text.isNull())
        return;
    _text = text;
    emit textChanged(_text);
}

namespace formkit {
namespace {

// Keeps the field and its controller showing the same text both ways; the field may go (a
// rebuild) while the controller stays.
void bind(TitleTextFieldItem *item, FormTextController *text) {
    // The first text is set before connecting, so it does not echo back. Typing "12" then goes
    // field, controller, field, and stops there because the field already shows "12". The field is
    // sender of one connection and context of the other, so both end when it is deleted.
    FormLineEdit *field = item->field();
    field->setText(text->text());
    QObject::connect(field, &QLineEdit::textChanged, text, [text](const QString &t) {
        if (t != text->text())
            text->setText(t);
    });
    QObject::connect(text, &FormTextController::textChanged, field, [field](const QString &t) {
        if (field->text() != t)
            field->setText(t);
    });
}

// Carries over the look only; input type, length and tap handler are left to each builder.
VerticalTitleTextFieldOptions fieldOptions(QWidget *context, const FormItemOptions &o) {
    VerticalTitleTextFieldOptions v;
    v.context = context;
    v.hint = o.hint;
    v.questionPrompt = o.tip;
    v.showStar = o.required;
    v.showCalendar = o.calendarIcon;
    return v;
}

} // namespace

QWidget *textItem(QWidget *context, const QString &label, FormTextController *text, FormItemOptions options,
                  std::optional<int> maxLength) {
    VerticalTitleTextFieldOptions v = fieldOptions(context, options);
    v.inputType = InputType::text;
    v.textLength = maxLength;
    auto *item = buildVerticalTitleTextFieldItem(label, v);
    bind(item, text);
    return item;
}

QWidget *amountItem(QWidget *context, const QString &label, FormTextController *text, int digits,
                    FormItemOptions options, bool readOnly) {
    VerticalTitleTextFieldOptions v = fieldOptions(context, options);
    // For a decimal input the length counts the digits before the point: with 6, "123456.78" fits
    // and "1234567" does not.
    v.inputType = InputType::decimal;
    v.textLength = digits;
    // The handler does nothing but must be set: an input with a tap handler takes taps instead of
    // typing.
    if (readOnly)
        v.onTap = [] {};
    auto *item = buildVerticalTitleTextFieldItem(label, v);
    bind(item, text);
    return item;
}

QWidget *dateItem(QWidget *context, const QString &label, FormTextController *text, FormDateRange range,
                  FormItemOptions options, bool withTime, std::function<void(const QDateTime &)> onPicked) {
    VerticalTitleTextFieldOptions v = fieldOptions(context, options);
    QPointer<QWidget> opener(context);
    QPointer<FormTextController> target(text);
    // The task pickDate returns is dropped on purpose: a QCoro task starts at once and runs on
    // without being awaited.
    v.onTap = [opener, target, range, withTime, onPicked] {
        if (opener && target)
            pickDate(opener, target, range, withTime, onPicked);
    };
    auto *item = buildVerticalTitleTextFieldItem(label, v);
    bind(item, text);
    return item;
}

QWidget *choiceItem(QWidget *context, const QString &label, FormTextController *text, std::function<void()> onTap,
                    FormItemOptions options) {
    VerticalTitleTextFieldOptions v = fieldOptions(context, options);
    // A missing handler becomes an empty one, so the input stays read-only and a tap never calls
    // an empty std::function, which would throw.
    v.onTap = onTap ? std::move(onTap) : [] {};
    auto *item = buildVerticalTitleTextFieldItem(label, v);
    bind(item, text);
    return item;
}

QWidget *yesNoItem(QWidget *context, const QString &label, FormTextController *text, FormItemOptions options,
                   std::function<void(const QString &)> onChosen) {
    QPointer<QWidget> opener(context);
    QPointer<FormTextController> target(text);
    return choiceItem(
        context, label, text,
        [opener, target, onChosen] {
            if (!opener)
                return;
            // The form is tested at the tap, the controller only when the answer arrives, because
            // the sheet can stay open in between.
            showYesOrNoPicker(opener, [target, onChosen](const QString &answer) {
                if (!target)
                    return;
                // Written before onChosen runs, so a callback that reads the controller sees the
                // new answer.
                target->setText(answer);
                if (onChosen)
                    onChosen(answer);
            });
        },
        options);
}

QWidget *displayItem(const QString &label, const QString &text, FormItemOptions options) {
    // The context is null because nothing opens from this input. There is no controller and no
    // bind() either.
    VerticalTitleTextFieldOptions v = fieldOptions(nullptr, options);
    // The text stands as the hint: shown in the hint colour and never sent from the field.
    v.hint = text;
    v.onTap = [] {};
    auto *item = buildVerticalTitleTextFieldItem(label, v);
    // The field's own text stays empty, so the value is repeated here for screen readers.
    item->field()->setAccessibleDescription(text);
    return item;
}

QWidget *attachmentItem(const QString &title, FileBulkUploadWidgetController *files, bool required,
                        std::function<void(const DocOcrInfo &)> onOcr) {
    return buildFileUpdateItem(title, files, required, std::move(onOcr));
}

std::function<void(const DocOcrInfo &)> ocrCaseNoInto(FormTextController *text) {
    QPointer<FormTextController> target(text);
    return [target](const DocOcrInfo &info) {
        if (target && info.caseNo && !info.caseNo->isEmpty())
            target->setText(*info.caseNo);
    };
}

// An amount of 0 or below counts as not recognised and leaves what was typed.
std::function<void(const DocOcrInfo &)> ocrAmountInto(FormTextController *text) {
    QPointer<FormTextController> target(text);
    return [target](const DocOcrInfo &info) {
        if (target && info.amount && *info.amount > 0)
            target->setText(jsonutil::decimalQString(*info.amount));
    };
}

// The time goes in as the recognised text, without the formatting pickDate applies.
std::function<void(const DocOcrInfo &)> ocrArriveTimeInto(FormTextController *text) {
    QPointer<FormTextController> target(text);
    return [target](const DocOcrInfo &info) {
        if (target && info.arriveTime && !info.arriveTime->isEmpty())
            target->setText(*info.arriveTime);
    };
}

// A null list gives no records, like an empty one. All records share one type and subtype, so a
// form with two kinds of document calls this once for each list.
QList<CaseAnnex> annexes(const FileBulkUploadWidgetController *files, CaseAnnexType type, CaseAnnexSubtype subtype) {
    QList<CaseAnnex> out;
    if (!files)
        return out;
    for (const FileUploadInfo &file : files->uploadInfoList())
        out.append(CaseAnnex(file, type, subtype));
    return out;
}

void showFormMessage(const QString &text) {
    MyToast::showInfo(text);
}

QCoro::Task<void> pickDate(QWidget *opener, FormTextController *text, FormDateRange range, bool withTime,
                           std::function<void(const QDateTime &)> onPicked) {
    // `opener` is used only to open the picker, but `text` is needed after the wait, when its form
    // may be gone.
    QPointer<FormTextController> target(text);
    CupertinoDatePickerOptions o;
    o.lessThanCurrentTime = range == FormDateRange::past;
    o.showDateAndTime = withTime;
    const std::optional<QDateTime> picked = co_await showCupertinoDatePicker(opener, o);
    if (!picked || !target)
        co_return;
    // Without withTime the text drops the time of day, while onPicked still gets the full value
    // picked.
    target->setText(picked->toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd")));
    if (onPicked)
        onPicked(*picked);
}

QCoro::Task<void> showYesOrNoPicker(QWidget *opener, std::function<void(const QString &)> onChosen) {
    const QStringList rows{QStringLiteral("是"), QStringLiteral("否")};
    const std::optional<int> index = co_await showCupertinoActionSheets(opener, rows);
    // Row 0 answers "是" and row 1 "否"; a missing index or one outside the rows calls nothing.
    if (index && *index >= 0 && *index < rows.size() && onChosen)
        onChosen(rows.at(*index));
}

} // namespace formkit

// Does not look at an earlier failure itself. Every check must return before calling it once
// _failure is set, or a second message would be shown and replace the first.
FormChecks &FormChecks::fail(bool failed, const QString &message) {
    if (failed) {
        _failure = message;
        formkit::showFormMessage(message);
    }
    return *this;
}

// A null controller counts as an empty input.
FormChecks &FormChecks::empty(const FormTextController *text, const QString &message) {
    if (_failure)
        return *this;
    return fail(!text || text->isEmpty(), message);
}

// A null list passes here but fails in noFile(). Call this one first: a running upload is not
// among the finished files, so noFile() would ask for a document that is already on its way.
FormChecks &FormChecks::uploading(const FileBulkUploadWidgetController *files, const QString &message) {
    if (_failure)
        return *this;
    return fail(files && !files->isUploadComplete(), message);
}

FormChecks &FormChecks::noFile(const FileBulkUploadWidgetController *files, const QString &message) {
    if (_failure)
        return *this;
    return fail(!files || files->uploadInfoList().isEmpty(), message);
}

// `fails` runs only if the earlier checks passed, so it may rely on them, for instance comparing
// two dates after empty() has covered both. An empty function passes.
FormChecks &FormChecks::rule(const std::function<bool()> &fails, const QString &message) {
    if (_failure)
        return *this;
    return fail(fails && fails(), message);
}
