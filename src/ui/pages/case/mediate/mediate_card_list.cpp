/*
 * Shows mediation cases as a grid of painted cards inside a list view, where one model row is a
 * strip of several cards. The list works out the column count, the model turns it into rows, and
 * cardRect places a card in viewport coordinates; painting, mouse hits and the accessible objects
 * all take their positions from it. Mouse, keys and screen reader actions meet in activate, which
 * emits the signal that fits the list's status. The framed card and its framed button live in the
 * model as focusCard and focusPart, so the delegate and the accessible objects read the same
 * state. New rows go through setCards, which also decides whether the accessible objects still
 * stand for the same cases.
 */
#include "ui/pages/case/mediate/mediate_card_list.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/decorated_box.h"
#include "view_model/case/mediate/mediate_list_model.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
// The least card width handed to the grid calculation in relayout. The constants below are shared
// by painting, hit testing and the accessible rectangles, so a changed value moves all three
// together.
constexpr int kMinCard = 260;
constexpr int kGap = 20;
constexpr int kSide = 20;
constexpr int kPad = 14;
constexpr int kLine = 20;
constexpr int kTop = 12; // above the title
constexpr int kButtons = 40;
const int kRowRole = Qt::UserRole + 1;

// The heights must hold what paintCard draws. Pending: 12 above the title, 28 for it, 3 lines of
// 20, 12 around the divider and 20 for the fee make 132 of 145. Doing: 12 + 28 + 60 + 20 for the
// fee and 40 for the buttons make 160 of 165. A new line of text needs a taller card here.
int heightFor(CaseStatus s) {
    switch (s) {
    case CaseStatus::pending:
        return 145;
    case CaseStatus::doing:
        return 165;
    case CaseStatus::completed:
        return 140;
    }
    // Reached by a value outside the three enumerators.
    return 145;
}

// Places one card inside its model row. The row's height includes the gap above the card, so the
// card starts kGap below the row's top. With a width of 300, column 1 starts at 20 + 320 = 340.
struct CardGeometry {
    int columns;
    int width;
    QRect card(const QRect &row, int column) const {
        return QRect(row.left() + kSide + column * (width + kGap), row.top() + kGap, width, row.height() - kGap);
    }
};

// The left half of the strip along the card's foot. QRect::bottom() is the last row inside the
// rectangle, hence the + 1: a card with top 20 and height 165 has bottom 184, so the strip runs
// from 145 to 184, 40 pixels.
QRect viewIn(const QRect &card) { return QRect(card.left(), card.bottom() - kButtons + 1, card.width() / 2, kButtons); }
// Takes what the halving leaves over, so the two buttons meet without a gap: a card 301 wide gives
// 150 to the left button and 151 to this one.
QRect updateIn(const QRect &card) {
    return QRect(card.left() + card.width() / 2, card.bottom() - kButtons + 1, card.width() - card.width() / 2, kButtons);
}
// The 20 pixel check mark in the top right corner. paintCard keeps the title 28 pixels shorter for
// it, the mark and 8 pixels of air.
QRectF checkIn(const QRect &card) { return QRectF(card.right() - kPad - 20, card.top() + kTop + 2, 20, 20); }

QStringList mainLines(const MediateInfo &row) {
    return {QStringLiteral("债务方：") + row.debtorName.value_or(QString()),
            QStringLiteral("管辖地址：") + row.jurisdictions.value_or(QString()),
            QStringLiteral("起诉金额：") + mediatetext::decimal(row.disposalAmount) + QStringLiteral("元")};
}

// The buttons under a "处置中" card's texts, in the order they stand.
const QStringList kDoingButtons{QStringLiteral("查看"), QStringLiteral("更新")};

int buttonCount(const MediateCardList *list) {
    return list->status() == CaseStatus::doing ? 2 : 0;
}

// One card for assistive technology (part 0): a list item named by its texts, holding each text (parts
// 1 to n, static texts where the card paints them) and, on "处置中", the buttons "查看" and "更新" (the
// parts after the texts). The card paints all of them, so without these a screen reader found one row
// of several cards and no button at all.
class MediateCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // With the five texts of cardTexts, part 0 is the card, 1 to 5 are its texts, 6 is "查看" and 7
    // is "更新".
    MediateCardAccessible(MediateCardList *list, int card, int part) : _list(list), _card(card), _part(part) {}
    const MediateCardList *list() const { return _list; }
    int card() const { return _card; }
    int part() const { return _part; }
    // An object can outlive its list or its row, so the methods that read the row check this
    // first. The order of the tests matters: textCount() goes through the list pointer and may run
    // only once that is known to be there.
    bool isValid() const override {
        return _list && _card < _list->cardModel()->cards().size() && _part <= textCount() + buttonCount(_list);
    }
    // A card is painted and has no QObject of its own, which is why the window and the parent are
    // found through the list.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _list ? _list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        if (!_list)
            return nullptr;
        return _part == 0 ? QAccessible::queryAccessibleInterface(_list.data()) : _list->cardAccessible(_card, 0);
    }
    int childCount() const override { return _part == 0 && isValid() ? textCount() + buttonCount(_list) : 0; }
    QAccessibleInterface *child(int index) const override {
        return index >= 0 && index < childCount() ? _list->cardAccessible(_card, index + 1) : nullptr;
    }
    // The reverse of child(): part n sits at index n - 1. A part of another card, a card itself or
    // a part that is no longer valid gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *c = dynamic_cast<const MediateCardAccessible *>(child);
        return c && _part == 0 && c->_list == _list && c->_card == _card && c->_part > 0 && c->isValid() ? c->_part - 1
                                                                                                         : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override { return childUnder(this, x, y); }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QStringList texts = _list->cardTexts(_card);
            if (_part == 0)
                return texts.join(QLatin1Char(' '));
            // Past the texts, the name comes from the button list; value() gives an empty string
            // for an index outside it.
            return _part <= texts.size() ? texts[_part - 1] : kDoingButtons.value(button());
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect r;
        if (_part == 0)
            r = _list->cardRect(_card);
        else if (_part <= textCount())
            r = _list->cardTextRect(_card, _part - 1);
        else
            r = button() == 0 ? _list->viewRect(_card) : _list->updateRect(_card);
        // The list's rectangles are relative to the viewport, while assistive technology expects
        // screen coordinates, so the corner is mapped and the size kept.
        return QRect(_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        if (_part == 0)
            return QAccessible::ListItem;
        return _part <= textCount() ? QAccessible::StaticText : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid() || !_list->isVisible()) {
            s.invisible = true;
            return s;
        }
        // Judged by the whole card, for its texts and buttons too: a part counts as on screen
        // while some of its card shows.
        s.offscreen = !_list->viewport()->rect().intersects(_list->cardRect(_card));
        const MediateInfo &row = _list->cardModel()->cards()[_card];
        if (_part == 0) {
            s.focusable = true;
            s.focused = _list->hasFocus() && _list->focusedCard() == _card;
            if (_list->status() == CaseStatus::pending) {
                s.checkable = true;
                s.checked = row.selected;
            }
        } else if (_part <= textCount()) {
            s.readOnly = true;
        } else {
            // Button 1 is "更新", greyed when the row cannot be updated. actionNames reads this
            // flag, so a grey button offers no press and doAction turns one down.
            s.disabled = button() == 1 && !mediatetext::canUpdate(row);
            // Tab reaches a button of the framed card that works.
            s.focusable = !s.disabled;
            // The list counts its focus parts from 1 for "查看" because 0 means the whole card,
            // while button() counts from 0; hence the + 1.
            s.focused = !s.disabled && _list->hasFocus() && _list->focusedCard() == _card &&
                        _list->focusedPart() == button() + 1;
        }
        return s;
    }
    // Texts give no action interface, so a screen reader does not offer to press them. The card
    // and its buttons do.
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface && (_part == 0 || _part > textCount())
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    // A card frames itself (setFocus); on "待接单" it flips its check (toggle), on "已完成" it opens
    // (press). A button presses, unless it is grey.
    QStringList actionNames() const override {
        if (!isValid())
            return {};
        if (_part > 0)
            return state().disabled ? QStringList() : QStringList{pressAction()};
        switch (_list->status()) {
        case CaseStatus::pending: return {toggleAction(), setFocusAction()};
        case CaseStatus::completed: return {pressAction(), setFocusAction()};
        case CaseStatus::doing: break;
        }
        return {setFocusAction()};
    }
    void doAction(const QString &name) override {
        // Checking against actionNames covers a vanished row, a grey button and an action that
        // does not belong to this status, so the code below can use the list and the card index
        // directly.
        if (!actionNames().contains(name) || !_list->isEnabled())
            return; // a list under an overlay takes no press
        if (name == setFocusAction()) {
            _list->setFocus(Qt::OtherFocusReason);
            _list->moveFocus(_card);
            return;
        }
        // Goes the same way as a click or a key. The second argument is true for the "更新" button
        // alone; for the card itself it is false, which toggles on "待接单" and opens on "已完成".
        _list->activate(_card, _part > 0 && button() == 1);
    }
    // The keys that do the same on the framed card.
    QStringList keyBindingsForAction(const QString &name) const override {
        // These names must follow keyPressEvent, which handles the keys themselves; a key changed
        // there has to be changed here as well.
        if (!isValid() || name == setFocusAction())
            return {};
        if (_part > 0)
            return {button() == 0 ? QStringLiteral("Return") : QStringLiteral("U")};
        return {_list->status() == CaseStatus::pending ? QStringLiteral("Space") : QStringLiteral("Return")};
    }

private:
    int textCount() const { return int(_list->cardTexts(_card).size()); }
    // Index among the buttons: with five texts, part 6 gives 0 and part 7 gives 1. For the card or
    // a text it is negative, so callers first rule those out or compare with a particular button.
    int button() const { return _part - textCount() - 1; }
    QPointer<MediateCardList> _list;
    int _card;
    int _part;
};

// The list: its cards first, then its own child widgets (the pull and load-more notes).
class MediateCardListAccessible : public QAccessibleWidget {
public:
    explicit MediateCardListAccessible(MediateCardList *list) : QAccessibleWidget(list, QAccessible::List) {}
    MediateCardList *list() const { return static_cast<MediateCardList *>(widget()); }
    int cardCount() const { return int(list()->cardModel()->cards().size()); }
    // Cards take the first indexes and the child widgets follow. With 7 cards, index 7 is the
    // first child widget; child() subtracts the card count and indexOfChild() adds it back.
    int childCount() const override { return cardCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0)
            return nullptr;
        return index < cardCount() ? list()->cardAccessible(index, 0) : QAccessibleWidget::child(index - cardCount());
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // A card's parts are children of the card and not of the list, so a part above 0 gives -1
        // here.
        if (const auto *c = dynamic_cast<const MediateCardAccessible *>(child))
            return c->list() == list() && c->part() == 0 && c->isValid() ? c->card() : -1;
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : cardCount() + i;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        // The point comes in screen coordinates and cardAt works in the viewport's. A point in the
        // gaps between cards falls through to the child widgets.
        const int card = list()->cardAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return card >= 0 ? list()->cardAccessible(card, 0) : QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface *focusChild() const override {
        const int card = list()->focusedCard();
        if (list()->hasFocus() && card >= 0 && card < cardCount()) {
            QAccessibleInterface *item = list()->cardAccessible(card, 0);
            // The framed card's button that Tab gave the keyboard to.
            const int part = list()->focusedPart();
            // Turns a focus part into the card's child index: with five texts, focus part 1 gives
            // child 5, which is part 6, "查看".
            return part > 0 ? item->child(int(list()->cardTexts(card).size()) + part - 1) : item;
        }
        return QAccessibleWidget::focusChild();
    }
};

// Qt asks its installed factories by class name; null leaves the object to the others. The cast is
// sound because the name has been compared first, so renaming the class means changing the string.
QAccessibleInterface *mediateCardListFactory(const QString &className, QObject *o) {
    if (className != QLatin1String("MediateCardList") || !o || !o->isWidgetType())
        return nullptr;
    return new MediateCardListAccessible(static_cast<MediateCardList *>(o));
}

// Paints a whole strip of cards for one model index. It asks the list for the card rectangles and
// does not use the option's, so what is painted and what a click hits agree.
class MediateCardDelegate : public QStyledItemDelegate {
public:
    MediateCardDelegate(MediateCardList *list) : QStyledItemDelegate(list), _list(list) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The height is the one that counts: cardRect assumes rows of exactly kGap plus the card
        // height. Card widths come from the viewport, not from the 300 here.
        return {300, kGap + _list->cardHeight()};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const auto *model = _list->cardModel();
        const int columns = model->columns();
        for (int c = 0; c < columns; ++c) {
            const int at = index.row() * columns + c;
            // Ends a last row that is not full, and leaves the tail row empty: with 7 cards in 3
            // columns the tail row begins at 9, past the last card.
            if (at >= model->cards().size())
                break;
            // The frame needs both the model's card and focusframe's consent; without it the
            // button ring is dropped too, by passing part 0.
            const bool focused = at == model->focusCard && focusframe::shows(_list);
            paintCard(p, opt, _list->cardRect(at), model->cards()[at], focused, focused ? model->focusPart : 0,
                      model->status);
        }
    }

private:
    static void paintCard(QPainter *p, const QStyleOptionViewItem &opt, const QRect &r, const MediateInfo &row,
                          bool focused, int focusPart, CaseStatus status) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        getCardBoxDecoration(Qt::white, 8).paint(*p, QRectF(r));
        if (focused) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
            p->setBrush(Qt::NoBrush);
            // Moved in by half the pen's 1.5 pixels, so that the stroke stays inside the card and
            // is not cut off or left behind by a repaint.
            p->drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        }
        const int left = r.left() + kPad;
        int right = r.right() - kPad;
        if (status == CaseStatus::pending) {
            NoStateRoundCheckBox::paintMark(*p, checkIn(r), row.selected);
            // Shortens the title alone; the lines below it run to textRight, under the check mark.
            right -= 28;
        }
        int y = r.top() + kTop;
        QFont f = opt.font;
        f.setPixelSize(15);
        f.setWeight(QFont::Medium);
        p->setFont(f);
        p->setPen(Qt::black);
        const QString title = row.creditorName.value_or(QString());
        p->drawText(QRect(left, y, right - left, 24), Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(title, Qt::ElideRight, right - left));
        y += 28;
        f.setPixelSize(13);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        const QFontMetrics fm(f);
        p->setPen(Colours::argb(Colours::kLabelGrey));
        const int textRight = r.right() - kPad;
        for (const QString &line : mainLines(row)) {
            p->drawText(QRect(left, y, textRight - left, kLine), Qt::AlignVCenter | Qt::AlignLeft,
                        fm.elidedText(line, Qt::ElideRight, textRight - left));
            y += kLine;
        }
        const auto divider = [&](int at) {
            p->setPen(QPen(Colours::argb(Colours::kDivider), 1));
            // The half pixel puts a 1 pixel line on the middle of a pixel row; with antialiasing
            // on, a whole coordinate would smear it over two.
            p->drawLine(QPointF(r.left() + kPad, at + 0.5), QPointF(r.right() - kPad, at + 0.5));
        };
        const QString fee = mediatetext::feeLine(row.incentiveAmount);
        if (status == CaseStatus::doing) {
            p->setPen(Colours::argb(Colours::kTheme));
            p->drawText(QRect(left, y, textRight - left, kLine), Qt::AlignVCenter | Qt::AlignLeft,
                        fm.elidedText(fee, Qt::ElideRight, textRight - left));
            const int top = r.bottom() - kButtons + 1;
            divider(top);
            p->setPen(QPen(Colours::argb(Colours::kDivider), 1));
            p->drawLine(QPointF(r.center().x() + 0.5, top + 10), QPointF(r.center().x() + 0.5, r.bottom() - 10));
            QFont bf = opt.font;
            bf.setPixelSize(14);
            p->setFont(bf);
            p->setPen(Colours::argb(Colours::kTheme));
            p->drawText(viewIn(r), Qt::AlignCenter, QStringLiteral("查看"));
            p->setPen(mediatetext::canUpdate(row) ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kStateGrey));
            p->drawText(updateIn(r), Qt::AlignCenter, QStringLiteral("更新"));
            if (focusPart > 0) {
                // The button Tab reached: ringed around its text.
                const QRect button = focusPart == 1 ? viewIn(r) : updateIn(r);
                // The width of "查看" serves both buttons, as both labels are two characters long. A
                // longer label would need its own measure.
                const int w = QFontMetrics(bf).horizontalAdvance(QStringLiteral("查看")) + 24;
                const QRectF ring(button.center().x() - w / 2.0 + 0.5, button.top() + 6.5, w, button.height() - 12);
                p->setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(ring, 6, 6);
            }
        } else {
            // 6 above and 6 below the divider, the 12 that cardTextRect adds for the fee line of a
            // card without buttons. Change them together.
            y += 6;
            divider(y);
            y += 6;
            p->setPen(Colours::argb(Colours::kTheme));
            p->drawText(QRect(left, y, textRight - left, kLine), Qt::AlignVCenter | Qt::AlignLeft,
                        fm.elidedText(fee, Qt::ElideRight, textRight - left));
        }
        p->restore();
    }
    MediateCardList *_list;
};
} // namespace

// Keeps the frame on an existing card: with card 9 framed and 5 rows left it moves to 4, and with
// no rows it becomes -1, no card. An index of -1 stays as it is.
void MediateCardModel::setCards(const QList<MediateInfo> &rows) {
    beginResetModel();
    _rows = rows;
    if (focusCard >= _rows.size())
        focusCard = int(_rows.size()) - 1;
    endResetModel();
}

// The count divides in rowCount and in cardRect, so it must be at least 1. An unchanged count
// returns early, as a reset makes the view drop its item state and lay out afresh.
void MediateCardModel::setColumns(int columns) {
    if (columns == _columns)
        return;
    beginResetModel();
    _columns = columns;
    endResetModel();
}

void MediateCardModel::setTail(bool tail) {
    if (tail == _tail)
        return;
    beginResetModel();
    _tail = tail;
    endResetModel();
}

int MediateCardModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    // Rounds up, then adds the tail row if there are cards: 7 cards in 3 columns give (7 + 2) / 3
    // = 3 rows, 4 with the tail. An empty list has no rows even with the tail set.
    return int((_rows.size() + _columns - 1) / _columns) + (_tail && !_rows.isEmpty() ? 1 : 0);
}

// One card as a single string for the row's text. Unlike cardTexts it also spells out the check or
// the buttons, since a model row has no child objects to carry them.
QString MediateCardModel::cardText(const MediateInfo &row, CaseStatus status) {
    QStringList parts{row.creditorName.value_or(QString())};
    parts << mainLines(row) << mediatetext::feeLine(row.incentiveAmount);
    if (status == CaseStatus::pending)
        parts << (row.selected ? QStringLiteral("已勾选") : QStringLiteral("未勾选"));
    if (status == CaseStatus::doing)
        parts << QStringLiteral("查看") << (mediatetext::canUpdate(row) ? QStringLiteral("更新") : QStringLiteral("更新（不可用）"));
    return parts.join(QLatin1Char(' '));
}

QVariant MediateCardModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList cards;
        // Joins the cards of this row, fewer in a last row that is not full. The tail row finds
        // none and gives an empty string.
        for (int c = 0; c < _columns; ++c) {
            const int at = index.row() * _columns + c;
            if (at < _rows.size())
                cards << cardText(_rows[at], status);
        }
        return cards.join(QStringLiteral("；"));
    }
    if (role == kRowRole)
        return index.row();
    return {};
}

MediateCardList::MediateCardList(CaseStatus status, QWidget *parent)
    : RefreshListView(parent), _model(new MediateCardModel(this)), _status(status) {
    // Column changes run through this helper: resizeEvent schedules it and it calls relayout.
    _widthLayout = new SettledLayout(this, {.layout = [this](int) { relayout(); }});
    // A function static, so the factory is installed once however many lists are made.
    static const bool installed = [] {
        QAccessible::installFactory(mediateCardListFactory);
        return true;
    }();
    (void)installed;
    // Qt keeps the first interface made for an object; one made while the list view was still being
    // built is Qt's own table of rows, which goes so that the next query makes the list of cards.
    if (QAccessible::isActive())
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this);
            iface && !dynamic_cast<MediateCardListAccessible *>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    // The model keeps its own copy of the status, which its texts and the delegate read; it is set
    // before the view gets the model.
    _model->status = status;
    setModel(_model);
    setItemDelegate(new MediateCardDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";border:none;}"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setAccessibleName(QStringLiteral("案件列表"));
}

MediateCardList::~MediateCardList() {
    // The card objects go while the list is still whole, before its members and base classes are
    // taken down.
    _cardAccessibles.clear();
}

int MediateCardList::cardHeight() const { return heightFor(_status); }

void MediateCardList::setCards(const QList<MediateInfo> &rows) {
    // A card keeps its interfaces while it shows the same case (a check flipped, a page appended), so a
    // screen reader that holds one still finds it; otherwise they stand for cases that go now.
    const QList<MediateInfo> before = _model->cards();
    // Holds while the old rows are a prefix of the new ones by mediateId. Going from 10 rows to 20
    // with the same first ten keeps the objects; a shorter list or a different id at some position
    // does not.
    bool kept = before.size() <= rows.size();
    QList<int> flipped;
    for (int i = 0; kept && i < before.size(); ++i) {
        kept = before[i].mediateId == rows[i].mediateId;
        if (before[i].selected != rows[i].selected)
            flipped << i;
    }
    // Must come before the model takes the new rows, otherwise an old object would answer for
    // whichever case now stands at its index.
    if (!kept)
        _cardAccessibles.clear();
    _model->setCards(rows);
    // A "更新" that went grey with the reload no longer holds the keyboard.
    if (!focusParts().contains(_model->focusPart))
        _model->focusPart = 0;
    relayout();
    if (!QAccessible::isActive())
        return;
    if (!kept) {
        announceFocusedCard();
        return;
    }
    // Sent after the model has the new rows, so a reader that asks back gets the new check. The
    // checked bit in the event says which state changed, not its new value.
    for (const int card : std::as_const(flipped)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent ev(cardAccessible(card, 0), changed);
        QAccessible::updateAccessibility(&ev);
    }
}

// The order fixes the part numbers: text i is part i + 1 and its rectangle is cardTextRect(card,
// i). Missing values stay as texts, so a valid card has five and its buttons keep their numbers.
QStringList MediateCardList::cardTexts(int card) const {
    if (card < 0 || card >= _model->cards().size())
        return {};
    const MediateInfo &row = _model->cards()[card];
    return QStringList{row.creditorName.value_or(QString())} << mainLines(row)
                                                             << mediatetext::feeLine(row.incentiveAmount);
}

QRect MediateCardList::cardTextRect(int card, int line) const {
    const QRect r = cardRect(card);
    if (!r.isValid() || line < 0 || line > 4)
        return {};
    // As the card paints them: the title, the three main lines, the fee line (below a divider where
    // no buttons follow).
    if (line == 0)
        return QRect(r.left() + kPad, r.top() + kTop, r.width() - 2 * kPad, 24);
    int top = r.top() + kTop + 28 + (line - 1) * kLine;
    if (line == 4 && _status != CaseStatus::doing)
        top += 12;
    return QRect(r.left() + kPad, top, r.width() - 2 * kPad, kLine);
}

QAccessibleInterface *MediateCardList::cardAccessible(int card, int part) const {
    // One key for each pair: the part fills the low 16 bits and the card the bits above. Card 2,
    // part 6 gives 2 * 65536 + 6 = 131078.
    const quint64 key = (quint64(quint32(card)) << 16) | quint64(quint16(part));
    return _cardAccessibles.get(
        key, [&] { return new MediateCardAccessible(const_cast<MediateCardList *>(this), card, part); });
}

// Does nothing unless the list has the keyboard and a card is framed, so callers need not check.
// It reads the model, which therefore has to be updated before the call.
void MediateCardList::announceFocusedCard() {
    const int card = _model->focusCard;
    if (!QAccessible::isActive() || !hasFocus() || card < 0 || card >= _model->cards().size())
        return;
    // The card, or its button that Tab gave the keyboard to.
    QAccessibleInterface *item = cardAccessible(card, 0);
    const int part = _model->focusPart;
    QAccessibleEvent ev(part > 0 ? item->child(int(cardTexts(card).size()) + part - 1) : item, QAccessible::Focus);
    QAccessible::updateAccessibility(&ev);
}

void MediateCardList::relayout() {
    // The columns of the list's whole width: the bar the rows bring does not change them.
    _model->setColumns(_widthLayout->grid(kMinCard).columns);
    viewport()->update();
}

void MediateCardList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    _widthLayout->schedule();
}

// Takes the row's top from the view, so the result moves with scrolling, and its width from the
// viewport. At 1000 pixels and 3 columns a card is (1000 - 40 - 40) / 3 = 306 wide; card 4 is row
// 1, column 1, and starts at 20 + 326 = 346. The lower bound of 1 keeps the rectangle valid in a
// very narrow list.
QRect MediateCardList::cardRect(int card) const {
    const int columns = _model->columns();
    if (card < 0 || card >= _model->cards().size())
        return {};
    const QRect row = visualRect(_model->index(card / columns));
    const int w = viewport()->width();
    const CardGeometry g{columns, std::max(1, (w - 2 * kSide - (columns - 1) * kGap) / columns)};
    return g.card(QRect(0, row.top(), w, kGap + cardHeight()), card % columns);
}

// Empty unless the status is doing, so a hit test against it fails where no buttons are painted.
QRect MediateCardList::viewRect(int card) const {
    return _status == CaseStatus::doing && cardRect(card).isValid() ? viewIn(cardRect(card)) : QRect();
}
QRect MediateCardList::updateRect(int card) const {
    return _status == CaseStatus::doing && cardRect(card).isValid() ? updateIn(cardRect(card)) : QRect();
}

int MediateCardList::cardAt(const QPoint &p) const {
    const QModelIndex index = indexAt(p);
    if (!index.isValid())
        return -1;
    // The view knows rows only, so the cards of the row are tried in turn. The gaps give -1, and
    // so does the tail row, whose indexes have empty rectangles.
    for (int c = 0; c < _model->columns(); ++c) {
        const int at = index.row() * _model->columns() + c;
        if (cardRect(at).contains(p))
            return at;
    }
    return -1;
}

// Checks the index itself, so callers may pass -1 when no card is framed. The update flag matters
// for the doing status alone, and a row that cannot be updated emits nothing.
void MediateCardList::activate(int card, bool update) {
    if (card < 0 || card >= _model->cards().size())
        return;
    switch (_status) {
    case CaseStatus::pending:
        emit checkToggled(card);
        break;
    case CaseStatus::doing:
        if (update) {
            if (mediatetext::canUpdate(_model->cards()[card]))
                emit updateClicked(card);
        } else {
            emit viewClicked(card);
        }
        break;
    case CaseStatus::completed:
        emit viewClicked(card);
        break;
    }
}

void MediateCardList::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const int card = cardAt(at);
    RefreshListView::mouseReleaseEvent(e);
    if (card < 0 || e->button() != Qt::LeftButton)
        return;
    moveFocus(card);
    if (_status == CaseStatus::doing) {
        if (viewRect(card).contains(at))
            activate(card, false);
        else if (updateRect(card).contains(at))
            activate(card, true);
        return; // elsewhere on the card does nothing
    }
    activate(card, false);
}

void MediateCardList::moveFocus(int card) {
    if (_model->cards().isEmpty())
        return;
    // Clamping lets the arrow keys pass plain sums: with 7 cards in 3 columns, Down from card 5
    // asks for 8 and lands on 6, and Left from card 0 stays there.
    card = std::clamp(card, 0, int(_model->cards().size()) - 1);
    // Leaving a button for its own card counts as a move as well, so the screen reader hears that
    // the whole card has the focus again.
    const bool moved = card != _model->focusCard || _model->focusPart != 0;
    _model->focusCard = card;
    _model->focusPart = 0; // another card is framed whole
    scrollTo(_model->index(card / _model->columns()));
    viewport()->update();
    if (moved)
        announceFocusedCard();
}

void MediateCardList::focusInEvent(QFocusEvent *e) {
    RefreshListView::focusInEvent(e);
    // Reached by Tab: a card is framed, so the next Tab finds its buttons; by Shift+Tab, from the control
    // after the list, the framed card's last button that works has the keyboard.
    if ((e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) && !_model->cards().isEmpty()) {
        if (_model->focusCard < 0)
            moveFocus(0);
        // Read after moveFocus has framed a card, as the parts depend on it. Shift+Tab lands on 2
        // with a working "更新", on 1 if it is grey, and on 0 where the card has no buttons.
        _model->focusPart = e->reason() == Qt::BacktabFocusReason ? focusParts().constLast() : 0;
        viewport()->update();
    }
    // Qt tells a screen reader of the list itself after this event: the framed card follows it.
    QMetaObject::invokeMethod(this, &MediateCardList::announceFocusedCard, Qt::QueuedConnection);
}

void MediateCardList::focusOutEvent(QFocusEvent *e) {
    RefreshListView::focusOutEvent(e);
    viewport()->update(); // the frame and the ring go
}

// The stops Tab makes on the framed card: 0 the card, 1 "查看", 2 "更新" if it works. 0 is in the list
// from the start, so taking the last element is valid even with no card framed.
QList<int> MediateCardList::focusParts() const {
    QList<int> parts{0};
    const int card = _model->focusCard;
    if (_status == CaseStatus::doing && card >= 0 && card < _model->cards().size()) {
        parts << 1;
        if (mediatetext::canUpdate(_model->cards()[card]))
            parts << 2;
    }
    return parts;
}

bool MediateCardList::focusNextPrevChild(bool next) {
    // Tab walks the framed card's buttons before it leaves the list.
    if (hasFocus() && _model->focusCard >= 0) {
        const QList<int> parts = focusParts();
        const qsizetype at = parts.indexOf(_model->focusPart);
        const qsizetype to = at + (next ? 1 : -1);
        // With stops 0, 1, 2, Tab from 1 goes to 2, and from 2 it asks for index 3 and leaves the
        // list; Shift+Tab from 0 leaves as well. A part that is no longer among the stops gives -1
        // and also leaves.
        if (at >= 0 && to >= 0 && to < parts.size()) {
            setFocusPart(parts[to]);
            return true;
        }
    }
    return RefreshListView::focusNextPrevChild(next);
}

// Takes the part as given; it has to come from focusParts, or the ring could land on a grey
// button.
void MediateCardList::setFocusPart(int part) {
    _model->focusPart = part;
    viewport()->update();
    announceFocusedCard();
}

void MediateCardList::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // The list view would tell a screen reader that a row of cards has the focus (the first when the
    // list gets the keyboard); the framed card is what has it, and announceFocusedCard tells that.
    QAbstractItemView::currentChanged(current, previous);
}

void MediateCardList::keyPressEvent(QKeyEvent *e) {
    // Without a framed card focusCard is -1, and this stands in with 0. Right and Down test for
    // that themselves, so the first press frames card 0 and does not skip past it.
    const int focus = std::max(0, _model->focusCard);
    const int columns = _model->columns();
    switch (e->key()) {
    case Qt::Key_Left:
        moveFocus(focus - 1);
        return;
    case Qt::Key_Right:
        moveFocus(_model->focusCard < 0 ? 0 : focus + 1);
        return;
    case Qt::Key_Up:
        moveFocus(focus - columns);
        return;
    case Qt::Key_Down:
        moveFocus(_model->focusCard < 0 ? 0 : focus + columns);
        return;
    case Qt::Key_Space:
        if (_status == CaseStatus::pending) {
            activate(_model->focusCard, false);
            return;
        }
        // Reached outside the pending status. With the whole card framed Space is left to the base
        // class, while on a button it presses that button.
        if (_model->focusPart > 0) {
            activate(_model->focusCard, _model->focusPart == 2);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The button Tab reached, or the card's "查看".
        activate(_model->focusCard, _model->focusPart == 2);
        return;
    case Qt::Key_U:
        if (_status == CaseStatus::doing) {
            // Works from any part of the card, with no need to Tab to the button first. On a grey
            // "更新" activate emits nothing, yet the key still counts as handled.
            activate(_model->focusCard, true);
            return;
        }
        break;
    default:
        break;
    }
    RefreshListView::keyPressEvent(e);
}
