#include "ui/pages/case/mediate/mediate_card_list.h"

#include "res/theme.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/decorated_box.h"
#include "view_model/case/mediate/mediate_list_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
constexpr int kMinCard = 260;
constexpr int kGap = 20;
constexpr int kSide = 20;
constexpr int kPad = 14;
constexpr int kLine = 20;
constexpr int kTop = 12; // above the title
constexpr int kButtons = 40;
const int kRowRole = Qt::UserRole + 1;

int heightFor(CaseStatus s) {
    switch (s) {
    case CaseStatus::pending:
        return 145;
    case CaseStatus::doing:
        return 165;
    case CaseStatus::completed:
        return 140;
    }
    return 145;
}

struct CardGeometry {
    int columns;
    int width;
    QRect card(const QRect &row, int column) const {
        return QRect(row.left() + kSide + column * (width + kGap), row.top() + kGap, width, row.height() - kGap);
    }
};

QRect viewIn(const QRect &card) { return QRect(card.left(), card.bottom() - kButtons + 1, card.width() / 2, kButtons); }
QRect updateIn(const QRect &card) {
    return QRect(card.left() + card.width() / 2, card.bottom() - kButtons + 1, card.width() - card.width() / 2, kButtons);
}
QRectF checkIn(const QRect &card) { return QRectF(card.right() - kPad - 20, card.top() + kTop + 2, 20, 20); }

QStringList mainLines(const MediateInfo &row) {
    return {QStringLiteral("债务方：") + row.debtorName.value_or(QString()),
            QStringLiteral("管辖地址：") + row.jurisdictions.value_or(QString()),
            QStringLiteral("起诉金额：") + mediatetext::decimal(row.disposalAmount) + QStringLiteral("元")};
}

class MediateCardDelegate : public QStyledItemDelegate {
public:
    MediateCardDelegate(MediateCardList *list) : QStyledItemDelegate(list), _list(list) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {300, kGap + _list->cardHeight()};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const auto *model = _list->cardModel();
        const int columns = model->columns();
        for (int c = 0; c < columns; ++c) {
            const int at = index.row() * columns + c;
            if (at >= model->cards().size())
                break;
            paintCard(p, opt, _list->cardRect(at),
                      model->cards()[at], at == model->focusCard && _list->hasFocus(), model->status);
        }
    }

private:
    static void paintCard(QPainter *p, const QStyleOptionViewItem &opt, const QRect &r, const MediateInfo &row,
                          bool focused, CaseStatus status) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        getCardBoxDecoration(Qt::white, 8).paint(*p, QRectF(r));
        if (focused) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        }
        const int left = r.left() + kPad;
        int right = r.right() - kPad;
        if (status == CaseStatus::pending) {
            NoStateRoundCheckBox::paintMark(*p, checkIn(r), row.selected);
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
        } else {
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

void MediateCardModel::setCards(const QList<MediateInfo> &rows) {
    beginResetModel();
    _rows = rows;
    if (focusCard >= _rows.size())
        focusCard = int(_rows.size()) - 1;
    endResetModel();
}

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
    return int((_rows.size() + _columns - 1) / _columns) + (_tail && !_rows.isEmpty() ? 1 : 0);
}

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
    _model->status = status;
    setModel(_model);
    setItemDelegate(new MediateCardDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";border:none;}"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setAccessibleName(QStringLiteral("案件列表"));
}

int MediateCardList::cardHeight() const { return heightFor(_status); }

void MediateCardList::setCards(const QList<MediateInfo> &rows) {
    _model->setCards(rows);
    relayout();
}

void MediateCardList::relayout() {
    const int w = viewport()->width();
    const int columns = std::max(1, (w - 2 * kSide + kGap) / (kMinCard + kGap));
    _model->setColumns(columns);
    viewport()->update();
}

void MediateCardList::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    relayout();
}

QRect MediateCardList::cardRect(int card) const {
    const int columns = _model->columns();
    if (card < 0 || card >= _model->cards().size())
        return {};
    const QRect row = visualRect(_model->index(card / columns));
    const int w = viewport()->width();
    const CardGeometry g{columns, std::max(1, (w - 2 * kSide - (columns - 1) * kGap) / columns)};
    return g.card(QRect(0, row.top(), w, kGap + cardHeight()), card % columns);
}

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
    for (int c = 0; c < _model->columns(); ++c) {
        const int at = index.row() * _model->columns() + c;
        if (cardRect(at).contains(p))
            return at;
    }
    return -1;
}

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
    card = std::clamp(card, 0, int(_model->cards().size()) - 1);
    _model->focusCard = card;
    scrollTo(_model->index(card / _model->columns()));
    viewport()->update();
}

void MediateCardList::keyPressEvent(QKeyEvent *e) {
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
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(_model->focusCard, false);
        return;
    case Qt::Key_U:
        if (_status == CaseStatus::doing) {
            activate(_model->focusCard, true);
            return;
        }
        break;
    default:
        break;
    }
    RefreshListView::keyPressEvent(e);
}
