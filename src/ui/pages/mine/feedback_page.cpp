/*
 * Lets the user write a suggestion and read earlier ones with their replies. The provider loads
 * the history and calls build() on each change; build() makes the form once, then redoes only the
 * history part and moves the submit button to suit. submit() runs as a coroutine: it checks the
 * text, sends it through the model under a loading overlay, and closes the page on success.
 */
#include "ui/pages/mine/feedback_page.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"

namespace {
// The limit handed to limitText() together with the counter label.
constexpr int kMaxLength = 200;
} // namespace

FeedbackPage::FeedbackPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FeedbackPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<HelpFeedbackModel>(
        new HelpFeedbackModel,
        [this](ProviderWidget<HelpFeedbackModel> *, HelpFeedbackModel *m, QWidget *) { return build(m); },
        [](HelpFeedbackModel *m) { (void)m->loadQAList(); });
    l->addWidget(_provider);
    // The field is still null here if the provider has not built its content yet, so build() sets
    // the proxy again once the field exists.
    setFocusProxy(_field);
}

// Finds the labels by the object name build() gives to questions and answers; the caption has no
// such name and is left out. Before the first build, or with no history, the result is empty.
QStringList FeedbackPage::historyTexts() const {
    QStringList out;
    if (_history)
        for (QLabel *label : _history->findChildren<QLabel *>(QStringLiteral("historyLine")))
            out << label->text();
    return out;
}

void FeedbackPage::fitField() {
    // Two lines at first, growing with the text up to twelve.
    const int line = QFontMetrics(_field->font()).lineSpacing();
    // A plain text edit's document reports its height in lines, not pixels, hence the
    // multiplication below. One line counts as 2; 5 lines at a spacing of 17 give 5 * 17 + 10 = 95
    // px; 30 lines count as 12 and the rest scrolls inside the field.
    const int lines = std::clamp(int(_field->document()->size().height()), 2, 12);
    _field->setFixedHeight(lines * line + 10);
}

QWidget *FeedbackPage::build(HelpFeedbackModel *m) {
    if (!_content) {
        // Built once: the text the user typed survives every later rebuild.
        _content = new QWidget;
        auto *outer = new QVBoxLayout(_content);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollsControls(scroll);
        auto *column = new QWidget;
        column->setObjectName(QStringLiteral("feedbackColumn"));
        column->setStyleSheet(Qss::background(u"#feedbackColumn", QSS_DIVIDER));
        _column = new QVBoxLayout(column);
        _column->setContentsMargins(0, 12, 0, 12);
        _column->setSpacing(0);

        _form = new QWidget;
        _form->setObjectName(QStringLiteral("feedbackForm"));
        _form->setStyleSheet(QStringLiteral("#feedbackForm{background:white;}"));
        auto *fl = new QVBoxLayout(_form);
        fl->setContentsMargins(14, 10, 14, 8);
        _field = new QPlainTextEdit(_form);
        _field->setObjectName(QStringLiteral("feedbackField"));
        _field->setPlaceholderText(QStringLiteral("请输入意见或建议"));
        _field->setAccessibleName(QStringLiteral("请输入意见或建议"));
        // Tab moves on to the next control instead of being typed into the text.
        _field->setTabChangesFocus(true);
        _field->setFrameShape(QFrame::NoFrame);
        _field->setStyleSheet(
            QStringLiteral("QPlainTextEdit{background:transparent;color:" QSS_TEXT_BLACK ";font-size:13px;}"));
        _counter = new QLabel(_form);
        _counter->setObjectName(QStringLiteral("feedbackCounter"));
        _counter->setAlignment(Qt::AlignRight);
        _counter->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp12));
        fl->addWidget(_field);
        fl->addWidget(_counter);
        minewidgets::limitText(_field, kMaxLength, _counter);
        connect(_field, &QPlainTextEdit::textChanged, this, &FeedbackPage::fitField);
        // Nothing has been typed yet, so no textChanged has set the height; this call gives the
        // starting two lines.
        fitField();
        _column->addWidget(_form);

        // Has no place in a layout yet: the history part below puts it either in the column or in
        // the bottom bar, on every build.
        _buttonBox = new QWidget;
        _buttonBox->setObjectName(QStringLiteral("feedbackButtonBox"));
        _buttonBox->setStyleSheet(QStringLiteral("#feedbackButtonBox{background:white;}"));
        auto *bl = new QVBoxLayout(_buttonBox);
        bl->setContentsMargins(14, 8, 14, 8);
        _submit = new MyButton(QStringLiteral("提交反馈"), MyButton::primaryStyle(), [this] { (void)submit(); });
        _submit->setObjectName(QStringLiteral("feedbackSubmit"));
        _submit->setAccessibleName(QStringLiteral("提交反馈"));
        bl->addWidget(_submit);

        _history = new QWidget;
        _history->setObjectName(QStringLiteral("feedbackHistory"));
        _column->addWidget(_history);
        _column->addStretch(1);
        scroll->setWidget(column);
        outer->addWidget(scroll, 1);
        _bottomBar = new QWidget;
        auto *bottom = new QVBoxLayout(_bottomBar);
        bottom->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(_bottomBar);
        setFocusProxy(_field);
    }

    // The history: the button sits under the form, then the caption and the entries; without any,
    // the button is fixed at the bottom.
    const auto &list = m->feedbackList();
    // The old layout must go first, because a widget takes no second layout while it has one.
    // Deleting a layout leaves its widgets alive, so they are deleted next. On the first build
    // there is no layout, and deleting null does nothing.
    delete _history->layout();
    // Direct children only: each takes its own children with it, and a recursive list would delete
    // those a second time.
    qDeleteAll(_history->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    if (list.isEmpty()) {
        // Adding the box to a layout takes it out of the one that held it, so the same button
        // moves between the two places and repeated builds do not duplicate it.
        _bottomBar->layout()->addWidget(_buttonBox);
        _history->hide();
        return _content;
    }
    // Position 1 is right after the form at 0, ahead of the history and the stretch.
    _column->insertWidget(1, _buttonBox);
    _history->show();
    auto *hl = new QVBoxLayout(_history);
    hl->setContentsMargins(14, 16, 14, 0);
    hl->setSpacing(6);
    auto *captionRow = new QHBoxLayout;
    captionRow->addWidget(new HDivider(Colours::argb(Colours::kLineGrey)), 1);
    auto *caption = new QLabel(QStringLiteral("历史答疑"));
    caption->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp12));
    captionRow->addWidget(caption);
    captionRow->addWidget(new HDivider(Colours::argb(Colours::kLineGrey)), 1);
    hl->addLayout(captionRow);
    for (const HelpFeedbackInfo &f : list) {
        auto *q = new QLabel(QStringLiteral("问：") + f.advice);
        q->setObjectName(QStringLiteral("historyLine"));
        q->setWordWrap(true);
        q->setTextInteractionFlags(Qt::TextSelectableByMouse);
        q->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
        // A suggestion without a reply yet gets a waiting text, so each entry still has two lines.
        auto *a = new QLabel(QStringLiteral("答：") + (f.reply ? *f.reply : QStringLiteral("回复中...")));
        a->setObjectName(QStringLiteral("historyLine"));
        a->setWordWrap(true);
        a->setTextInteractionFlags(Qt::TextSelectableByMouse);
        a->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
        hl->addSpacing(8);
        hl->addWidget(q);
        hl->addWidget(a);
    }
    // The same widget is returned from every build, which is what keeps the field and its text.
    return _content;
}

// Ends early while another send is running or when only blanks were typed: spaces and line breaks
// trim to an empty string and bring up the hint.
QCoro::Task<void> FeedbackPage::submit() {
    if (model()->isSending())
        co_return;
    const QString advice = _field->toPlainText().trimmed();
    if (advice.isEmpty()) {
        MyToast::showInfo(QStringLiteral("请输入意见或建议"));
        co_return;
    }
    // The page may be closed while the request runs. After the await only locals are touched until
    // this pointer has been checked.
    QPointer<FeedbackPage> self(this);
    _submit->setEnabled(false);
    bool ok = false;
    {
        // The hold lives just for this block, so the overlay is released before the result is
        // handled, whether the send worked or not.
        LoadingOverlay::Hold hold;
        ok = co_await model()->feedback(advice);
    }
    if (!self)
        co_return;
    // Enabled again before the result is looked at, so a failed send can be repeated.
    self->_submit->setEnabled(true);
    if (!ok)
        co_return; // the text stays in the field
    MyToast::showSuccess(QStringLiteral("反馈成功"));
    DialogHelper::close(self);
}
