#pragma once
// A row of boxes that fill with a dot for every character of a verification code typed into a hidden
// field.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include "res/theme.h"

class QLineEdit;

enum class SmsInputTextFieldType { BOXES };

struct SmsBoxStyle {
    int width = 40;
    int height = 50;
    int radius = 5;
    int borderWidth = 1;
    QColor borderColor = QColor::fromRgba(Colours::kDisabledFill);
    QColor fillColor = Qt::transparent;
    QColor focusColor = QColor::fromRgba(Colours::kTheme); // the border of the box that takes the next character
    int spacing = 10;
    QString mask = QStringLiteral("●");
};

class SmsInputTextField : public QWidget {
    Q_OBJECT
public:
    explicit SmsInputTextField(int length = 6, SmsInputTextFieldType type = SmsInputTextFieldType::BOXES,
                               QWidget *parent = nullptr);

    int length() const { return _length; }
    SmsInputTextFieldType type() const { return _type; }
    // The hidden field that holds the code; it takes the focus for the boxes.
    QLineEdit *controller() const { return _input; }
    QString text() const;
    void setText(const QString &text);
    void clear();
    // Told the code after every change.
    void setOnChanged(std::function<void(const QString &)> onChanged) { _onChanged = std::move(onChanged); }
    void setBoxStyle(const SmsBoxStyle &style);
    void setTextStyle(const QFont &font, const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void changed(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextChanged(const QString &text);

    int _length;
    SmsInputTextFieldType _type;
    QLineEdit *_input;
    QStringList _characters;
    SmsBoxStyle _style;
    QFont _dotFont;
    QColor _dotColor = QColor::fromRgba(Colours::kTextDark);
    std::function<void(const QString &)> _onChanged;
};
