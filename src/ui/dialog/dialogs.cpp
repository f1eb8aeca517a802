/*
 * Puts a centred card with cancel and confirm buttons on the opener's page stack, and builds a
 * multi-line text prompt from it. The open functions return the route at once, and the prompt's
 * awaited form turns that route into an optional text. Confirming runs only the caller's callback,
 * so the card stays until that callback closes the route. The prompt's callback does so with the
 * text as the result, but only when the field is not empty.
 */
#include "ui/dialog/dialogs.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/decorated_box.h"
#include "view_model/base/my_toast.h"

// A width or height of zero or less falls back to 400 by 350. The content is reparented to the
// card, so it is deleted along with the dialog.
CenterDialog::CenterDialog(QWidget *content, std::function<void()> onConfirm, int height, int width,
                           std::function<void()> onLeftPressed, QWidget *parent)
    : ModalOverlay(parent), _w(width > 0 ? width : 400), _h(height > 0 ? height : 350) {
    _card = new DecoratedBox(getCardBoxDecoration(), this);
    _card->setObjectName(QStringLiteral("centerDialogCard"));
    auto *col = new QVBoxLayout(_card);
    // The bottom inset keeps the bar's square corners inside the card's rounded ones.
    col->setContentsMargins(0, 0, 0, 5);
    col->setSpacing(0);
    content->setParent(_card);
    col->addWidget(content, 1);
    // Without a callback the left button dismisses the dialog; a callback that is passed in
    // replaces this, so it has to close the dialog itself.
    if (!onLeftPressed)
        onLeftPressed = [this] { dismiss(); };
    _buttons = new AppBottomButtons(QStringLiteral("取消"), QStringLiteral("确认"), std::move(onLeftPressed),
                                    std::move(onConfirm), {}, {14, 6, 14, 6}, _card);
    col->addWidget(_buttons);
}

QWidget *CenterDialog::card() const { return _card; }

QRect CenterDialog::contentRect() const { return _card->geometry(); }

void CenterDialog::layoutCard() {
    // A window smaller than the card still shows all of it.
    const int w = std::min(_w, std::max(160, width() - 32));
    // In a window 280 high, a 350 card becomes min(350, max(120, 248)) = 248 and sits at y = 16.
    const int h = std::min(_h, std::max(120, height() - 32));
    _card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void CenterDialog::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_card, p);
}

void CenterDialog::resizeEvent(QResizeEvent *) { layoutCard(); }

void CenterDialog::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    // Drawn by the overlay because a child widget cannot paint outside its own rectangle, and
    // after the base class so that it lies on top of what that paints.
    paintCardShadow(_card->geometry(), 5);
}

Route *openCenterDialog(QWidget *content, QWidget *opener, std::function<void()> onConfirm,
                        const CenterDialogOptions &options) {
    PageStack *stack = AppShell::stackFor(opener);
    Q_ASSERT(stack);
    auto *dialog = new CenterDialog(content, std::move(onConfirm), options.height, options.width, options.onLeftPressed);
    dialog->setAccessibleName(options.title);
    return stack->pushOverlay(dialog);
}

namespace {
class TextInputContent : public QWidget {
public:
    TextInputContent(const QString &hint, const QString &title, const QString &content,
                     std::function<QString(const QString &)> formatter)
        : _formatter(std::move(formatter)) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(20, 20, 20, 20);
        col->setSpacing(10);
        auto *t = new QLabel(title, this);
        t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15));
        col->addWidget(t);
        field = new QPlainTextEdit(this);
        field->setObjectName(QStringLiteral("textInputField"));
        field->setPlaceholderText(hint);
        field->setPlainText(content);
        field->moveCursor(QTextCursor::End); // typing goes on from the text it starts with
        PageStack::focusOnOpen(field);
        field->setAccessibleName(title);
        // Tab moves on to the next control instead of inserting a tab character.
        field->setTabChangesFocus(true);
        field->setFrameShape(QFrame::NoFrame);
        field->setStyleSheet(
            QStringLiteral("QPlainTextEdit{background:transparent;color:" QSS_TEXT_BLACK ";font-size:13px;}"));
        col->addWidget(field, 1);
        // Connected after the initial text is set, so the formatter first runs on the first later
        // change, not on the starting content.
        if (_formatter) {
            QObject::connect(field, &QPlainTextEdit::textChanged, field, [this] {
                const QString now = field->toPlainText();
                const QString fixed = _formatter(now);
                if (fixed != now) {
                    // Without the blocker, setPlainText would emit textChanged and enter this
                    // lambda again, endlessly if the formatter kept altering its own output.
                    // Replacing the text also resets the cursor to the start, hence the move to
                    // the end.
                    QSignalBlocker b(field);
                    field->setPlainText(fixed);
                    field->moveCursor(QTextCursor::End);
                }
            });
        }
    }
    QPlainTextEdit *field;

private:
    std::function<QString(const QString &)> _formatter;
};
} // namespace

Route *openTextInputDialog(QWidget *opener, const QString &hint, const QString &title,
                           const std::optional<QString> &content,
                           std::function<QString(const QString &)> inputFormatter) {
    auto *body = new TextInputContent(hint, title, content.value_or(QString()), std::move(inputFormatter));
    // Becomes null once the body is destroyed, so a confirm that arrives later does nothing.
    QPointer<TextInputContent> guard(body);
    auto confirm = [guard] {
        if (!guard)
            return;
        const QString text = guard->field->toPlainText();
        if (text.isEmpty()) {
            MyToast::showInfo(QStringLiteral("请输入内容"));
            return;
        }
        DialogHelper::close(guard, text); // handed over as typed, not trimmed
    };
    CenterDialogOptions o;
    o.height = 300;
    o.width = 400;
    o.title = title;
    return openCenterDialog(body, opener, confirm, o);
}

QCoro::Task<std::optional<QString>> showTextInputDialog(QWidget *opener, const QString &hint, const QString &title,
                                                        const std::optional<QString> &content,
                                                        std::function<QString(const QString &)> inputFormatter) {
    // This is a plain function, not a coroutine: the dialog opens on the call itself, even before
    // the returned task is awaited.
    return awaitRoute<QString>(openTextInputDialog(opener, hint, title, content, std::move(inputFormatter)), opener);
}
