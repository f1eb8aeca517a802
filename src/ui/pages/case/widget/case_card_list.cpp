#include "ui/pages/case/widget/case_card_list.h"

#include "res/theme.h"
#include "ui/widgets/status_button.h"
#include "ui/widgets/decorated_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {
constexpr int kSide = 15;    // from the list's edges
constexpr int kGap = 12;     // between cards
constexpr int kPadding = 14; // inside a card
constexpr int kLine = 22;
constexpr int kTitle = 26;
const int kCardRole = Qt::UserRole + 1;

// Where the card lies in its item: a whole line leaves the sides free; a grid cell the gap before it.
QRect cardIn(const QRect &item, const CaseCardList *list) {
    if (list->isGrid())
        return item.adjusted(list->gridGap(), list->gridGap(), 0, 0);
    return item.adjusted(kSide, kGap, -kSide, 0);
}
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
                                     "QPushButton:focus{border:2px solid " QSS_THEME_FOCUS_DEEP ";}"));
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

class CaseCardDelegate : public QStyledItemDelegate {
public:
    CaseCardDelegate(int lineCount, CaseCardList *list) : QStyledItemDelegate(list), _lines(lineCount), _list(list) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        if (_list->isGrid() && _list->gridSize().isValid())
            return _list->gridSize(); // a grid cell: the card and the gap before it
        return {300, kGap + 2 * kPadding + kTitle + _lines * kLine};
    }
    // A card's button lies where the card shows it.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &opt, const QModelIndex &) const override {
        editor->setGeometry(buttonIn(cardIn(opt.rect, _list)));
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const auto card = index.data(kCardRole).value<CaseCard>();
        const QRect r = cardIn(opt.rect, _list);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        getCardBoxDecoration().paint(*p, QRectF(r));
        if (opt.state & QStyle::State_HasFocus || opt.state & QStyle::State_Selected) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        int y = r.top() + kPadding;
        const int right = card.buttonText.isEmpty() ? r.right() - kPadding : buttonIn(r).left() - 12;
        QFont f = opt.font;
        if (!card.title.isEmpty()) {
            f.setPixelSize(15);
            f.setWeight(QFont::Medium);
            p->setFont(f);
            p->setPen(Qt::black);
            const QRect tr(r.left() + kPadding, y, right - r.left() - kPadding - 90, kTitle);
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(f).elidedText(card.title, Qt::ElideRight, tr.width()));
            y += kTitle;
        }
        f.setPixelSize(13);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        const QFontMetrics fm(f);
        for (const auto &[label, value] : card.lines) {
            const int lw = fm.horizontalAdvance(label);
            p->setPen(card.greyLabels ? Colours::argb(Colours::kLabelGrey) : QColor(Qt::black));
            p->drawText(QRect(r.left() + kPadding, y, lw, kLine), Qt::AlignVCenter, label);
            p->setPen(Colours::argb(Colours::kLabelGrey));
            const QRect vr(r.left() + kPadding + lw, y, right - r.left() - kPadding - lw, kLine);
            p->drawText(vr, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(value, Qt::ElideRight, vr.width()));
            y += kLine;
        }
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
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts;
        if (!c.title.isEmpty())
            parts << c.title;
        for (const auto &[label, value] : c.lines)
            parts << label + value;
        if (!c.status.isEmpty())
            parts << c.status;
        return parts.join(QLatin1Char(' '));
    }
    return {};
}

CaseCardList::CaseCardList(int lineCount, QWidget *parent)
    : RefreshListView(parent), _model(new CaseCardModel(this)), _lineCount(lineCount) {
    setModel(_model);
    setItemDelegate(new CaseCardDelegate(lineCount, this));
    setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";}"));
    // The arrow keys move between the cards' buttons on their own: the card whose button takes the
    // keyboard, however it got it, comes into view and becomes the current card.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || now->parentWidget() != viewport())
            return;
        for (int r = 0; r < _model->cards().size(); ++r) {
            const QModelIndex index = _model->index(r);
            if (indexWidget(index) == now) {
                scrollTo(index);
                if (selectionModel())
                    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
                return;
            }
        }
    });
}

void CaseCardList::setCards(const QList<CaseCard> &cards) {
    // The row whose button has the keyboard gets it back on its new button (a page appended by
    // load-more lays the cards out anew).
    int focusedRow = -1;
    if (QWidget *f = QApplication::focusWidget(); f && viewport()->isAncestorOf(f))
        for (int r = 0; r < _model->cards().size() && focusedRow < 0; ++r)
            if (indexWidget(_model->index(r)) == f)
                focusedRow = r;
    _model->setCards(cards);
    for (int r = 0; r < cards.size(); ++r) {
        const CaseCard &card = cards[r];
        if (card.buttonText.isEmpty())
            continue;
        auto *b = new CardButton(card.buttonText, viewport());
        // A screen reader says what the card holds after the button's own text.
        b->setAccessibleDescription(_model->data(_model->index(r), Qt::AccessibleTextRole).toString());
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
    if (focusedRow >= 0 && focusedRow < cards.size())
        if (QWidget *b = indexWidget(_model->index(focusedRow)))
            b->setFocus(Qt::OtherFocusReason);
}

QAbstractButton *CaseCardList::button(int row) const {
    if (row < 0 || row >= _model->cards().size())
        return nullptr;
    return qobject_cast<QAbstractButton *>(indexWidget(_model->index(row)));
}

QRect CaseCardList::buttonRect(int row) const {
    if (row < 0 || row >= _model->cards().size() || _model->cards()[row].buttonText.isEmpty())
        return {};
    return buttonIn(cardRect(row));
}

QRect CaseCardList::cardRect(int row) const {
    if (row < 0 || row >= _model->cards().size())
        return {};
    return cardIn(visualRect(_model->index(row)), this);
}

void CaseCardList::setGrid(int minCardWidth, int gap) {
    _minCardWidth = minCardWidth;
    _gridGap = gap;
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    layGrid();
}

void CaseCardList::layGrid() {
    if (_minCardWidth <= 0)
        return;
    const int w = viewport()->width();
    _columns = std::max(1, (w - _gridGap) / (_minCardWidth + _gridGap));
    // Each cell holds a card and the gap before it; the gap after the last column is what is left.
    const QSize cell(std::max(1, (w - _gridGap) / _columns), _gridGap + 2 * kPadding + kTitle + _lineCount * kLine);
    if (gridSize() != cell)
        setGridSize(cell);
}

void CaseCardList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    layGrid();
}

void CaseCardList::mouseReleaseEvent(QMouseEvent *e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    RefreshListView::mouseReleaseEvent(e);
    if (index.isValid() && buttonRect(index.row()).contains(e->position().toPoint()))
        emit buttonClicked(index.row());
}

void CaseCardList::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        !_model->cards().value(currentIndex().row()).buttonText.isEmpty()) {
        emit buttonClicked(currentIndex().row());
        return;
    }
    RefreshListView::keyPressEvent(e);
}
