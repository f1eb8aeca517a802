/*
 * Collects the outcome of a mediation in one of two forms, submits it, and shows what was
 * reported. Choosing an outcome resets the form object and rebuilds both the choice cells and the
 * input items, so the widgets always start from the form's state. Typed text and picked values are
 * written to the form object as they change, and submit() sends that object rather than reading
 * the fields. An accepted submission passes the form's summary to the completion callback, and the
 * second widget lays out such a summary entry by entry.
 */
#include "ui/pages/case/mediate/mediate_update_widget.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/installment_method_dialog.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_list_review_widget.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

MediateUpdateWidget::MediateUpdateWidget(MediateStatusUpdateModel *model,
                                         std::function<void(const MediateSummary &)> onComplete, QWidget *parent)
    : QWidget(parent), _model(model), _form(new MediateUpdateForm(model, this)), _onComplete(std::move(onComplete)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 12, 14, 0);
    row->setSpacing(0);
    auto *choices = new QWidget(this);
    _choiceColumn = new QVBoxLayout(choices);
    _choiceColumn->setContentsMargins(0, 0, 0, 0);
    _choiceColumn->setSpacing(0);
    // Aligned to the top so that the choices keep their own height while the card beside them
    // stretches.
    row->addWidget(choices, 0, Qt::AlignTop);

    auto *card = new DecoratedBox(getCardBoxDecoration(), this);
    card->setObjectName(QStringLiteral("mediateFormCard"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(card);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(_scroll);
    _scroll->setMinimumHeight(240); // in a short window the page scrolls instead
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The viewport paints a background of its own, which would hide the card's decoration behind
    // the items.
    _scroll->viewport()->setAutoFillBackground(false);
    cardCol->addWidget(_scroll);
    row->addWidget(card, 1);
    col->addLayout(row, 1);

    _buttons = new AppBottomButtons(
        QStringLiteral("取消"), QStringLiteral("提交"), [this] { DialogHelper::close(this); },
        [this] { (void)submit(); }, {}, {14, 6, 14, 6}, this);
    col->addWidget(_buttons);
    // These two come last: the first fills _choiceColumn and the second puts its items into
    // _scroll, so both must exist by now.
    buildUpdateWidget();
    buildUpdateItems();
}

// Makes the choice cells anew, since whether a cell looks chosen is passed in when it is built.
// The old cells leave the layout at once but are deleted later, from the event loop.
void MediateUpdateWidget::buildUpdateWidget() {
    for (auto *b : _choices) {
        _choiceColumn->removeWidget(b);
        b->deleteLater();
    }
    _choices.clear();
    const QList<QPair<MediateStatus, MediateUpdateForm::Choice>> options{
        {MediateStatus::mediated, MediateUpdateForm::mediated}, {MediateStatus::noResult, MediateUpdateForm::noResult}};
    for (const auto &[status, choice] : options) {
        // The init-capture copies the choice, because the handler runs long after the loop
        // variable has gone.
        auto *cell = buildSelectStatusItem(getMediateStatusOperateDescription(status), [this, c = choice] {
            // A tap, on the chosen cell too, starts the form over.
            QTimer::singleShot(0, this, [this, c] {
                // Runs from a zero timer, after the click handler has returned, because the
                // rebuild discards the very cell that was clicked. select() goes first, as both
                // rebuilds read the form's choice.
                _form->select(c);
                buildUpdateWidget();
                buildUpdateItems();
            });
        }, _form->choice() == choice, this);
        _choices << cell;
        _choiceColumn->addWidget(cell);
    }
}

// Finds an item by its exact title, or returns null. The titles within one form differ, so the
// first match is the only one. A returned pointer is good only until the next buildUpdateItems().
TitleTextFieldItem *MediateUpdateWidget::field(const QString &title) const {
    for (auto *f : _fields)
        if (f->title()->title() == title)
            return f;
    return nullptr;
}

// Builds the inputs of the chosen outcome into a fresh widget and swaps it into the scroll area.
// The two lists are emptied first, since their pointers refer to items that are destroyed in the
// swap.
void MediateUpdateWidget::buildUpdateItems() {
    _fields.clear();
    _files.clear();
    auto *items = new QWidget;
    items->setObjectName(QStringLiteral("mediateFormItems"));
    items->setStyleSheet(QStringLiteral("#mediateFormItems{background:transparent;}"));
    auto *col = new QVBoxLayout(items);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(12);
    QPointer<MediateUpdateForm> form(_form);

    // A read-only field whose tap (and calendar button) runs `pick` on the item itself.
    using Pick = QCoro::Task<void> (MediateUpdateWidget::*)(TitleTextFieldItem *);
    // Captures by reference are fine for this helper, which is used only inside this call. The tap
    // handler it makes lives on and therefore captures by value.
    const auto pickerField = [&](const QString &title, const QString &hint, Pick pick, bool calendar) {
        // The tap handler has to be in the options before the item exists, so it gets a shared
        // holder that is filled once the item is built. The inner pointer turns null when the item
        // is destroyed.
        auto holder = std::make_shared<QPointer<TitleTextFieldItem>>();
        VerticalTitleTextFieldOptions o;
        o.hint = hint;
        o.showCalendar = calendar;
        o.onTap = [this, holder, pick] {
            if (*holder)
                (void)(this->*pick)(*holder);
        };
        auto *item = buildVerticalTitleTextFieldItem(title, o, items);
        *holder = item;
        _fields << item;
        col->addWidget(item);
    };
    // The list works on a controller owned outside it, so the form object can reach the chosen
    // files without asking the widget.
    const auto files = [&](const QString &title, bool star, FileBulkUploadWidgetController *controller) {
        auto *list = new FileBulkUploadWidget(new StarText(title, star), controller, {}, items);
        _files << list;
        col->addWidget(list);
    };

    if (_form->choice() == MediateUpdateForm::mediated) {
        pickerField(QStringLiteral("调解时间"), QStringLiteral("请选择调解时间"), &MediateUpdateWidget::pickMediationDate,
                    false);
        pickerField(QStringLiteral("还款方式"), QStringLiteral("请选择还款方式"), &MediateUpdateWidget::pickMethod, false);

        VerticalTitleTextFieldOptions amount;
        amount.inputType = InputType::decimal;
        amount.textLength = 6;
        auto *amountItem = buildVerticalTitleTextFieldItem(QStringLiteral("约定还款总金额"), amount, items);
        // Copies each edit into the form at once, so the button and the return key both submit the
        // latest text.
        connect(amountItem->field(), &QLineEdit::textChanged, this, [form](const QString &t) {
            if (form)
                form->amount = t;
        });
        connect(amountItem->field(), &QLineEdit::returnPressed, this, [this] { (void)submit(); });
        _fields << amountItem;
        col->addWidget(amountItem);

        pickerField(QStringLiteral("约定还款时间"), QStringLiteral("请选择约定还款时间"),
                    &MediateUpdateWidget::pickAgreedDate, false);
        files(QStringLiteral("附件上传（调解书）"), true, _form->firstFiles());
        files(QStringLiteral("附件上传（履行还款协议）"), false, _form->secondFiles());
    } else {
        pickerField(QStringLiteral("调解时间"), QStringLiteral("请选择调解时间"), &MediateUpdateWidget::pickMediationDate,
                    true);
        VerticalTitleTextFieldOptions result;
        result.hint = QStringLiteral("请输入调解结果");
        auto *resultItem = buildVerticalTitleTextFieldItem(QStringLiteral("调解结果"), result, items);
        // The typed result goes into `second`, the same member that holds the repayment method's
        // text in the other form. Its meaning depends on the choice, which is one reason to reset
        // the form when the choice changes.
        connect(resultItem->field(), &QLineEdit::textChanged, this, [form](const QString &t) {
            if (form)
                form->second = t;
        });
        connect(resultItem->field(), &QLineEdit::returnPressed, this, [this] { (void)submit(); });
        _fields << resultItem;
        col->addWidget(resultItem);
        // This outcome has one attachment list and uses firstFiles(), the controller that serves
        // the first list of the other outcome.
        files(QStringLiteral("附件上传"), true, _form->firstFiles());
    }
    col->addStretch(1);
    _scroll->setWidget(items); // the earlier items go with their widget
    _items = items;
}

// Like the two pickers below, it takes guarded pointers before waiting, because the item or the
// whole widget can be destroyed while the picker is open. After the wait it touches nothing but
// those pointers. A picker that yields no date leaves the form and the field as they were.
QCoro::Task<void> MediateUpdateWidget::pickMediationDate(TitleTextFieldItem *item) {
    QPointer<TitleTextFieldItem> guard(item);
    QPointer<MediateUpdateForm> form(_form);
    const auto day = co_await showCupertinoDatePicker(this, {.lessThanCurrentTime = true});
    if (!day || !guard || !form)
        co_return;
    form->setMediationDate(day->date());
    // The text is read back from the form, so the field shows exactly the string that the form
    // holds.
    guard->field()->setText(form->mediationDate);
}

QCoro::Task<void> MediateUpdateWidget::pickMethod(TitleTextFieldItem *item) {
    QPointer<TitleTextFieldItem> guard(item);
    QPointer<MediateUpdateForm> form(_form);
    const auto count = co_await showInstallmentMethodPicker(this);
    if (!count || !guard || !form)
        co_return;
    // The form turns the count into the text in `second`, and that text is what the field shows.
    form->setInstalments(*count);
    guard->field()->setText(form->second);
}

QCoro::Task<void> MediateUpdateWidget::pickAgreedDate(TitleTextFieldItem *item) {
    QPointer<TitleTextFieldItem> guard(item);
    QPointer<MediateUpdateForm> form(_form);
    // Unlike the mediation date, this one is asked for without lessThanCurrentTime, since an
    // agreed repayment can lie ahead.
    const auto day = co_await showCupertinoDatePicker(this);
    if (!day || !guard || !form)
        co_return;
    form->setAgreedDate(day->date());
    guard->field()->setText(form->agreedDate);
}

// Sends the form once and reports success through _onComplete. A submission that isn't accepted
// leaves the form on show with its input, ready for another try.
QCoro::Task<void> MediateUpdateWidget::submit() {
    // Disabling the button isn't enough, since the return key in a text field calls this too.
    if (_submitting)
        co_return; // one report per click
    QPointer<MediateUpdateWidget> self(this);
    _submitting = true;
    _buttons->rightButton()->setEnabled(false);
    std::optional<bool> accepted;
    {
        // The hold is tied to this block, so the overlay is released before the callback below
        // changes the page.
        LoadingOverlay::Hold hold;
        QTimer atLeast;
        atLeast.setSingleShot(true);
        // The timer runs alongside the request. A reply after 300 ms waits about 700 ms more; a
        // reply after 1500 ms finds the timer stopped and goes straight on.
        atLeast.start(1000);
        accepted = co_await _form->submit();
        if (atLeast.isActive())
            co_await qCoro(atLeast).waitForTimeout();
    }
    // The side window may have been closed during the wait, and then no member may be touched.
    if (!self)
        co_return;
    _submitting = false;
    _buttons->rightButton()->setEnabled(true);
    // No value and false are treated alike: neither completes the form. The callback comes last
    // because it can replace the page body that contains this widget, so no member is used after
    // it.
    if (accepted.value_or(false) && _onComplete)
        _onComplete(_form->summary());
}

// ---- The completion view

MediateUpdateCompleteWidget::MediateUpdateCompleteWidget(MediateStatus status, const MediateSummary &summary,
                                                         QWidget *parent)
    : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(12);
    // With nothing reported the view stays blank, without the success card. The page creates this
    // view only once it has a summary.
    if (summary.isEmpty()) {
        col->addStretch(1);
        return;
    }
    auto *blue = new DecoratedBox(getCardBoxDecoration(Colours::argb(Colours::kTheme)), this);
    auto *blueRow = new QHBoxLayout(blue);
    blueRow->setContentsMargins(20, 16, 20, 16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Makes a white label for the blue card; the text doubles as its accessible name.
    const auto white = [blue](const QString &text, int px) {
        auto *l = new QLabel(text, blue);
        l->setStyleSheet(QStringLiteral("color:white;font-size:%1px;").arg(px));
        l->setAccessibleName(text);
        return l;
    };
    texts->addWidget(white(QStringLiteral("更新成功，等待审核"), 17));
    texts->addWidget(white(QStringLiteral("状态：") + getMediateStatusDescription(status), 14));
    texts->addWidget(white(QStringLiteral("时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 14));
    blueRow->addLayout(texts, 1);
    auto *ok = new QSvgWidget(QStringLiteral(":/images/mediate/icon_submit_ok.svg"), blue);
    ok->setFixedSize(56, 56);
    blueRow->addWidget(ok, 0, Qt::AlignVCenter);
    col->addWidget(blue);

    auto *card = new DecoratedBox(getCardBoxDecoration(), this);
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 8, 16, 12);
    cardCol->setSpacing(4);
    for (const auto &entry : summary) {
        // An entry that carries annexes becomes a heading with a file list under it; any other
        // entry becomes a single line of label and text.
        if (entry.annexes) {
            auto *label = new QLabel(entry.label, card);
            label->setStyleSheet(QStringLiteral("color:" QSS_TEXT_HINT ";"));
            label->setMinimumHeight(32);
            cardCol->addWidget(label);
            QList<FileUploadInfo> files;
            for (const auto &a : *entry.annexes) {
                // Only these four fields are carried over to the type the file list takes; its
                // other fields keep their defaults.
                FileUploadInfo f;
                f.id = a.fileId;
                f.fileSuffix = a.fileSuffix;
                f.fileName = a.fileName;
                f.fileUrl = a.fileUrl;
                files << f;
            }
            cardCol->addWidget(new FileListReviewWidget(files, card));
        } else {
            TextCellOptions o;
            o.content = entry.text;
            o.contentColor = Colours::argb(Colours::kText);
            // The colon is added here, so summary labels are expected to come without one.
            cardCol->addWidget(new TextCell(entry.label + QStringLiteral("："), o, card));
        }
    }
    col->addWidget(card);
    col->addStretch(1);
}
