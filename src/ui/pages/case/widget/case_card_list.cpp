/*
 * Shows cards in a list view: a delegate paints the texts and status, and a real push button lies
 * over each card that has a button text. Setting new cards resets the model, which drops the old
 * buttons, and then makes new ones. A click on a button, Enter on the current card and a click on
 * a button that is merely painted all end in buttonClicked with the row. Painting, hit tests and
 * the accessible rectangles build on the same card geometry. In grid mode a resize schedules a new
 * layout, which sets the cell size.
 */
#include "ui/pages/case/widget/case_card_list.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/widgets/status_button.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/tappable_rows.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
constexpr int kSide = 15;    // from the list's edges
constexpr int kGap = 12;     // between cards
constexpr int kPadding = 14; // inside a card
// Heights of a text line and of the title. paint() steps down by them and CardAccessible::rect()
// computes the place of a text from them, so both have to keep the same scheme.
constexpr int kLine = 22;
constexpr int kTitle = 26;
// Hands the whole CaseCard to the delegate, which needs its parts separately and not the joined
// text of the display role.
const int kCardRole = Qt::UserRole + 1;

// Where the card lies in its item: a whole line leaves the sides free; a grid cell the gap before it.
QRect cardIn(const QRect &item, const CaseCardList *list) {
    // With a gap of 20, a 300 by 140 cell at 0,0 holds a 280 by 120 card at 20,20. As a whole
    // line, a 400 by 132 item holds a 370 by 120 card at 15,12.
    if (list->isGrid())
        return item.adjusted(list->gridGap(), list->gridGap(), 0, 0);
    return item.adjusted(kSide, kGap, -kSide, 0);
}
// A card's texts, one a line: the title, "label：value" lines, the status.
QStringList textsOf(const CaseCard &c) {
    // The order here fixes the part numbers of CardAccessible: with a title, part 1 is the title
    // and part 2 the first line; without one, part 1 is the first line. An empty title or status
    // takes no number.
    QStringList out;
    if (!c.title.isEmpty())
        out << c.title;
    for (const auto &[label, value] : c.lines)
        out << label + value;
    if (!c.status.isEmpty())
        out << c.status;
    return out;
}
// QRect::right() is the last pixel inside the card, so a card whose right() is 269 gets a button
// from x 171 to 254. Its height of 32 is centred on the card.
QRect buttonIn(const QRect &card) { return QRect(card.right() - kPadding - 84, card.center().y() - 16, 84, 32); }

// The blue pill at the right of a card; Enter presses it as Space does.
class CardButton : public QPushButton {
public:
    CardButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
        setObjectName(QStringLiteral("caseCardButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setStyleSheet(QStringLiteral("QPushButton{background:" QSS_THEME ";color:white;border:none;border-radius:16px;"
                                     "font-size:14px;padding:0;outline:none;}"
                                     "QPushButton:hover{background:" QSS_THEME_HOVER ";}"
                                     "QPushButton:pressed{background:" QSS_THEME_PRESSED ";}"
                                     "QPushButton[keyboardFocus=true]:focus{border:2px solid " QSS_THEME_FOCUS_DEEP ";}"));
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // QPushButton by itself answers Enter only as a default button. click() sends the ordinary
        // clicked signal, so the list handles the key like a mouse click.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

// One card for assistive technology (part 0): a list item named by its texts, holding each text (parts
// 1 to n, static texts where the card paints them) and then its button. The card paints its texts, so
// without these a screen reader found only the buttons, all alike.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(CaseCardList *list, int row, int part) : _list(list), _row(row), _part(part) {}
    // The list may be gone, or hold fewer cards than when this interface was made, so the methods
    // that read the card ask this first.
    bool isValid() const override { return _list && _row < _list->cardModel()->cards().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _list ? _list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override {
        QAbstractButton *b = _part == 0 && isValid() ? _list->button(_row) : nullptr;
        return b && b->hasFocus() ? QAccessible::queryAccessibleInterface(b) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override { return childUnder(this, x, y); }
    QAccessibleInterface *parent() const override {
        if (!_list)
            return nullptr;
        // Two levels: the parent of a text is part 0 of the same row, and the parent of part 0 is
        // the list.
        return _part == 0 ? QAccessible::queryAccessibleInterface(_list.data()) : _list->cardAccessible(_row, 0);
    }
    int childCount() const override {
        if (_part != 0 || !isValid())
            return 0;
        // A card with a title, three lines, a status and a button has six children: indexes 0 to 4
        // are the texts, as parts 1 to 5, and index 5 is the button.
        return int(_list->cardTexts(_row).size()) + (_list->button(_row) ? 1 : 0);
    }
    QAccessibleInterface *child(int index) const override {
        if (_part != 0 || !isValid() || index < 0)
            return nullptr;
        const int texts = int(_list->cardTexts(_row).size());
        if (index < texts)
            return _list->cardAccessible(_row, index + 1);
        QAbstractButton *b = _list->button(_row);
        return index == texts && b ? QAccessible::queryAccessibleInterface(b) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // Compares pointers, so it relies on cardAccessible() giving the same interface each time
        // for the same row and part.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        const QStringList texts = _list->cardTexts(_row);
        // Part numbers start at 1 and the text list at 0. value() gives an empty name when the
        // card has no such text.
        return _part == 0 ? texts.join(QLatin1Char(' ')) : texts.value(_part - 1);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect r = _list->cardRect(_row);
        if (_part > 0) {
            // The text's own line: the title, then the lines below it.
            const bool titled = !_list->cardModel()->cards()[_row].title.isEmpty();
            const int line = _part - 1;
            // For a card whose top is 100: with a title, part 1 starts at 114, part 2 at 140 and
            // part 3 at 162; without one, part 1 starts at 114 and part 2 at 136.
            const int top = r.top() + kPadding + (titled && line > 0 ? kTitle + (line - 1) * kLine : line * kLine);
            r = QRect(r.left() + kPadding, top, r.width() - 2 * kPadding, titled && line == 0 ? kTitle : kLine);
        }
        // cardRect() is in viewport coordinates, while assistive technology expects screen
        // coordinates.
        return QRect(_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return _part == 0 ? QAccessible::ListItem : QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid() || !_list->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.offscreen = !_list->viewport()->rect().intersects(_list->cardRect(_row));
        s.readOnly = _part > 0;
        return s;
    }
    // A card its list opens on a tap is pressed as that tap.
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return _part == 0 && isValid() && tappablerows::isTappable(_list) ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override {
        // actionNames() already rules out the texts, a row that is gone and a list that does not
        // open cards on a tap, so only the enabled state is left to check.
        if (name == pressAction() && actionNames().contains(name) && _list->isEnabled())
            (void)tappablerows::tap(_list, _list->model()->index(_row, 0));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<CaseCardList> _list;
    int _row;
    int _part;
};

// The list of a CaseCardList whose rows are widgets: its children are the cards.
class CardListAccessible : public QAccessibleWidget {
public:
    // QAccessibleWidget would offer the child widgets as children; the overrides below put the
    // cards in their place, and a button is reached through its card.
    explicit CardListAccessible(CaseCardList *list) : QAccessibleWidget(list, QAccessible::List) {}
    CaseCardList *list() const { return static_cast<CaseCardList *>(widget()); }
    int childCount() const override { return int(list()->cardModel()->cards().size()); }
    QAccessibleInterface *child(int index) const override {
        return index >= 0 && index < childCount() ? list()->cardAccessible(index, 0) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (list()->cardAccessible(i, 0) == child)
                return i;
        return -1;
    }
};

// Qt asks with the object's class name and then with those of its base classes. Null leaves the
// object to the other factories, as for a list whose rows are not widgets.
QAccessibleInterface *cardListFactory(const QString &className, QObject *o) {
    if (className != QLatin1String("CaseCardList"))
        return nullptr;
    auto *list = qobject_cast<CaseCardList *>(o);
    return list && list->rowsAreWidgets() ? new CardListAccessible(list) : nullptr;
}

class CaseCardDelegate : public QStyledItemDelegate {
public:
    CaseCardDelegate(int lineCount, CaseCardList *list) : QStyledItemDelegate(list), _lines(lineCount), _list(list) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        if (_list->isGrid() && _list->gridSize().isValid())
            return _list->gridSize(); // a grid cell: the card and the gap before it
        // With three lines this is 12 + 28 + 26 + 66 = 132, of which the card takes 120 and the
        // gap above it 12. The line count is fixed per list, so a card with more lines would paint
        // beyond its frame.
        return {300, kGap + 2 * kPadding + kTitle + _lines * kLine};
    }
    // A card's button lies where the card shows it.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &opt, const QModelIndex &) const override {
        // The view calls this for index widgets when it lays them out. The default would spread
        // the button over the item.
        editor->setGeometry(buttonIn(cardIn(opt.rect, _list)));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const auto card = index.data(kCardRole).value<CaseCard>();
        const QRect r = cardIn(opt.rect, _list);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        getCardBoxDecoration().paint(*p, QRectF(r));
        if (focusframe::shows(opt) || opt.state & QStyle::State_Selected) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            // The half pixel puts the centre of the 1-pixel pen on pixel centres, so the frame
            // stays sharp and inside the card.
            p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        int y = r.top() + kPadding;
        // Texts end here. For a card from x 0 to 269 that is 255 without a button; with one, the
        // button starts at 171 and the texts end at 159.
        const int right = card.buttonText.isEmpty() ? r.right() - kPadding : buttonIn(r).left() - 12;
        QFont f = opt.font;
        if (!card.title.isEmpty()) {
            f.setPixelSize(15);
            f.setWeight(QFont::Medium);
            p->setFont(f);
            p->setPen(Qt::black);
            // Keeps another 90 pixels free for the status at the top right: in a 270-wide card
            // without a button the title gets 255 - 14 - 90 = 151.
            const QRect tr(r.left() + kPadding, y, right - r.left() - kPadding - 90, kTitle);
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(f).elidedText(card.title, Qt::ElideRight, tr.width()));
            y += kTitle;
        }
        // The title may have changed the size and weight of this font, so both are set again for
        // the lines.
        f.setPixelSize(13);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        const QFontMetrics fm(f);
        for (const auto &[label, value] : card.lines) {
            // The label keeps its full width and the value is elided in what is left: beside a
            // 60-wide label in a 270-wide card without a button, 255 - 14 - 60 = 181 pixels.
            const int lw = fm.horizontalAdvance(label);
            p->setPen(card.greyLabels ? Colours::argb(Colours::kLabelGrey) : QColor(Qt::black));
            p->drawText(QRect(r.left() + kPadding, y, lw, kLine), Qt::AlignVCenter, label);
            p->setPen(Colours::argb(Colours::kLabelGrey));
            const QRect vr(r.left() + kPadding + lw, y, right - r.left() - kPadding - lw, kLine);
            p->drawText(vr, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(value, Qt::ElideRight, vr.width()));
            y += kLine;
        }
        // A valid colour chooses the corner tag, otherwise a status text gets the pill. The tag's
        // + 1 turns right() into the card's real edge: a card from 0 to 269 has its tag from 222
        // to 270.
        if (card.statusColor.isValid()) {
            // A 48 by 20 tag in the card's top-right corner, its outer corners following the card.
            const QRectF sr(r.right() + 1 - 48, r.top(), 48, 20);
            QPainterPath path;
            path.moveTo(sr.topLeft());
            path.lineTo(sr.topRight() - QPointF(5, 0));
            path.quadTo(sr.topRight(), sr.topRight() + QPointF(0, 5));
            path.lineTo(sr.bottomRight());
            path.lineTo(sr.bottomLeft() + QPointF(5, 0));
            path.quadTo(sr.bottomLeft(), sr.bottomLeft() - QPointF(0, 5));
            path.closeSubpath();
            p->fillPath(path, card.statusColor);
            QFont sf = opt.font;
            sf.setPixelSize(11);
            p->setFont(sf);
            p->setPen(Qt::white);
            p->drawText(sr, Qt::AlignCenter, card.status);
        } else if (!card.status.isEmpty()) {
            const auto colours = statusButtonColours(std::nullopt);
            QFont sf = opt.font;
            sf.setPixelSize(12);
            // At least 70 wide, else the text with 10 pixels on each side: a 40-wide text gives
            // 70, a 60-wide one 80.
            const int w = std::max(70, QFontMetrics(sf).horizontalAdvance(card.status) + 20);
            const QRectF sr(r.right() - kPadding - w, r.top() + kPadding, w, 24);
            getCardBoxDecoration(colours.background, 12).paint(*p, sr);
            p->setFont(sf);
            p->setPen(colours.text);
            p->drawText(sr, Qt::AlignCenter, card.status);
        }
        // The button's own widget paints it; without one (before it is made) the card shows it anyway.
        const auto *view = qobject_cast<const QAbstractItemView *>(opt.widget);
        if (!card.buttonText.isEmpty() && !(view && view->indexWidget(index))) {
            const QRect br = buttonIn(r);
            p->setPen(Qt::NoPen);
            p->setBrush(Colours::argb(Colours::kTheme));
            p->drawRoundedRect(QRectF(br), 16, 16);
            QFont bf = opt.font;
            bf.setPixelSize(14);
            p->setFont(bf);
            p->setPen(Qt::white);
            p->drawText(br, Qt::AlignCenter, card.buttonText);
        }
        p->restore();
    }

private:
    int _lines;
    CaseCardList *_list;
};
} // namespace

Q_DECLARE_METATYPE(CaseCard)

void CaseCardModel::setCards(const QList<CaseCard> &cards) {
    // A reset makes the views drop their index widgets and the current index, which is why
    // CaseCardList::setCards() makes the buttons after this and not before.
    beginResetModel();
    _cards = cards;
    endResetModel();
}

QVariant CaseCardModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _cards.size())
        return {};
    const CaseCard &c = _cards[index.row()];
    if (role == kCardRole)
        return QVariant::fromValue(c);
    // The same joined text serves as the description of the card's button.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return textsOf(c).join(QLatin1Char(' '));
    return {};
}

CaseCardList::CaseCardList(int lineCount, QWidget *parent)
    : RefreshListView(parent), _model(new CaseCardModel(this)), _lineCount(lineCount) {
    _widthLayout = new SettledLayout(this, {.layout = [this](int) { layGrid(); }});
    // The static initialiser runs once, with the first list; later lists use the factory it
    // installed.
    static const bool installed = [] {
        QAccessible::installFactory(cardListFactory);
        return true;
    }();
    (void)installed;
    setModel(_model);
    setItemDelegate(new CaseCardDelegate(lineCount, this));
    setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";}"));
    // The arrow keys move between the cards' buttons on their own: the card whose button takes the
    // keyboard, however it got it, comes into view and becomes the current card.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The card buttons are direct children of the viewport, so focus going anywhere else is
        // dismissed before the search through the rows.
        if (!now || now->parentWidget() != viewport())
            return;
        for (int r = 0; r < _model->cards().size(); ++r) {
            const QModelIndex index = _model->index(r);
            if (indexWidget(index) == now) {
                scrollTo(index);
                // NoUpdate moves the current card without touching the selection.
                if (selectionModel())
                    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                return;
            }
        }
    });
}

CaseCardList::~CaseCardList() {
    // Done here, while the list is still whole: the interfaces' pointers to it turn null only when
    // the base destructors run.
    _cardAccessibles.clear();
}

QStringList CaseCardList::cardTexts(int row) const {
    return row >= 0 && row < _model->cards().size() ? textsOf(_model->cards()[row]) : QStringList();
}

QAccessibleInterface *CaseCardList::cardAccessible(int row, int part) const {
    // The row sits above the low 16 bits, which hold the part: row 2, part 3 gives 2 * 65536 + 3 =
    // 131075. Parts must stay below 65536 to keep the keys apart.
    const quint64 key = (quint64(quint32(row)) << 16) | quint64(quint16(part));
    return _cardAccessibles.get(key, [&] { return new CardAccessible(const_cast<CaseCardList *>(this), row, part); });
}

void CaseCardList::setCards(const QList<CaseCard> &cards) {
    // The row whose button has the keyboard gets it back on its new button (a page appended by
    // load-more lays the cards out anew).
    int focusedRow = -1;
    // Has to run before the model is reset, because afterwards indexWidget() no longer finds the
    // old buttons.
    if (QWidget *f = QApplication::focusWidget(); f && viewport()->isAncestorOf(f))
        for (int r = 0; r < _model->cards().size() && focusedRow < 0; ++r)
            if (indexWidget(_model->index(r)) == f)
                focusedRow = r;
    // The cards' interfaces stand for rows that change now.
    _cardAccessibles.clear();
    _model->setCards(cards);
    for (int r = 0; r < cards.size(); ++r) {
        const CaseCard &card = cards[r];
        if (card.buttonText.isEmpty())
            continue;
        auto *b = new CardButton(card.buttonText, viewport());
        // A screen reader says what the card holds after the button's own text.
        b->setAccessibleDescription(_model->data(_model->index(r), Qt::AccessibleTextRole).toString());
        // The row is looked up at the click and not stored in the button. A button that no longer
        // belongs to a row matches none and emits nothing.
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            for (int row = 0; row < _model->cards().size(); ++row)
                if (indexWidget(_model->index(row)) == b) {
                    emit buttonClicked(row);
                    return;
                }
        });
        setIndexWidget(_model->index(r), b);
        // The button is no cell editor: Tab, Escape and Enter stay its own keys.
        b->removeEventFilter(itemDelegate());
    }
    // Nothing gets the focus here if the row is gone or its new card has no button.
    if (focusedRow >= 0 && focusedRow < cards.size())
        if (QWidget *b = indexWidget(_model->index(focusedRow)))
            b->setFocus(Qt::OtherFocusReason);
}

QAbstractButton *CaseCardList::button(int row) const {
    if (row < 0 || row >= _model->cards().size())
        return nullptr;
    // Null also for a card without a button text, as setCards() makes no widget for it.
    return qobject_cast<QAbstractButton *>(indexWidget(_model->index(row)));
}

QRect CaseCardList::buttonRect(int row) const {
    // Tests the card's text and not its widget, so the place is known for a button that is merely
    // painted too.
    if (row < 0 || row >= _model->cards().size() || _model->cards()[row].buttonText.isEmpty())
        return {};
    return buttonIn(cardRect(row));
}

QRect CaseCardList::cardRect(int row) const {
    if (row < 0 || row >= _model->cards().size())
        return {};
    // In viewport coordinates, and so it changes as the list scrolls.
    return cardIn(visualRect(_model->index(row)), this);
}

void CaseCardList::setGrid(int minCardWidth, int gap) {
    _minCardWidth = minCardWidth;
    _gridGap = gap;
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Lays the cells out at once; later width changes come through resizeEvent().
    layGrid();
}

void CaseCardList::layGrid() {
    // No grid was set: the items keep the delegate's size hint, and the scheduled layouts do
    // nothing.
    if (_minCardWidth <= 0)
        return;
    // The columns of the list's whole width, the cells sharing the width that keeps the scroll bar's room:
    // the bar the cards bring changes neither.
    const SettledLayout::Grid grid = _widthLayout->grid(_minCardWidth);
    const int w = grid.room;
    // The cell width is divided by this, so grid() has to give at least one column.
    _columns = grid.columns;
    // Each cell holds a card and the gap before it; the gap after the last column is what is left.
    const QSize cell(std::max(1, (w - _gridGap) / _columns), _gridGap + 2 * kPadding + kTitle + _lineCount * kLine);
    // With a room of 920, a gap of 20 and three columns, a cell is 300 wide and its card 280,
    // leaving 20 after the last column. Setting the grid size lays the items out again, so an
    // unchanged one is not set.
    if (gridSize() != cell)
        setGridSize(cell);
}

void CaseCardList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    // The grid is not computed here: the scheduled layout calls layGrid() through the callback
    // given in the constructor.
    _widthLayout->schedule();
}

void CaseCardList::mouseReleaseEvent(QMouseEvent *e) {
    // Taken before the base class handles the release, since its signals may lead to other cards
    // or another scroll position. A left click on a button widget stays with that widget; this
    // serves the button the card paints itself.
    const QModelIndex index = indexAt(e->position().toPoint());
    RefreshListView::mouseReleaseEvent(e);
    if (index.isValid() && buttonRect(index.row()).contains(e->position().toPoint()))
        emit buttonClicked(index.row());
}

void CaseCardList::keyPressEvent(QKeyEvent *e) {
    // For Enter while the list itself has the keyboard. value() gives an empty card for a row out
    // of range, so such a row, like a card without a button, falls through to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        !_model->cards().value(currentIndex().row()).buttonText.isEmpty()) {
        emit buttonClicked(currentIndex().row());
        return;
    }
    RefreshListView::keyPressEvent(e);
}
