#pragma once
// The mediation record editor: a note of at most 100 characters. The dialog closes itself when the
// submit action answers true; it stays with the text otherwise.
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QLabel;

class TextEditUpdateWidget : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<bool>(QString)>;
    TextEditUpdateWidget(const std::optional<QString> &text, const QString &hint, Submit submit,
                         QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return _field; }
    QLabel *counter() const { return _counter; }
    static constexpr int kMaxLength = 100;
    void submit();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPlainTextEdit *_field;
    QLabel *_counter;
    QString _hint;
    Submit _submit;
    bool _running = false;
};

// Returns at once; the opener hears of the result only through `submit`.
void showTextEditUpdateDialog(const std::optional<QString> &text, QWidget *opener, const QString &hint,
                              TextEditUpdateWidget::Submit submit);
