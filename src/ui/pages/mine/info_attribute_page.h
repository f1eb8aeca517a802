#pragma once
// Edits one text of the profile (the name or the profile text) and hands it back to the opener;
// sends nothing itself. "确定" on an empty field shows the hint and keeps the window.
#include <QWidget>
#include <optional>

class QPlainTextEdit;
class QLabel;
class MyButton;

class InfoAttributeEditPage : public QWidget {
    Q_OBJECT
public:
    InfoAttributeEditPage(const QString &hint, const std::optional<QString> &initialText,
                          std::optional<int> maxLength, int lines, int inputLimit, QWidget *parent = nullptr);
    QPlainTextEdit *field() const { return _field; }
    QLabel *counter() const { return _counter; }
    MyButton *confirmButton() const { return _confirm; }

private:
    void confirm();
    QString _hint;
    QPlainTextEdit *_field;
    QLabel *_counter = nullptr;
    MyButton *_confirm;
};
