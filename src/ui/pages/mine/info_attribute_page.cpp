/*
 * Edits a single text value on a page of its own. The constructor lays out the field, an optional
 * counter and a confirm bar fixed at the bottom; confirm() closes the page and passes the text to
 * whoever opened it as the result. An empty field is answered with the hint as a message, and the
 * page stays open.
 */
#include "ui/pages/mine/info_attribute_page.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"

InfoAttributeEditPage::InfoAttributeEditPage(const QString &hint, const std::optional<QString> &initialText,
                                             std::optional<int> maxLength, int lines, int inputLimit, QWidget *parent)
    : QWidget(parent), _hint(hint) {
    setObjectName(QStringLiteral("InfoAttributeEditPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QWidget;
    QVBoxLayout *col = fillWithScrollColumn(area, QStringLiteral("attributeColumn"), QStringLiteral(QSS_DIVIDER));
    col->setContentsMargins(0, 12, 0, 12);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("attributeBox"));
    box->setStyleSheet(QStringLiteral("#attributeBox{background:white;}"));
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(14, 10, 14, 10);
    _field = new QPlainTextEdit(box);
    _field->setObjectName(QStringLiteral("attributeField"));
    _field->setPlaceholderText(hint);
    _field->setAccessibleName(hint);
    _field->setTabChangesFocus(true);
    _field->setFrameShape(QFrame::NoFrame);
    _field->setStyleSheet(
        QStringLiteral("QPlainTextEdit{background:transparent;color:" QSS_TEXT_BLACK ";font-size:13px;}"));
    _field->setPlainText(initialText.value_or(QString()));
    // Setting the text leaves the cursor at the start; moved to the end, typing continues the
    // existing value.
    _field->moveCursor(QTextCursor::End);
    PageStack::focusOnOpen(_field);
    const int lineHeight = QFontMetrics(_field->font()).lineSpacing();
    // The height is fixed, so longer text scrolls inside the field. At a line spacing of 17, 3
    // lines give 17 * 3 + 12 = 63 px; 0 or a negative count is treated as one line.
    _field->setFixedHeight(lineHeight * std::max(1, lines) + 12);
    bl->addWidget(_field);
    // Only an explicit maximum gets a visible counter.
    if (maxLength) {
        _counter = new QLabel(box);
        _counter->setObjectName(QStringLiteral("attributeCounter"));
        _counter->setAlignment(Qt::AlignRight);
        _counter->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp12));
        bl->addWidget(_counter);
    }
    // One limit applies either way: a maxLength of 20 limits to 20 and shows the counter, while
    // without it inputLimit applies and no counter is made.
    minewidgets::limitText(_field, maxLength.value_or(inputLimit), _counter);
    col->addWidget(box);
    col->addStretch(1);
    outer->addWidget(area, 1);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("attributeBar"));
    bar->setStyleSheet(QStringLiteral("#attributeBar{background:white;}"));
    auto *barRow = new QVBoxLayout(bar);
    barRow->setContentsMargins(14, 8, 14, 8);
    MyButtonStyle st = MyButton::primaryStyle();
    st.height = 45;
    _confirm = new MyButton(QStringLiteral("确定"), st, [this] { confirm(); }, bar);
    _confirm->setObjectName(QStringLiteral("attributeConfirm"));
    _confirm->setAccessibleName(QStringLiteral("确定"));
    barRow->addWidget(_confirm);
    outer->addWidget(bar);
    setFocusProxy(_field);
}

// Only a completely empty field is refused. The text is passed on as typed, with no trimming, so
// spaces and line breaks reach the caller.
void InfoAttributeEditPage::confirm() {
    const QString text = _field->toPlainText();
    if (text.isEmpty()) {
        MyToast::showInfo(_hint);
        return;
    }
    DialogHelper::close(this, text);
}
