/*
 * Breaks text into lines up to a limit, and builds two kinds of row from labels and layouts: a
 * title beside a value, and a list row that can be tapped. ElidedText::lines() does the line
 * breaking for painting, for the height and for the test whether text is cut, so the three agree.
 * A ListCellTitle keeps its options in _o: mouse, keys and assistive presses end in _o.onTap,
 * while selection, hover and focus are looked at afresh in each paint. Its labels are looked up
 * later by object name, so the names set in the constructor must stay in step with those lookups.
 */
#include "ui/widgets/text_cell.h"

#include "ui/widgets/focus_frame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fit_text_label.h"
#include "util/string_utils.h"

namespace {
// A row with a tap is a button to assistive technology, named by its title (and subtitle), that
// tells whether it is the selected one; pressing it runs the tap, as a click or Enter does.
class ListCellTitleAccessible : public QAccessibleWidget {
public:
    explicit ListCellTitleAccessible(ListCellTitle *w) : QAccessibleWidget(w, QAccessible::Button) {}
    ListCellTitle *cell() const { return static_cast<ListCellTitle *>(widget()); }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = cell()->isSelected();
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The constructor disables a row that has no onTap, so such a row offers no press.
        // doAction() tests the same condition again, because a client may ask for an action
        // without reading this list first.
        if (cell()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && cell()->isEnabled())
            cell()->tap();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *listCellTitleFactory(const QString &className, QObject *o) {
    // Qt asks each installed factory in turn, so null here means "not mine" and lets another one
    // answer. The widget test has to come before the static_cast, which checks nothing itself.
    if (className == QLatin1String("ListCellTitle") && o && o->isWidgetType())
        return new ListCellTitleAccessible(static_cast<ListCellTitle *>(o));
    return nullptr;
}
} // namespace

ElidedText::ElidedText(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), _text(text), _maxLines(maxLines) {
    // The name and the tool tip take the text without its break hints, while _text keeps them for
    // the line breaking in lines().
    setAccessibleName(StringUtils::withoutBreakHints(text));
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height depends on the width that a layout grants: the policy announces this, and
    // heightForWidth() gives the answer.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void ElidedText::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(StringUtils::withoutBreakHints(text));
    // The layout may need another size for the new text. The tool tip is worked out here as well,
    // because no resize event follows when the size stays the same.
    updateGeometry();
    updateToolTip();
    update();
}

void ElidedText::resizeEvent(QResizeEvent *) { updateToolTip(); }

void ElidedText::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // Another font breaks the lines elsewhere although the width is unchanged, so no resize event
    // would bring the tool tip up to date.
    if (e->type() == QEvent::FontChange)
        updateToolTip();
}

void ElidedText::updateToolTip() { setToolTip(isElided() ? StringUtils::withoutBreakHints(_text) : QString()); }

QStringList ElidedText::lines(int width, bool *elided) const {
    QStringList out;
    if (elided)
        *elided = false;
    // A widget that has no width yet cannot wrap; its text counts as one line that is not cut. The
    // flag was cleared above, so it is defined on this path too.
    if (width <= 0)
        return {_text};
    const QFontMetrics fm(font());
    for (const QString &para : _text.split(QLatin1Char('\n'))) {
        QTextLayout layout(para, font());
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // textStart() and textLength() are positions within this paragraph, not within _text.
            out << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (para.isEmpty())
            out << QString();
    }
    if (_maxLines > 0 && out.size() > _maxLines) {
        QString rest = out.mid(_maxLines - 1).join(QString());
        out = out.mid(0, _maxLines - 1);
        out << fm.elidedText(rest, Qt::ElideRight, width);
        if (elided)
            *elided = true;
    }
    return out;
}

bool ElidedText::isElided() const {
    bool e = false;
    lines(width(), &e);
    return e;
}

int ElidedText::heightForWidth(int w) const { return std::max<int>(1, lines(w).size()) * QFontMetrics(font()).height(); }

QSize ElidedText::sizeHint() const {
    // Asks for the text's width on one line, up to 400 px. Text 950 px wide gives a hint of 400
    // px, with the height of the lines it wraps into at that width.
    const int w = QFontMetrics(font()).horizontalAdvance(_text) + 2;
    return {std::min(w, 400), heightForWidth(std::min(w, 400))};
}

// A layout may squeeze the text down to 20 px by one line; without this small minimum a long value
// would hold its row wide.
QSize ElidedText::minimumSizeHint() const { return {20, QFontMetrics(font()).height()}; }

void ElidedText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (_color.isValid())
        p.setPen(_color);
    const int lh = QFontMetrics(font()).height();
    const QStringList ls = lines(width());
    // Centres the block of lines: two lines of 16 px in a height of 44 start at y = 6. When the
    // lines are taller than the widget, they start at 0, so the first one stays visible and the
    // overflow is at the bottom.
    int y = std::max(0, (height() - int(ls.size()) * lh) / 2);
    for (const QString &l : ls) {
        p.drawText(QRect(0, y, width(), lh), int(_align | Qt::AlignVCenter), l);
        y += lh;
    }
}

TextCell::TextCell(const QString &title, const TextCellOptions &o, QWidget *parent) : QWidget(parent) {
    setMinimumHeight(o.minHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(o.padding);
    row->setSpacing(0);
    const int size = o.small ? 12 : 13;
    auto *t = new QLabel(title, this);
    t->setObjectName(QStringLiteral("textCellTitle"));
    t->setStyleSheet(o.titleTextStyle.isEmpty() ? QStringLiteral("color:" QSS_LABEL_GREY ";font-size:%1px;").arg(size)
                                                : o.titleTextStyle);
    row->addWidget(t, 0, Qt::AlignVCenter);
    // A widget given by the caller takes the place of the text, and the content, colour and
    // alignment options are then not used. Adding it to the layout makes it a child of this cell,
    // which deletes it with itself.
    if (o.contentWidget) {
        _value = o.contentWidget;
    } else {
        auto *v = new ElidedText(o.content ? o.content->toString() : QString(), o.contentTextMaxLines, this);
        v->setObjectName(QStringLiteral("textCellValue"));
        QFont f = v->font();
        f.setPixelSize(size);
        v->setFont(f);
        // Either the colour or the style sheet is applied, not both: a colour given to setColor()
        // is painted over whatever the style sheet says.
        if (o.contentTextStyle.isEmpty())
            v->setColor(o.contentColor);
        else
            v->setStyleSheet(o.contentTextStyle);
        if (o.expand)
            v->setAlignment(Qt::AlignRight);
        _value = v;
    }
    if (o.expand)
        row->addSpacing(8);
    row->addWidget(_value, 1, Qt::AlignVCenter);
}

QString TextCell::valueText() const {
    // A value widget that is not an ElidedText has no text to report, so the result is empty.
    if (auto *e = qobject_cast<ElidedText *>(_value))
        return e->text();
    return {};
}

ListCellTitle::ListCellTitle(const ListCellTitleOptions &o, QWidget *parent) : QWidget(parent), _o(o) {
    // Before anything here can make Qt build this widget's accessible interface.
    static const bool installed = [] {
        QAccessible::installFactory(listCellTitleFactory);
        return true;
    }();
    (void)installed;
    // Zero and negative heights fall back to 56. paintEvent() uses the stored number as well, so
    // the background follows the row and leaves out the divider below it.
    _rowHeight = o.height > 0 ? o.height : 56;
    const QMargins pad = o.padding.value_or(QMargins(16, 0, 16, 0));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(o.margin);
    outer->setSpacing(0);
    auto *rowW = new QWidget(this);
    rowW->setFixedHeight(_rowHeight);
    // The labels and the leading widget inside get no mouse events either; clicks and hover arrive
    // at the ListCellTitle itself.
    rowW->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(rowW);
    row->setContentsMargins(pad);
    row->setSpacing(0);
    auto *left = new QHBoxLayout;
    left->setSpacing(0);
    if (o.leading) {
        left->addSpacing(5);
        left->addWidget(o.leading);
        left->addSpacing(5 + o.leadingGap);
    }
    auto *title = new QLabel(o.title, rowW);
    title->setObjectName(QStringLiteral("listCellTitle"));
    if (o.fitTitle) {
        // Without these two settings the label would insist on the width of its text, and the row
        // could not become narrower than the title. Each resize then reaches eventFilter(), which
        // fits the font and the text to the width.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setMinimumWidth(1);
        title->setToolTip(o.title);
        title->installEventFilter(this);
    }
    left->addWidget(title, 1);
    const bool hasRight = !o.subtitle.isEmpty() || !o.trailing.isNull();
    // Title and right side share the width 3 to 2: with 360 px to share they get 216 and 144, as
    // long as neither needs more. A title alone takes everything.
    row->addLayout(left, hasRight ? 3 : 1);
    if (hasRight) {
        row->addSpacing(8);
        auto *right = new QHBoxLayout;
        right->setSpacing(4);
        right->addStretch(1);
        if (!o.subtitle.isEmpty()) {
            auto *sub = new QLabel(o.subtitle, rowW);
            sub->setObjectName(QStringLiteral("listCellSubtitle"));
            right->addWidget(sub);
        }
        if (!o.trailing.isNull()) {
            auto *icon = new QLabel(rowW);
            icon->setPixmap(o.trailing.pixmap(16, 16));
            right->addWidget(icon);
        }
        row->addLayout(right, 2);
    }
    outer->addWidget(rowW);
    if (o.showDivider)
        outer->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, o.dividerMargin.value_or(QMargins(pad.left(), 0, 0, 0)), this));
    // Has to follow the creation of the labels, since it finds them by name to give them their
    // first colours and sizes.
    setSelected(o.selected);
    setAccessibleName(o.subtitle.isEmpty() ? o.title : o.title + QLatin1Char(' ') + o.subtitle);
    // Disabling a row without a tap also keeps mouse and key events from it, and drops the press
    // from its accessible actions.
    setEnabled(static_cast<bool>(o.onTap));
    setFocusPolicy(o.onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(o.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

void ListCellTitle::setSelected(bool selected) {
    _o.selected = selected;
    styleTitle();
    if (auto *sub = findChild<QLabel *>(QStringLiteral("listCellSubtitle")))
        sub->setStyleSheet(QStringLiteral("color:%1;font-size:14px;")
                               .arg(selected ? QStringLiteral(QSS_THEME) : QStringLiteral(QSS_BARRIER)));
    update();
}

void ListCellTitle::styleTitle() {
    auto *title = findChild<QLabel *>(QStringLiteral("listCellTitle"));
    if (!title)
        return;
    // A new style sheet replaces the old one whole, so the size is written again with every change
    // of colour, and the colour with every change of size.
    title->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;")
                             .arg(_o.selected ? QStringLiteral(QSS_THEME) : QStringLiteral(QSS_TEXT_BLACK))
                             .arg(_titlePixelSize));
}

bool ListCellTitle::eventFilter(QObject *o, QEvent *e) {
    auto *title = qobject_cast<QLabel *>(o);
    if (e->type() == QEvent::Resize && title && title->objectName() == QLatin1String("listCellTitle")) {
        // The size the bank card's number takes too: from 15 px down to 12, then cut.
        constexpr int kLargest = 15, kSmallest = 12;
        const int width = title->width();
        // Measures _o.title, the full title, and not the label's present text, which may already
        // be cut. That way a row that grows wider gets its missing letters and its larger font
        // back.
        const int size = fittingPixelSize(title->font(), _o.title, width, kLargest, kSmallest);
        QFont f = title->font();
        f.setPixelSize(size);
        const QString shown = QFontMetrics(f).horizontalAdvance(_o.title) <= width
                                  ? _o.title
                                  : QFontMetrics(f).elidedText(_o.title, Qt::ElideRight, width);
        if (title->text() != shown)
            title->setText(shown);
        // The row takes the pointer (its content is transparent to the mouse): a cut title's whole text is the
        // row's tool tip.
        setToolTip(shown == _o.title ? QString() : _o.title);
        // Setting a style sheet makes Qt style the label anew, so this is skipped while the fitted
        // size stays the same during a resize.
        if (size != _titlePixelSize) {
            _titlePixelSize = size;
            styleTitle();
        }
    }
    return QWidget::eventFilter(o, e);
}

bool ListCellTitle::isHighlighted() const {
    // A row that moved away from a resting pointer (its list scrolled, the rows laid out anew) gets no
    // leave event until the pointer moves: where the pointer is now decides, not the last enter.
    return _o.selected || (_o.onTap && _hover && rect().contains(mapFromGlobal(QCursor::pos())));
}

void ListCellTitle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = QRect(0, 0, width(), _rowHeight).marginsRemoved(QMargins(_o.margin.left(), _o.margin.top(), _o.margin.right(), 0));
    QPainterPath path;
    path.addRoundedRect(QRectF(r), _o.borderRadius, _o.borderRadius);
    p.fillPath(path, isHighlighted() ? Colours::argb(Colours::kSelectedRow) : QColor(Qt::white));
    // The keyboard's place is a ring in the theme colour, unlike the selection's grey fill: the
    // focused entry and the selected one never look alike.
    if (focusframe::shows(this))
        p.strokePath(path, QPen(Colours::argb(Colours::kTheme), 2));
}

void ListCellTitle::tap() {
    if (_o.onTap)
        _o.onTap();
}

void ListCellTitle::mouseReleaseEvent(QMouseEvent *e) {
    // Releasing the button outside the row runs nothing, so a press can be called off by dragging
    // away.
    if (_o.onTap && rect().contains(e->position().toPoint()))
        _o.onTap();
}

void ListCellTitle::keyPressEvent(QKeyEvent *e) {
    if (_o.onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        _o.onTap();
        // The key ends here, so an enclosing dialog or list does not act on the same Enter. Other
        // keys go to QWidget, which leaves them to the parent.
        return;
    }
    QWidget::keyPressEvent(e);
}

void ListCellTitle::enterEvent(QEnterEvent *) {
    _hover = true;
    // The highlight depends on _hover, and changing the flag alone would leave the old background
    // on screen.
    update();
}

void ListCellTitle::leaveEvent(QEvent *) {
    _hover = false;
    update();
}
