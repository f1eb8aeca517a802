#pragma once
// The label/value row of detail pages, and the row of menu and settings lists.
#include <QIcon>
#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// A text cut with an ellipsis after a number of lines (0: no limit, it wraps freely); while it is
// cut, its tool tip holds the whole text.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString &text, int maxLines, QWidget *parent = nullptr);
    QString text() const { return _text; }
    // Shows another text in place (its accessible name follows).
    void setText(const QString &text);
    bool isElided() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setAlignment(Qt::Alignment a) { _align = a; }
    // Draws in this colour whatever style sheet an enclosing container sets (a palette colour gives way
    // to an inherited "color:"). Without one the text takes the palette's, as a label does.
    void setColor(const QColor &c) {
        _color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    QStringList lines(int width, bool *elided = nullptr) const;
    void updateToolTip();
    QString _text;
    int _maxLines;
    Qt::Alignment _align = Qt::AlignLeft;
    QColor _color;
};

struct TextCellOptions {
    std::optional<QVariant> content;
    QColor contentColor = Qt::black;
    int contentTextMaxLines = 0; // 0: unlimited
    QString contentTextStyle;    // a style sheet for the value, replacing colour and size
    QWidget *contentWidget = nullptr;
    bool expand = false;         // value at the right end
    int minHeight = 44;
    QMargins padding;
    bool small = false;
    QString titleTextStyle;
};

class TextCell : public QWidget {
    Q_OBJECT
public:
    explicit TextCell(const QString &title, const TextCellOptions &options = {}, QWidget *parent = nullptr);
    QString valueText() const;
    QWidget *valueWidget() const { return _value; }

private:
    QWidget *_value;
};

struct ListCellTitleOptions {
    QWidget *leading = nullptr;
    QString title;
    QString subtitle;
    QIcon trailing;
    bool selected = false;
    int height = 56; // 0 gives 56
    int leadingGap = 0;
    std::optional<QMargins> padding; // 16 left and right
    bool showDivider = false;
    std::optional<QMargins> dividerMargin;
    QMargins margin;
    std::function<void()> onTap; // without it the row is disabled
    double borderRadius = 0;
    // The title keeps one line in a narrow row: its font shrinks down to 12 px, and only then is it cut with
    // an ellipsis (the whole title stays its name and tool tip).
    bool fitTitle = false;
};

class ListCellTitle : public QWidget {
    Q_OBJECT
public:
    explicit ListCellTitle(const ListCellTitleOptions &options, QWidget *parent = nullptr);
    int rowHeight() const { return _rowHeight; }
    bool isSelected() const { return _o.selected; }
    // Shows the row selected or not, in place (its focus and hover stay as they are).
    void setSelected(bool selected);
    // Drawn in the light grey: selected, or a live row under the pointer now.
    bool isHighlighted() const;
    // Runs the tap, as a click, Enter or an assistive press does.
    void tap();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The title's colour (selected or not) and size (fitted to its width when the title fits).
    void styleTitle();
    ListCellTitleOptions _o;
    int _rowHeight;
    bool _hover = false;
    int _titlePixelSize = 15;
};
