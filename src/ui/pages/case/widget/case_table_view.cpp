/*
 * Shows records as a table on top of a list view: a record is one full-width list item, and its
 * columns exist only as rectangles computed by columnRects. The header, the row delegate, the
 * mouse hit test and the accessible nodes take their geometry from that one calculation, so what
 * is drawn, clicked and announced coincides. The model keeps a row count and two callbacks that
 * supply a row's texts and actions on demand. Mouse, keyboard and assistive presses end in
 * `trigger`, which emits the signal. The focused action is an index within the current row, with
 * -1 for the row itself.
 */
#include "ui/pages/case/widget/case_table_view.h"

#include "ui/widgets/focus_frame.h"

#include "ui/widgets/accessible_registry.h"

#include "res/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <QStyledItemDelegate>

namespace {
// paintCell takes half of this at either side, while titleWidths and cellWidth add it whole; the
// measures and the drawing must keep using the same amount, or texts measured as fitting get
// elided.
constexpr int kSide = CaseTableView::kCellPadding;
constexpr int kReadable = 64;  // the least share of a column, per flex, when the table scrolls sideways: 4 characters

QFont cellFont(const QFont &base) {
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

// Draws one line of text, centred vertically and cut with an ellipsis when it is wider than the
// cell less its padding. Header titles, row cells and action texts go through here, so they share
// the same inset.
void paintCell(QPainter &p, const QRect &r, const QString &text, Qt::Alignment align, const QFont &font, QColor color) {
    if (r.width() <= 0)
        return; // a column left out
    p.setFont(font);
    p.setPen(color);
    const QRect inner = r.adjusted(kSide / 2, 0, -kSide / 2, 0);
    p.drawText(inner, int(align | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width()));
}

// The title row. It is a child of the table and not of the viewport, so scrolling the rows does
// not move it; it shifts its own drawing by the scroll bar's value instead.
class TableHeader : public QWidget {
public:
    explicit TableHeader(CaseTableView *table) : QWidget(table), _table(table) {
        setFixedHeight(CaseTableView::kRowHeight);
        // Qt no longer erases the background before painting, so paintEvent has to fill the whole
        // rectangle first, or old pixels would remain.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colours::argb(Colours::kHeaderBackground));
        const QFont f = CaseTableView::headerFont(font());
        // Follows the rows when they scroll sideways.
        const int offset = _table->scrollsSideways() ? _table->horizontalScrollBar()->value() : 0;
        // The same rectangle a list row has in the viewport: with a viewport of 600, a content
        // width of 900 and an offset of 100 it starts at -100 and is 900 wide. Without sideways
        // scrolling contentWidth() is 0 and the viewport's width wins.
        const QRect row(-offset, 0, std::max(_table->viewport()->width(), _table->contentWidth()), height());
        const auto rects = _table->columnRects(row);
        for (int i = 0; i < rects.size(); ++i)
            paintCell(p, rects[i], _table->columns()[i].title, _table->columns()[i].align, f, Qt::black);
        // Painted after the scrolled titles because it lies over them; the fill hides what has
        // moved beneath it. The rectangle is empty while nothing is scrolled.
        if (const QRect pin = _table->pinnedRect(row); !pin.isEmpty()) {
            p.fillRect(pin, Colours::argb(Colours::kHeaderBackground));
            paintCell(p, pin, _table->columns()[0].title, _table->columns()[0].align, f, Qt::black);
            p.fillRect(QRect(pin.right(), 0, 1, height()), Colours::argb(Colours::kDivider));
        }
        // actionsRect differs from the last column's own rectangle only when it was pulled in from
        // beyond the right edge; only then is there something to cover and a divider to draw.
        if (const QRect actions = _table->actionsRect(row); !rects.isEmpty() && actions != rects.last()) {
            p.fillRect(actions, Colours::argb(Colours::kHeaderBackground));
            paintCell(p, actions, _table->columns().last().title, _table->columns().last().align, f, Qt::black);
            p.fillRect(QRect(actions.left(), 0, 1, height()), Colours::argb(Colours::kDivider));
        }
    }

private:
    CaseTableView *_table;
};

// Paints a whole record as one list item: the plain columns first, then the pinned first column
// and the action cell over them, and last the action texts and the focus frame. A later step
// covers an earlier one, so the order matters.
class TableDelegate : public QStyledItemDelegate {
public:
    explicit TableDelegate(CaseTableView *table) : QStyledItemDelegate(table), _table(table) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // Rows follow the table's width, or are as wide as every column needs when it scrolls sideways.
        return {std::max(1, _table->contentWidth()), CaseTableView::kRowHeight};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        p->save();
        // Selection takes precedence over hover in the fills below. The same choice is repeated
        // for the pinned parts, so that they blend with the rest of the row.
        const bool current = focusframe::shows(opt) || opt.state & QStyle::State_Selected;
        const bool hover = opt.state & QStyle::State_MouseOver;
        p->fillRect(opt.rect, current ? Colours::argb(Colours::kSelectedRow)
                              : hover ? Colours::argb(Colours::kRowHover)
                                      : Qt::white);
        // bottom() is the last pixel line inside the rectangle, so the divider belongs to this row
        // and is not overpainted by the next one.
        p->fillRect(QRect(opt.rect.left(), opt.rect.bottom(), opt.rect.width(), 1), Colours::argb(Colours::kDivider));
        const QFont f = cellFont(opt.font);
        const auto rects = _table->columnRects(opt.rect);
        const QStringList cells = _table->tableModel()->cells(index.row());
        // The last column is left out because it holds the actions, drawn further down. A row that
        // supplies fewer texts than there are columns leaves the rest blank.
        for (int i = 0; i < rects.size() - 1 && i < cells.size(); ++i)
            paintCell(*p, rects[i], cells[i], _table->columns()[i].align, f, Colours::argb(Colours::kLabelGrey));
        if (const QRect pin = _table->pinnedRect(opt.rect); !pin.isEmpty() && !cells.isEmpty()) {
            // The first column over the scrolled ones, on the row's own background.
            p->fillRect(pin, current ? Colours::argb(Colours::kSelectedRow)
                             : hover ? Colours::argb(Colours::kRowHover)
                                     : Qt::white);
            paintCell(*p, pin, cells[0], _table->columns()[0].align, f, Colours::argb(Colours::kLabelGrey));
            p->fillRect(QRect(pin.right(), pin.top(), 1, pin.height()), Colours::argb(Colours::kDivider));
        }
        if (const QRect pinned = _table->actionsRect(opt.rect); !rects.isEmpty() && pinned != rects.last()) {
            // The actions over the scrolled columns, on the row's own background.
            p->fillRect(pinned, current ? Colours::argb(Colours::kSelectedRow)
                                : hover ? Colours::argb(Colours::kRowHover)
                                        : Qt::white);
            p->fillRect(QRect(pinned.left(), pinned.top(), 1, pinned.height()), Colours::argb(Colours::kDivider));
        }
        const auto actions = _table->tableModel()->actions(index.row());
        // The focused action is stored once for the table and refers to its current row, so it is
        // only considered on a row painted as current.
        const bool onAction = current && _table->focusedAction() >= 0;
        for (int a = 0; a < actions.size(); ++a) {
            // actionRect answers in viewport coordinates. The shift carries it to where the item
            // is being painted: nothing when both tops agree, -80 when a row at 80 in the viewport
            // is painted at 0.
            const QRect ar = _table->actionRect(index.row(), a).translated(0, opt.rect.top() - _table->visualRect(index).top());
            paintCell(*p, ar, actions[a].text, Qt::AlignCenter, f,
                      actions[a].enabled ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kDisabledGrey));
            if (onAction && a == _table->focusedAction() && focusframe::shows(_table)) {
                p->setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
                // The half pixels put the one-pixel line on pixel centres, inside the cell.
                p->drawRect(QRectF(ar).adjusted(4.5, 6.5, -4.5, -6.5));
            }
        }
        // Either the action or the row gets the dotted frame, not both: the frame shows what Enter
        // will act on.
        if (current && !onAction && focusframe::shows(_table)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p->drawRect(QRectF(opt.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        p->restore();
    }

private:
    CaseTableView *_table;
};
} // namespace

namespace {
// A row's action cell: a button named by its text that can be pressed.
class TableActionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds positions and not a model index, so after the rows change it speaks for whatever now
    // stands at that row and action.
    TableActionAccessible(CaseTableView *table, int row, int action) : _table(table), _row(row), _action(action) {}
    // The order counts: the pointer is null once the table is destroyed, and the actions may be
    // asked for only after the row is known to exist.
    bool isValid() const override { return _table && _row < _table->tableModel()->rowCount() && _action < actionCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _table ? _table->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? _table->tableModel()->actions(_row)[_action].text : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = _table->actionRect(_row, _action);
        return QRect(_table->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = true;
        s.disabled = !_table->tableModel()->actions(_row)[_action].enabled;
        // Table focus, current row and focused action must all agree. The row's own node reports
        // focus only while the focused action is below 0, so the two do not claim it together.
        s.focused = _table->hasFocus() && _table->currentIndex().row() == _row && _table->focusedAction() == _action;
        s.invisible = !_table->viewport()->rect().intersects(_table->actionRect(_row, _action));
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override {
        if (!isValid() || !_table->isEnabled())
            return; // a table under an overlay takes no press
        if (name == pressAction()) {
            // No check for a disabled action is needed here, as `trigger` ignores it.
            _table->trigger(_row, _action);
        } else if (name == setFocusAction()) {
            // The row has to become current first: a change of row resets the focused action to
            // -1, and setFocusedAction checks its argument against the current row's actions. The
            // other way round the chosen action would be lost.
            _table->setCurrentIndex(_table->tableModel()->index(_row));
            _table->setFocusedAction(_action);
            _table->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    int actionCount() const { return int(_table->tableModel()->actions(_row).size()); }
    QPointer<CaseTableView> _table;
    int _row, _action;
};

// A row: its cells as its name, its action cells as children.
class TableRowAccessible : public QAccessibleInterface {
public:
    TableRowAccessible(CaseTableView *table, int row) : _table(table), _row(row) {}
    // The row owns the action nodes it registered. Deleting them by id also removes them from Qt's
    // registry, which would otherwise keep them after the row is gone.
    ~TableRowAccessible() override {
        for (QAccessible::Id id : std::as_const(_children))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }
    bool isValid() const override { return _table && _row < _table->tableModel()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _table ? _table->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_table.data()); }
    int childCount() const override { return isValid() ? int(_table->tableModel()->actions(_row).size()) : 0; }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Nodes are made on first request and 0 marks one not made yet: asking for index 2 first
        // gives the list 0, 0, id. A made node is kept and handed out again, so its identity stays
        // stable for assistive tools.
        if (_children.size() <= index)
            _children.resize(index + 1, 0);
        if (!_children[index]) {
            auto *iface = new TableActionAccessible(_table, _row, index);
            _children[index] = QAccessible::registerAccessibleInterface(iface);
        }
        return QAccessible::accessibleInterface(_children[index]);
    }
    // Searches only nodes already made, which suffices because a caller can hold no other; it
    // creates none.
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (int i = 0; i < _children.size(); ++i)
            if (_children[i] && QAccessible::accessibleInterface(_children[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override { return childUnder(this, x, y); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? _table->tableModel()->cells(_row).join(QLatin1Char(' ')) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = _table->visualRect(_table->tableModel()->index(_row));
        // visualRect is in viewport coordinates, while accessibility expects screen coordinates,
        // hence the mapping.
        return QRect(_table->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = true;
        s.focused = _table->hasFocus() && _table->currentIndex().row() == _row && _table->focusedAction() < 0;
        s.invisible = !_table->viewport()->rect().intersects(_table->visualRect(_table->tableModel()->index(_row)));
        return s;
    }

private:
    QPointer<CaseTableView> _table;
    int _row;
    mutable QList<QAccessible::Id> _children;
};

// Goes through the table's child() so that the one registered row node is returned and no second
// one is made. Null when the table is gone or the row no longer exists.
QAccessibleInterface *TableActionAccessible::parent() const {
    auto *table = QAccessible::queryAccessibleInterface(_table.data());
    return table ? table->child(_row) : nullptr;
}

// Presents the table as a list whose children are the records, instead of the child widgets that
// QAccessibleWidget would report. Row nodes are created lazily and owned here, as action nodes are
// by their row.
class TableAccessible : public QAccessibleWidget {
public:
    explicit TableAccessible(CaseTableView *w) : QAccessibleWidget(w, QAccessible::List) {}
    ~TableAccessible() override {
        for (QAccessible::Id id : std::as_const(_children))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }
    CaseTableView *table() const { return static_cast<CaseTableView *>(widget()); }
    int childCount() const override { return table()->tableModel()->rowCount(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (_children.size() <= index)
            _children.resize(index + 1, 0);
        if (!_children[index]) {
            auto *iface = new TableRowAccessible(table(), index);
            _children[index] = QAccessible::registerAccessibleInterface(iface);
        }
        return QAccessible::accessibleInterface(_children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (int i = 0; i < _children.size(); ++i)
            if (_children[i] && QAccessible::accessibleInterface(_children[i]) == child)
                return i;
        return -1;
    }
    // Returns the innermost focused node: the action cell when one is focused, otherwise the row,
    // and null without table focus or a current row.
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = table()->currentIndex();
        if (!table()->hasFocus() || !current.isValid())
            return nullptr;
        QAccessibleInterface *row = child(current.row());
        return row && table()->focusedAction() >= 0 ? row->child(table()->focusedAction()) : row;
    }

private:
    mutable QList<QAccessible::Id> _children;
};

// Qt asks the installed factories by class name. Null means "not mine" and lets it go on looking;
// the name check is what makes the cast below valid.
QAccessibleInterface *tableFactory(const QString &className, QObject *o) {
    if (className == QLatin1String("CaseTableView") && o && o->isWidgetType())
        return new TableAccessible(static_cast<CaseTableView *>(o));
    return nullptr;
}
} // namespace

// Replaces the row source. Growth flagged as appended is announced as an insertion, which lets a
// view keep its selection and scroll position; everything else, including an "append" that does
// not grow, is a full reset.
void CaseTableModel::setRows(int count, Cells cells, Actions actions, bool appended) {
    _cells = std::move(cells);
    _actions = std::move(actions);
    if (appended && count > _count) {
        // First and last new row, both inclusive: going from 20 to 30 rows announces 20 to 29. The
        // count may change only between the begin and end calls.
        beginInsertRows({}, _count, count - 1);
        _count = count;
        endInsertRows();
        // The callbacks were replaced as well, so the older rows may read differently and are
        // announced as changed too.
        emit dataChanged(index(0), index(std::max(0, _count - 1)));
        return;
    }
    beginResetModel();
    _count = count;
    endResetModel();
}

// The row as one line of text for readers of the model: cells "A" and "12" with an action "Open"
// give "A 12 Open". The delegate does not paint from this; it asks for cells and actions directly.
QVariant CaseTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _count)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts = cells(index.row());
        for (const auto &a : actions(index.row()))
            parts << a.text;
        return parts.join(QLatin1Char(' '));
    }
    return {};
}

CaseTableView::CaseTableView(QList<CaseTableColumn> columns, QWidget *parent)
    : RefreshListView(parent), _columns(std::move(columns)), _model(new CaseTableModel(this)) {
    // A function static, so the accessibility factory is installed once per process however many
    // tables are created.
    static const bool installed = [] {
        QAccessible::installFactory(tableFactory);
        return true;
    }();
    (void)installed;
    setModel(_model);
    setItemDelegate(new TableDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:white;}"));
    setAttribute(Qt::WA_Hover);
    _header = new TableHeader(this);
}

void CaseTableView::setScrollsSideways(bool on) {
    if (_sideways == on)
        return;
    _sideways = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The header and pinnedRect use the scroll bar's value as a distance in pixels, so scrolling
    // must be per pixel.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The delegate's size hint depends on this mode, so the items need a new layout and not just a
    // repaint.
    scheduleDelayedItemsLayout();
    _header->update();
}

// Used both to draw the titles and to measure them in titleWidths; the heavier weight makes a
// title wider than the same text in a cell.
QFont CaseTableView::headerFont(const QFont &base) {
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    return f;
}

namespace {
// The least width of a column in a table that scrolls sideways: its title whole (`title`), and a share
// that shows a name or an amount.
int leastWidth(const CaseTableColumn &c, int title) {
    // With a minimum of 80, a title of 70 and flex 2 the result is 128, from 2 × 64. A flex of 0
    // counts as 1 here.
    return std::max({c.minWidth, title, kReadable * std::max(1, c.flex)});
}
} // namespace

const QList<int> &CaseTableView::titleWidths() const {
    // Measured once for the table's font: every row's paint lays the columns out again.
    if (_titleWidths.size() != _columns.size() || _titleWidthsFont != font()) {
        const QFontMetrics metrics(headerFont(font()));
        _titleWidths.clear();
        for (const CaseTableColumn &c : _columns)
            _titleWidths << metrics.horizontalAdvance(c.title) + kSide + 4; // its padding and a little air
        _titleWidthsFont = font();
    }
    return _titleWidths;
}

// A column at least this wide shows `text` without an ellipsis: it measures in the font the
// delegate uses for `base` and adds the padding plus two pixels.
int CaseTableView::cellWidth(const QString &text, const QFont &base) {
    return QFontMetrics(cellFont(base)).horizontalAdvance(text) + kSide + 2;
}

// The width a row needs when the table scrolls sideways. 0 means "no demand of its own", and
// callers then fall back to the viewport's width or to 1.
int CaseTableView::contentWidth() const {
    if (!_sideways)
        return 0;
    int sum = 0;
    // The last column counts even if listed as hidden, because columnRects never hides it. Both
    // must apply the same rule, or the rows would be too narrow for their columns.
    for (int i = 0; i < _columns.size(); ++i)
        if (!_hidden.contains(i) || i + 1 == _columns.size())
            sum += leastWidth(_columns[i], titleWidths()[i]);
    return sum;
}

// Unlike contentWidth this counts hidden columns and ignores the scrolling mode, so the result
// does not depend on the form the table has at the moment.
int CaseTableView::readableWidth() const {
    int sum = 0;
    for (int i = 0; i < _columns.size(); ++i)
        sum += leastWidth(_columns[i], titleWidths()[i]);
    return sum;
}

int CaseTableView::columnsWidthFor(int tableWidth) const {
    // The vertical scroll bar's room is kept whether or not the rows fill the list now: they may by the
    // time the form is shown, and a form decided on the wider measure would cut the titles.
    int room = 2 * frameWidth();
    // Transient scroll bars float over the content and take no room. With a frame of 1 and a bar
    // of 14, a table 800 wide leaves 784 for its columns.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
        room += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return tableWidth - room;
}

// `row` must be the scrolled rectangle, starting at minus the offset. Moving the first column
// right by the offset puts it back at the left edge: at offset 100 it goes from -100 to 0. Empty
// when nothing is scrolled, the first column is hidden or there is no second one.
QRect CaseTableView::pinnedRect(const QRect &row) const {
    const int offset = _sideways ? horizontalScrollBar()->value() : 0;
    if (offset <= 0 || _columns.size() < 2 || _hidden.contains(0))
        return {};
    const QRect first = columnRects(row).first();
    return first.translated(offset, 0);
}

QRect CaseTableView::actionsRect(const QRect &row) const {
    if (_columns.isEmpty())
        return {};
    QRect cell = columnRects(row).last();
    // A last column that ends beyond the viewport is moved left until its final pixel is the
    // viewport's: with a width of 600, a right edge of 899 becomes 599. Its width stays the same.
    if (const int edge = viewport()->width(); _sideways && cell.right() >= edge)
        cell.moveRight(edge - 1);
    return cell;
}

// Gives one rectangle per column, side by side from the row's left edge. Hidden columns stay in
// the list with width 0, so an index here always matches the one in _columns.
QList<QRect> CaseTableView::columnRects(const QRect &row) const {
    // Columns share the width by their flex; one whose share falls below its minimum takes the
    // minimum and the others share what is left.
    QList<int> widths(_columns.size(), 0);
    QList<bool> fixed(_columns.size(), false);
    QList<CaseTableColumn> columns = _columns;
    const QList<int> &titles = titleWidths();
    // The same least widths that contentWidth adds up, so a row of that width has room for them.
    if (_sideways) {
        for (int i = 0; i < columns.size(); ++i)
            columns[i].minWidth = leastWidth(columns[i], titles[i]);
    } else {
        // Where the row holds every shown title whole, no title is cut to give a wider column its share:
        // a flex share alone leaves a four-character title a few pixels short beside a wide column.
        QList<int> floors(columns.size());
        int total = 0;
        for (int i = 0; i < columns.size(); ++i) {
            floors[i] = std::max(columns[i].minWidth, titles[i]);
            if (!_hidden.contains(i) || i + 1 == columns.size())
                total += floors[i];
        }
        // All or nothing: if the floors add up to 480, a row of 500 raises the minimums, while a
        // row of 450 keeps the configured ones and lets long titles be elided.
        if (total <= row.width())
            for (int i = 0; i < columns.size(); ++i)
                columns[i].minWidth = floors[i];
    }
    // A hidden column is fixed at 0 in advance, so the loop below gives its share to the others.
    // Indexes out of range are ignored, and so is the last column, which takes the remaining
    // width.
    for (int i : _hidden)
        if (i >= 0 && i + 1 < columns.size()) {
            columns[i].flex = 0;
            columns[i].minWidth = 0;
            fixed[i] = true;
        }
    // Row 400, flex 1, 1, 2 and a minimum of 150 on the first: the shares are 100, 100, 200, so
    // the first is fixed at 150. The second pass divides 250 by flex 3 into 83 and 166. Each
    // further pass has fixed at least one more column, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        int flexTotal = 0, space = row.width();
        for (int i = 0; i < columns.size(); ++i) {
            if (fixed[i])
                space -= columns[i].minWidth;
            else
                flexTotal += columns[i].flex;
        }
        for (int i = 0; i < columns.size(); ++i) {
            if (fixed[i]) {
                widths[i] = columns[i].minWidth;
                continue;
            }
            // The space is negative when the fixed minimums exceed the row, and the flex total can
            // be 0; both cases give a share of 0, without a division by zero.
            widths[i] = flexTotal ? std::max(0, space) * columns[i].flex / flexTotal : 0;
            if (widths[i] < columns[i].minWidth) {
                fixed[i] = true;
                changed = true;
            }
        }
    }
    QList<QRect> out;
    int x = row.left();
    for (int i = 0; i < columns.size(); ++i) {
        // The last column takes what is left, so pixels lost to rounding leave no gap: in a row of
        // 400 after 150 and 83 it gets 167, not 166. right() is the last pixel inside, hence the +
        // 1.
        const int w = i + 1 == columns.size() ? row.right() + 1 - x : widths[i];
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    return out;
}

void CaseTableView::setHiddenColumns(const QList<int> &columns) {
    if (columns == _hidden)
        return;
    _hidden = columns;
    _header->update();
    viewport()->update();
}

// An action's cell in viewport coordinates, an equal part of the action column; painting, clicks
// and accessibility all use it. A width of 100 for three actions gives 33 each. An index without
// an action yields an empty rectangle, which contains no click.
QRect CaseTableView::actionRect(int row, int action) const {
    const auto actions = _model->actions(row);
    if (action < 0 || action >= actions.size() || _columns.isEmpty())
        return {};
    const QRect r = visualRect(_model->index(row));
    const QRect cell = actionsRect(r);
    const int w = cell.width() / int(actions.size());
    return QRect(cell.left() + action * w, r.top(), w, r.height());
}

// The one place that emits actionTriggered. It drops disabled actions and indexes the row does not
// have, so callers may pass a guess.
void CaseTableView::trigger(int row, int action) {
    const auto actions = _model->actions(row);
    if (action >= 0 && action < actions.size() && actions[action].enabled)
        emit actionTriggered(row, action);
}

void CaseTableView::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const QModelIndex index = indexAt(at);
    RefreshListView::mouseReleaseEvent(e);
    // The base class has handled the release by now; only a left release over a row goes on to the
    // actions. A release beside them triggers nothing.
    if (!index.isValid() || e->button() != Qt::LeftButton)
        return;
    const int count = int(_model->actions(index.row()).size());
    for (int a = 0; a < count; ++a)
        if (actionRect(index.row(), a).contains(at)) {
            trigger(index.row(), a);
            return;
        }
}

void CaseTableView::setFocusedAction(int action) {
    const int count = currentIndex().isValid() ? int(_model->actions(currentIndex().row()).size()) : 0;
    // An index past the end falls back to the row, not to the last action: with two actions 1
    // stays 1, while 5 and -7 both become -1. Without a current row the count is 0 and the result
    // is -1.
    action = action < count ? std::max(-1, action) : -1;
    if (action == _action)
        return;
    _action = action;
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
    // Reported only while the table holds the focus and an assistive tool is listening, so no
    // nodes are built for nothing.
    if (hasFocus() && currentIndex().isValid() && QAccessible::isActive()) {
        // Focus moves onto the cell (or back to the row): only that node reports it.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(this);
        QAccessibleInterface *row = table ? table->child(currentIndex().row()) : nullptr;
        QAccessibleInterface *target = row && _action >= 0 ? row->child(_action) : row;
        if (target) {
            QAccessibleEvent ev(target, QAccessible::Focus);
            QAccessible::updateAccessibility(&ev);
        }
    }
}

// The reset comes before the base class reacts, so whatever looks at the focused action during the
// change does not find the old row's index.
void CaseTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    _action = -1; // a new row starts on the row itself
    RefreshListView::currentChanged(current, previous);
}

void CaseTableView::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // Enter presses the focused action; with none focused it takes the first, or with Shift
        // the second. On a row with a single action Shift+Enter does nothing, since `trigger`
        // ignores index 1. The key is not passed on to the base class.
        trigger(currentIndex().row(), _action >= 0 ? _action : e->modifiers() & Qt::ShiftModifier ? 1 : 0);
        return;
    }
    // Right steps from the row (-1) to 0, 1 and so on and stops at the last action; Left goes back
    // until the row itself is focused. The key is consumed at the ends too, so it does not reach
    // the list's own arrow handling.
    if ((e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) && e->modifiers() == Qt::NoModifier &&
        currentIndex().isValid()) {
        const int count = int(_model->actions(currentIndex().row()).size());
        if (e->key() == Qt::Key_Right && _action + 1 < count)
            setFocusedAction(_action + 1);
        else if (e->key() == Qt::Key_Left && _action >= 0)
            setFocusedAction(_action - 1);
        return;
    }
    RefreshListView::keyPressEvent(e);
}

void CaseTableView::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    // The titles are laid out by the viewport's width, which the base class has just adjusted.
    _header->update();
}

void CaseTableView::scrollContentsBy(int dx, int dy) {
    RefreshListView::scrollContentsBy(dx, dy);
    // Vertical scrolling changes neither the titles nor the pinned cells. A sideways move shifts
    // pixels already drawn, and the action cell held at the right edge would travel with them just
    // as the first column would.
    if (dx != 0) {
        _header->update();
        viewport()->update(); // the pinned first column is painted anew at the left edge
    }
}
