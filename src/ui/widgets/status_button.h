#pragma once
// The coloured status label of the case pages: the text on a pale rounded field of its meaning.
#include <QColor>
#include <QWidget>
#include <optional>

enum class StatusButtonType { warning, success, fail, cancel };

struct StatusButtonColours {
    QColor text;
    QColor background;
};
// The colours of a type; none gives teal.
StatusButtonColours statusButtonColours(std::optional<StatusButtonType> type);

class StatusButton : public QWidget {
    Q_OBJECT
public:
    StatusButton(const std::optional<QString> &text, std::optional<StatusButtonType> type, double minWidth,
                 std::optional<double> maxHeight = std::nullopt, std::optional<double> fontSize = std::nullopt,
                 QWidget *parent = nullptr);
    QString text() const { return _text; }
    std::optional<StatusButtonType> type() const { return _type; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    std::optional<StatusButtonType> _type;
    double _minWidth;
    double _maxHeight;
    double _fontSize;
};
