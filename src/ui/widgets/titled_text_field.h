#pragma once
// The labelled input of every form: a title (red star for required fields, an optional question-mark
// that explains the field), a borderless one-line field and a thin line under it.
#include "res/theme.h"
#include "util/input_type.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QToolButton;

struct TextStyle {
    qreal fontSize = 13;
    QColor color = QColor::fromRgba(Colours::kLabelGrey);
    QFont font() const;
};

// A title, with "* " in red before it when the field is required.
class StarText : public QLabel {
    Q_OBJECT
public:
    explicit StarText(const QString &text, bool showStar = true, std::optional<TextStyle> titleStyle = std::nullopt,
                      QWidget *parent = nullptr);
    QString title() const { return _title; }
    bool showStar() const { return _showStar; }

private:
    QString _title;
    bool _showStar;
};

// An underlined text in the link colour that reacts to clicks and to Enter/Space.
class LinkText : public QWidget {
    Q_OBJECT
public:
    LinkText(const QString &text, std::function<void()> onTap, qreal fontSize = 13, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A row too narrow for the whole text may squeeze the link: the text is then cut in its middle with an
    // ellipsis (a file name keeps its suffix), whole in its tool tip and for a screen reader.
    void setElidable(bool elidable);
    bool isElided() const;
    static QColor linkColor() { return QColor::fromRgba(Colours::kTextSlate); }
    // Pages whose links follow another look (the agreement links: blue, not underlined).
    void setColor(const QColor &color);
    void setUnderlined(bool underlined);
    QColor color() const { return _color; }
    // What a screen reader's "press" does: the same as a click.
    void activate();

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _text;
    std::function<void()> _onTap;
    QColor _color = linkColor();
    bool _underlined = true;
    bool _elidable = false;
};

// The field of the form items: no frame, no inner space; read-only fields (a picker chooses their value)
// offer only copying and selecting all in their menu, editable ones copy, cut, paste and select all.
class FormLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Runs `onTap` on a click, and on Enter or Space from the keyboard; the field becomes read-only.
    void setOnTap(std::function<void()> onTap);
    QMenu *createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onTap;
};

struct VerticalTitleTextFieldOptions {
    QWidget *context = nullptr;            // with questionPrompt: shows the question-mark bubble
    QString text;                          // the field's first text
    std::optional<QString> hint;           // default "请输入" + title
    InputFormatters inputFormatters;       // applied after the rules of inputType
    std::optional<InputType> inputType;    // keyboard and rules; none behaves as text
    std::optional<int> maxLength;          // the field's own limit, with a counter under it
    std::function<void()> onTap;           // makes the field read-only; a click runs it
    std::optional<QString> questionPrompt; // the explanation behind the question mark
    bool showCalendar = false;             // a calendar button at the right that runs onTap
    bool showStar = true;
    std::optional<int> textLength;         // the limit handed to the rules of inputType
    std::optional<TextStyle> titleStyle;
};

struct HorizontalTitleTextFieldOptions {
    QString text;
    std::optional<bool> enabled;
    std::optional<QString> hint;
    std::optional<InputType> inputType;
    std::function<void()> onTap;
};

// One form item. The vertical one stacks title row, field and line; the horizontal one is a row 44 high
// with the title at the left and the field, aligned to the right, filling the rest.
class TitleTextFieldItem : public QWidget {
    Q_OBJECT
public:
    FormLineEdit *field() const { return _field; }
    StarText *title() const { return _title; }
    QWidget *titleRow() const { return _titleRow; }
    QToolButton *questionButton() const { return _question; } // null when not shown
    QToolButton *calendarButton() const { return _calendar; } // null when not shown
    QLabel *counter() const { return _counter; }                // null without maxLength
    QFrame *line() const { return _line; }                      // null for the horizontal item
    QString text() const;

    // Shows the explanation of a field next to its question mark. The default uses a tool tip; the
    // application installs its tip bubble here.
    using PromptPresenter = std::function<void(QWidget *context, QWidget *target, const QString &text)>;
    static void setPromptPresenter(PromptPresenter presenter);
    static void showPrompt(QWidget *context, QWidget *target, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TitleTextFieldItem(QWidget *parent) : QWidget(parent) {}
    friend TitleTextFieldItem *buildVerticalTitleTextFieldItem(const QString &, VerticalTitleTextFieldOptions,
                                                               QWidget *);
    friend TitleTextFieldItem *buildHorizontalTitleTextFieldItem(const QString &, std::optional<int>,
                                                                 HorizontalTitleTextFieldOptions, QWidget *);
    void onQuestion();

    FormLineEdit *_field = nullptr;
    StarText *_title = nullptr;
    QWidget *_titleRow = nullptr;
    QToolButton *_question = nullptr;
    QToolButton *_calendar = nullptr;
    QLabel *_counter = nullptr;
    QFrame *_line = nullptr;
    QWidget *_context = nullptr;
    QString _prompt;
};

TitleTextFieldItem *buildVerticalTitleTextFieldItem(const QString &title, VerticalTitleTextFieldOptions options = {},
                                                    QWidget *parent = nullptr);
TitleTextFieldItem *buildHorizontalTitleTextFieldItem(const QString &title, std::optional<int> limit = std::nullopt,
                                                      HorizontalTitleTextFieldOptions options = {},
                                                      QWidget *parent = nullptr);
