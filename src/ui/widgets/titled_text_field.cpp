/*
 * Builds form fields, each a title with a line edit either below it or to its right, along with
 * the starred titles and text links that forms use. The two build functions create a
 * TitleTextFieldItem and fill in its members directly, in a fixed order: the text goes in before
 * the formatters and the length limit. A FormLineEdit with a tap callback turns into a read-only
 * button for mouse and keyboard. A tap on the question mark or its title row leads through
 * onQuestion() to showPrompt(), which uses the presenter shared by all items or else a tip bubble.
 */
#include "ui/widgets/titled_text_field.h"

#include "ui/widgets/focus_frame.h"

#include "ui/widgets/top_tip_pop_window.h"

#include "res/theme.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/input_formatter_validator.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Colours of the forms (until the shared theme offers them).
const QColor kBlack = QColor::fromRgba(Colours::kTextDark);
const QColor kHint = QColor::fromRgba(Colours::kTextFieldHint);
const QColor kGrey = QColor::fromRgba(Colours::kTextHint);
const QColor kLine = QColor::fromRgba(Colours::kDivider);
const QColor kStar = QColor::fromRgba(Colours::kRequired);

// Pixel sizes are whole numbers above zero in Qt, so a fractional size is rounded: 13.5 becomes
// 14.
QFont pixelFont(qreal size) {
    QFont f;
    f.setPixelSize(qRound(size));
    return f;
}

// Paints at double resolution while draw() works in logical units: for size 16 the pixmap has 32
// by 32 pixels, and draw() is given 16. The inner function holds draw by reference, so it must
// have run before this function returns.
QIcon paintedIcon(const QString &name, int size, const std::function<void(QPainter &, qreal)> &draw) {
    return IconStore::painted(name, [&] {
        QPixmap pm(size * 2, size * 2);
        pm.setDevicePixelRatio(2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        // The painter has to let go of the pixmap before the pixmap is returned.
        p.end();
        return pm;
    });
}

QIcon questionIcon() {
    return paintedIcon(QStringLiteral("question"), 16, [](QPainter &p, qreal s) {
        p.setPen(QPen(kGrey, 1.2));
        // The circle runs from 1 to 15 and its 1.2 px line reaches 0.6 px further out, to 0.4 and
        // 15.6, so nothing is clipped at the edge of the 16 px icon.
        p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
        QFont f = pixelFont(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon calendarIcon() {
    return paintedIcon(QStringLiteral("calendar"), 22, [](QPainter &p, qreal s) {
        p.setPen(QPen(kGrey, 1.5));
        // With s = 22 the body spans 3 to 19 across and 5 to 19 down. The dots below start at x =
        // 6.5, 10 and 13.5 and are 2 wide, which leaves 3.5 on both sides.
        const QRectF body(3, 5, s - 6, s - 8);
        p.drawRoundedRect(body, 2, 2);
        p.drawLine(QPointF(body.left(), body.top() + 4.5), QPointF(body.right(), body.top() + 4.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(s - 8, 3), QPointF(s - 8, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(6.5 + c * 3.5, 12.5 + r * 3.5, 2, 2));
    });
}

void styleField(FormLineEdit *field, Qt::Alignment alignment) {
    field->setFrame(false);
    // The line edit keeps 2 px of its own beside the text; take them back so the text lines up with
    // the title above or the edge of the row.
    field->setTextMargins(alignment & Qt::AlignRight ? 0 : -2, 0, alignment & Qt::AlignRight ? -2 : 0, 0);
    field->setContentsMargins(0, 0, 0, 0);
    field->setFont(pixelFont(13));
    field->setAlignment(alignment | Qt::AlignVCenter);
    // Starts from the field's own palette so that roles not named here keep their values. The
    // transparent base lets the form's background show through, and disabled text turns grey.
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, kBlack);
    pal.setColor(QPalette::Disabled, QPalette::Text, kGrey);
    pal.setColor(QPalette::PlaceholderText, kHint);
    pal.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(pal);
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
}

// The static is made at the first call, so it is ready however early a presenter is set. It is
// returned by reference because setPromptPresenter() assigns to it; until then it is empty.
TitleTextFieldItem::PromptPresenter &promptPresenter() {
    static TitleTextFieldItem::PromptPresenter presenter;
    return presenter;
}
} // namespace

QFont TextStyle::font() const { return pixelFont(fontSize); }

// ---- StarText

StarText::StarText(const QString &text, bool showStar, std::optional<TextStyle> titleStyle, QWidget *parent)
    : QLabel(parent), _title(text), _showStar(showStar) {
    const TextStyle style = titleStyle.value_or(TextStyle{});
    setFont(style.font());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, style.color);
    setPalette(pal);
    if (showStar) {
        // Two colours in one label need rich text, so the title is escaped: "A<B" shows as typed
        // and is not read as a tag. The three values are filled in by one arg() call, which leaves
        // a "%1" inside the title alone.
        setTextFormat(Qt::RichText);
        setText(QStringLiteral("<span style=\"color:%1\">* </span><span style=\"color:%2\">%3</span>")
                    .arg(kStar.name(), style.color.name(QColor::HexArgb), text.toHtmlEscaped()));
        // The star is only a visual sign. The description says "required" in words, and the
        // accessible name below stays the bare title.
        setAccessibleDescription(QStringLiteral("必填"));
    } else {
        // Left to itself, a QLabel guesses the format and could take a title that looks like
        // markup for rich text.
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    setAccessibleName(text);
}

// ---- LinkText

namespace {
// A screen reader meets a LinkText as a link named by its text, which it can press.
class LinkTextAccessible : public QAccessibleWidget {
public:
    explicit LinkTextAccessible(LinkText *w) : QAccessibleWidget(w, QAccessible::Link, w->text()) {}
    // Replaces the base class's list, so pressing is the one action offered; doAction() ignores
    // other names, and a press on a disabled link.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() && widget()->isEnabled())
            static_cast<LinkText *>(widget())->activate();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
};

QAccessibleInterface *linkTextAccessibleFactory(const QString &className, QObject *o) {
    // Null for other classes lets Qt go on to the next factory.
    if (className == QLatin1String("LinkText"))
        if (auto *w = qobject_cast<LinkText *>(o))
            return new LinkTextAccessible(w);
    return nullptr;
}
} // namespace

LinkText::LinkText(const QString &text, std::function<void()> onTap, qreal fontSize, QWidget *parent)
    : QWidget(parent), _text(text), _onTap(std::move(onTap)) {
    // A static initialiser runs once, with the first link. It stands before setAccessibleName(),
    // which can make Qt build the accessible interface and would then miss the factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkTextAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFont(pixelFont(fontSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkText::sizeHint() const {
    const QFontMetrics fm(font());
    // The extra 2 px are the margins that paintEvent() takes off again: 1 px left and right of the
    // text, and 2 px below it for the underline. Text of 40 by 17 gives a link of 42 by 19.
    return {fm.horizontalAdvance(_text) + 2, fm.height() + 2};
}

QSize LinkText::minimumSizeHint() const {
    if (!_elidable)
        return sizeHint();
    const QFontMetrics fm(font());
    // An elidable link may shrink to the width of two ellipsis characters plus the margin. The
    // minimum with the full width keeps a very short text from demanding more room than it fills.
    return {std::min(fm.horizontalAdvance(QStringLiteral("……")) + 2, sizeHint().width()), sizeHint().height()};
}

void LinkText::setElidable(bool elidable) {
    _elidable = elidable;
    // A fixed width would hold the link at its sizeHint(); Preferred lets a layout narrow it down
    // to minimumSizeHint().
    setSizePolicy(elidable ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

bool LinkText::isElided() const {
    // Takes off the same 2 px as paintEvent() does: text of 40 px fits in a width of 42 and is cut
    // at 41.
    return width() - 2 < QFontMetrics(font()).horizontalAdvance(_text);
}

void LinkText::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_elidable)
        setToolTip(isElided() ? _text : QString());
}

void LinkText::setColor(const QColor &color) {
    _color = color;
    update();
}

void LinkText::setUnderlined(bool underlined) {
    _underlined = underlined;
    update();
}

void LinkText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(_color);
    p.setFont(font());
    const QRect textRect = rect().adjusted(1, 0, -1, -2);
    // Cutting in the middle keeps both the start and the end of the text readable. A link that is
    // not elidable is drawn whole.
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               _elidable ? p.fontMetrics().elidedText(_text, Qt::ElideMiddle, textRect.width()) : _text);
    if (_underlined)
        p.fillRect(QRect(0, height() - 1, width(), 1), _color);
    if (focusframe::shows(this)) {
        QPen pen(_color, 1, Qt::DotLine);
        p.setPen(pen);
        // drawRect() with a 1 px pen paints one pixel beyond the rectangle on the right and at the
        // bottom. These amounts keep the right side inside the widget and the lower side just
        // above the underline.
        p.drawRect(rect().adjusted(0, 0, -1, -2));
    }
}

void LinkText::mouseReleaseEvent(QMouseEvent *event) {
    // A click counts when the left button is released over the link, so dragging off it first
    // calls the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    else
        QWidget::mouseReleaseEvent(event);
}

void LinkText::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        activate();
    else
        QWidget::keyPressEvent(event);
}

// Mouse, keyboard and assistive presses meet here. The callback runs first and the signal second,
// so the callback must not delete this link directly; deleteLater() leaves it alive for the
// signal.
void LinkText::activate() {
    if (_onTap)
        _onTap();
    emit tapped();
}

// ---- FormLineEdit

void FormLineEdit::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    // A field with a callback cannot be typed into but still shows, selects and copies its text.
    // Passing an empty function makes it editable again and brings back the text cursor.
    setReadOnly(bool(_onTap));
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// Makes a new menu at each call, so the enabled states match the selection, text and clipboard of
// that moment. The menu is a child of the field until someone deletes it sooner, as
// contextMenuEvent() arranges.
QMenu *FormLineEdit::createContextMenu() {
    // Our own menu in the interface's language: read-only fields copy and select all, editable ones
    // also cut and paste.
    auto *menu = new QMenu(this);
    auto add = [&](const char *name, const QString &text, QKeySequence::StandardKey key, bool enabled,
                   std::function<void()> slot) {
        // Text after a tab is shown in the menu's shortcut column. It is only a label: the action
        // gets no shortcut of its own, so the line edit goes on handling the keys itself.
        QAction *action = menu->addAction(text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText));
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, std::move(slot));
    };
    // In a field that hides its input, as for passwords, cut and copy stay disabled even with a
    // selection.
    const bool selected = hasSelectedText() && echoMode() == QLineEdit::Normal;
    if (!isReadOnly())
        add("edit-cut", QStringLiteral("剪切"), QKeySequence::Cut, selected, [this] { cut(); });
    add("edit-copy", QStringLiteral("复制"), QKeySequence::Copy, selected, [this] { copy(); });
    if (!isReadOnly()) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        add("edit-paste", QStringLiteral("粘贴"), QKeySequence::Paste,
            clipboard && !clipboard->text().isEmpty(), [this] { paste(); });
    }
    menu->addSeparator();
    add("select-all", QStringLiteral("全选"), QKeySequence::SelectAll, !text().isEmpty(), [this] { selectAll(); });
    return menu;
}

void FormLineEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createContextMenu();
    // popup() returns at once while the menu is still open, so the menu cannot be deleted here; it
    // deletes itself on closing. Otherwise each right click would leave one more menu behind until
    // the field goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FormLineEdit::mouseReleaseEvent(QMouseEvent *event) {
    // QLineEdit finishes its own handling of the click before the callback runs.
    QLineEdit::mouseReleaseEvent(event);
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onTap();
}

void FormLineEdit::keyPressEvent(QKeyEvent *event) {
    if (_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onTap();
        // In a tap field these keys stand for a click and do not reach QLineEdit, so Enter gives
        // no returnPressed() there. Other keys pass on, and copying by keyboard still works.
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- TitleTextFieldItem

QString TitleTextFieldItem::text() const { return _field->text(); }

// One presenter serves all items in the program, and a later call replaces it. An empty one brings
// back the tip bubble.
void TitleTextFieldItem::setPromptPresenter(PromptPresenter presenter) { promptPresenter() = std::move(presenter); }

void TitleTextFieldItem::showPrompt(QWidget *context, QWidget *target, const QString &text) {
    if (promptPresenter()) {
        promptPresenter()(context, target, text);
        return;
    }
    // The tip bubble over the window, pointing at the question mark; made anew for each tap.
    TopTipPopWindow::showFor(target, text);
}

void TitleTextFieldItem::onQuestion() { showPrompt(_context, _question, _prompt); }

bool TitleTextFieldItem::eventFilter(QObject *watched, QEvent *event) {
    // The whole title row answers clicks when it carries the question mark.
    if (watched == _titleRow && _question && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && _titleRow->rect().contains(me->position().toPoint())) {
            onQuestion();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
QString hintFor(const QString &title, const std::optional<QString> &hint) {
    // Without a hint, the placeholder is "please enter" followed by the title: 姓名 gives 请输入姓名. A
    // hint that is set but empty counts as given and leaves the placeholder blank.
    return hint.value_or(QStringLiteral("请输入") + title);
}
} // namespace

// Stacks the title row, the field, an optional counter and a 1 px line from top to bottom. The
// parts are children of the item and go with it; the item itself belongs to the parent, or to the
// caller if there is none.
TitleTextFieldItem *buildVerticalTitleTextFieldItem(const QString &title, VerticalTitleTextFieldOptions options,
                                                    QWidget *parent) {
    auto *item = new TitleTextFieldItem(parent);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title row: at least 30 high, its content at the bottom.
    item->_titleRow = new QWidget(item);
    item->_titleRow->setMinimumHeight(30);
    auto *titleLayout = new QHBoxLayout(item->_titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 2);
    titleLayout->setSpacing(2);
    item->_title = new StarText(title, options.showStar, options.titleStyle, item->_titleRow);
    titleLayout->addWidget(item->_title, 0, Qt::AlignBottom);
    // The question mark needs both a context and a prompt; with one of them missing, the row is a
    // plain title without a click filter.
    if (options.context && options.questionPrompt) {
        item->_context = options.context;
        item->_prompt = *options.questionPrompt;
        item->_question = new QToolButton(item->_titleRow);
        item->_question->setIcon(questionIcon());
        item->_question->setIconSize(QSize(16, 16));
        item->_question->setAutoRaise(true);
        item->_question->setCursor(Qt::PointingHandCursor);
        item->_question->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
        item->_question->setAccessibleName(title + QStringLiteral("说明"));
        item->_question->setAccessibleDescription(*options.questionPrompt);
        item->_question->setToolTip(QString());
        // The button's signal also covers presses by keyboard and assistive technology, which the
        // mouse filter on the row would not see.
        QObject::connect(item->_question, &QToolButton::clicked, item, [item] { item->onQuestion(); });
        titleLayout->addWidget(item->_question, 0, Qt::AlignBottom);
        item->_titleRow->setCursor(Qt::PointingHandCursor);
        item->_titleRow->installEventFilter(item);
    }
    titleLayout->addStretch(1);
    column->addWidget(item->_titleRow);

    // The field, alone or with the calendar button.
    item->_field = new FormLineEdit(item);
    styleField(item->_field, Qt::AlignLeft);
    item->_field->setMinimumHeight(32);
    item->_field->setPlaceholderText(hintFor(title, options.hint));
    item->_field->setAccessibleName(title);
    item->_field->setInputMethodHints(getTextInputType(options.inputType));
    item->_field->setText(options.text);
    // The formatters that belong to the input type come first, and the caller's are appended after
    // them.
    InputFormatters rules = getTextInputFormatters(options.inputType, options.textLength);
    rules.insert(rules.end(), options.inputFormatters.begin(), options.inputFormatters.end());
    setInputFormatters(item->_field, rules);
    // A missing, zero or negative limit sets none here, and the same test further down then leaves
    // out the counter. Qt cuts text that is already too long: with a limit of 5, a starting text
    // of 8 characters keeps its first 5.
    if (options.maxLength && *options.maxLength > 0)
        item->_field->setMaxLength(*options.maxLength);
    if (options.onTap)
        item->_field->setOnTap(options.onTap);

    if (options.showCalendar) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(item->_field, 1);
        item->_calendar = new QToolButton(item);
        item->_calendar->setIcon(calendarIcon());
        item->_calendar->setIconSize(QSize(22, 22));
        item->_calendar->setAutoRaise(true);
        item->_calendar->setCursor(Qt::PointingHandCursor);
        item->_calendar->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
        item->_calendar->setAccessibleName(QStringLiteral("选择") + title);
        // The calendar button runs the same callback as a tap on the field.
        if (options.onTap)
            QObject::connect(item->_calendar, &QToolButton::clicked, item, options.onTap);
        row->addWidget(item->_calendar);
        column->addLayout(row);
    } else {
        column->addWidget(item->_field);
    }

    if (options.maxLength && *options.maxLength > 0) {
        item->_counter = new QLabel(item);
        item->_counter->setFont(pixelFont(11));
        item->_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette pal = item->_counter->palette();
        pal.setColor(QPalette::WindowText, kGrey);
        item->_counter->setPalette(pal);
        const int max = *options.maxLength;
        // Called once by hand for the starting text, already cut to the limit, then at each
        // change: 3 characters of 20 give "3/20". Both numbers count UTF-16 units, as
        // setMaxLength() does, so an emoji may count as 2.
        auto update = [item, max] {
            item->_counter->setText(QStringLiteral("%1/%2").arg(item->_field->text().size()).arg(max));
        };
        update();
        // textChanged also fires when code sets the text, where textEdited would not, so the
        // counter stays right in both cases. With the item as context, the connection ends when
        // the item is destroyed.
        QObject::connect(item->_field, &QLineEdit::textChanged, item, update);
        column->addWidget(item->_counter);
    }

    item->_line = new QFrame(item);
    item->_line->setFixedHeight(1);
    // The line is nothing but its background: a QFrame without a frame style paints nothing
    // itself, and the Window colour set below fills it.
    item->_line->setAutoFillBackground(true);
    QPalette pal = item->_line->palette();
    pal.setColor(QPalette::Window, kLine);
    item->_line->setPalette(pal);
    column->addWidget(item->_line);
    return item;
}

// Puts a starred title on the left and a right-aligned field on the rest of a 44 px row. Unlike
// the vertical form it adds no counter, bottom line, calendar button or question mark.
TitleTextFieldItem *buildHorizontalTitleTextFieldItem(const QString &title, std::optional<int> limit,
                                                      HorizontalTitleTextFieldOptions options, QWidget *parent) {
    auto *item = new TitleTextFieldItem(parent);
    item->setFixedHeight(44);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The item is its own title row here. No event filter is installed on it, so a click on the
    // title does nothing.
    item->_titleRow = item;
    item->_title = new StarText(title, true, TextStyle{13, QColor::fromRgba(Colours::kLabelGrey)}, item);
    row->addWidget(item->_title, 0, Qt::AlignVCenter);
    item->_field = new FormLineEdit(item);
    styleField(item->_field, Qt::AlignRight);
    // Has to come after styleField(), which sets a placeholder colour of its own that this one
    // replaces.
    QPalette pal = item->_field->palette();
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(Colours::kLabelGrey));
    item->_field->setPalette(pal);
    item->_field->setPlaceholderText(hintFor(title, options.hint));
    item->_field->setAccessibleName(title);
    item->_field->setInputMethodHints(getTextInputType(options.inputType));
    item->_field->setText(options.text);
    // The limit is passed to the formatters alone; setMaxLength() is not called in this form.
    setInputFormatters(item->_field, getTextInputFormatters(options.inputType, limit));
    // When the option is not set, the field keeps Qt's default state. A disabled field shows its
    // text in the grey that styleField() put in the palette.
    if (options.enabled)
        item->_field->setEnabled(*options.enabled);
    if (options.onTap)
        item->_field->setOnTap(options.onTap);
    row->addWidget(item->_field, 1, Qt::AlignVCenter);
    return item;
}
