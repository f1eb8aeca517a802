#include "ui/pages/case/dialog/text_edit_update_dialog.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/divider.h"
#include "view_model/base/my_toast.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Shown at the top of the dialog, and its name for a screen reader.
const QString kTitle = QStringLiteral("调解记录");
} // namespace

TextEditUpdateWidget::TextEditUpdateWidget(const std::optional<QString> &text, const QString &hint, Submit submit,
                                           QWidget *parent)
    : QWidget(parent), _hint(hint), _submit(std::move(submit)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 14, 0, 0);
    col->setSpacing(0);
    auto *title = new QLabel(kTitle, this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15));
    col->addWidget(title);
    col->addSpacing(14);
    col->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, this));
    _field = new QPlainTextEdit(this);
    _field->setPlaceholderText(hint);
    _field->setAccessibleName(hint);
    _field->setFrameShape(QFrame::NoFrame);
    _field->setTabChangesFocus(true);
    _field->setStyleSheet(
        QStringLiteral("QPlainTextEdit{font-size:13px;color:" QSS_TEXT_BLACK ";padding:14px;background:white;}"));
    _field->setPlainText(text.value_or(QString()).left(kMaxLength));
    _field->moveCursor(QTextCursor::End);
    PageStack::focusOnOpen(_field);
    _field->installEventFilter(this);
    col->addWidget(_field, 1);
    _counter = new QLabel(this);
    _counter->setAlignment(Qt::AlignRight);
    _counter->setContentsMargins(14, 0, 14, 4);
    _counter->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp12));
    col->addWidget(_counter);
    const auto count = [this] {
        QString t = _field->toPlainText();
        if (t.size() > kMaxLength) {
            // No 101st character: what went past the limit is taken back.
            const QSignalBlocker b(_field);
            const int caret = std::min(int(_field->textCursor().position()), kMaxLength);
            _field->setPlainText(t.left(kMaxLength));
            QTextCursor c = _field->textCursor();
            c.setPosition(caret);
            _field->setTextCursor(c);
            t = _field->toPlainText();
        }
        _counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kMaxLength));
    };
    connect(_field, &QPlainTextEdit::textChanged, this, count);
    count();
}

bool TextEditUpdateWidget::eventFilter(QObject *o, QEvent *e) {
    // The field's done action submits; Shift+Enter breaks the line.
    if (o == _field && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TextEditUpdateWidget::submit() {
    const QString text = _field->toPlainText();
    if (text.isEmpty()) {
        MyToast::showInfo(_hint);
        return;
    }
    if (_running || !_submit)
        return;
    _running = true;
    QPointer<TextEditUpdateWidget> self(this);
    (void)[](QPointer<TextEditUpdateWidget> self, Submit submit, QString text) -> QCoro::Task<void> {
        bool ok = false;
        try {
            ok = co_await submit(text);
        } catch (...) {
            ok = false; // the action reports its own errors
        }
        if (!self)
            co_return;
        self->_running = false;
        if (ok)
            DialogHelper::close(self);
    }(self, _submit, text);
}

void showTextEditUpdateDialog(const std::optional<QString> &text, QWidget *opener, const QString &hint,
                              TextEditUpdateWidget::Submit submit) {
    auto *content = new TextEditUpdateWidget(text, hint, std::move(submit));
    QPointer<TextEditUpdateWidget> c(content);
    CenterDialogOptions o;
    o.width = 360;
    o.title = kTitle;
    o.height = 280;
    openCenterDialog(content, opener, [c] {
        if (c)
            c->submit();
    }, o);
}
