/*
 * Paints organisation hits straight from the adapter's items and turns presses into row signals.
 * The delegate and the view's hit test both take the button's place from one helper, so the drawn
 * button and the clickable area stay the same. The join flag chosen at construction decides the
 * interaction: with buttons a press yields joinClicked, without them rowActivated, and mouse,
 * keyboard and the pressable parts follow the same split. The signals carry just a row number,
 * valid for the list as it stands at that moment.
 */
#include "ui/pages/address_list/widget/organization_list_view.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/tappable_rows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QSvgRenderer>

namespace {
constexpr int kSide = 20;
constexpr int kIcon = 24;
constexpr int kButtonW = 72;
constexpr int kButtonH = 30;

// QRect::right() is left + width - 1, so a row 300 by 64 at the origin gives x = 299 - 20 - 72 =
// 207 and y = 31 - 15 = 16.
QRect buttonIn(const QRect &row) {
    return QRect(row.right() - kSide - kButtonW, row.center().y() - kButtonH / 2, kButtonW, kButtonH);
}

class OrganizationDelegate : public QStyledItemDelegate {
public:
    OrganizationDelegate(ItemListAdapter<OrganizationItem> *adapter, QString idPrefix, bool withButton, QObject *parent)
        : QStyledItemDelegate(parent), _adapter(adapter), _prefix(std::move(idPrefix)), _button(withButton),
          _icon(QStringLiteral(":/images/organ/icon_company.svg")) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {300, OrganizationListView::kRowHeight};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        // The item is fetched by row on each paint; without an adapter or an item for that row
        // nothing is drawn.
        const OrganizationItem *item = _adapter ? _adapter->itemAt(idx.row()) : nullptr;
        if (!item)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = opt.rect;
        // Hover and selection share one fill, drawn first so that the rest lies on it.
        if (opt.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            p->fillRect(r, Colours::argb(Colours::kSelectedRow));
        const QRect iconRect(r.left() + kSide, r.center().y() - kIcon / 2, kIcon, kIcon);
        _icon.render(p, QRectF(iconRect));
        const int textLeft = iconRect.right() + 12;
        const int textRight = (_button ? buttonIn(r).left() - 12 : r.right() - kSide);
        // With a button, a row 300 wide has text from 55 to 195, so 140; in a very narrow row the
        // difference turns negative and is held at 0.
        const int textW = std::max(0, textRight - textLeft);
        QFont f = opt.font;
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(Qt::black);
        const QString name = item->companyName.value_or(QString());
        p->drawText(QRect(textLeft, r.center().y() - 20, textW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(name, Qt::ElideRight, textW));
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Colours::argb(Colours::kStateGrey));
        p->drawText(QRect(textLeft, r.center().y() + 2, textW, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(_prefix + item->id, Qt::ElideRight, textW));
        if (_button) {
            const QRect br = buttonIn(r);
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::white);
            p->drawRoundedRect(QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
            f.setPixelSize(13);
            p->setFont(f);
            p->setPen(Colours::argb(Colours::kTheme));
            p->drawText(br, Qt::AlignCenter, QStringLiteral("申请加入"));
        }
        p->fillRect(QRectF(r.left() + kSide, r.bottom() - 0.8, r.width() - 2 * kSide, 0.8),
                    Colours::argb(Colours::kDivider));
        if (focusframe::shows(opt)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            // The button leaves a white brush set, which would fill the frame and cover the row.
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        p->restore();
    }

private:
    ItemListAdapter<OrganizationItem> *_adapter;
    QString _prefix;
    bool _button;
    // Mutable because paint() is const and QSvgRenderer::render() is not; one renderer serves all
    // rows.
    mutable QSvgRenderer _icon;
};
} // namespace

OrganizationListView::OrganizationListView(ItemListAdapter<OrganizationItem> *adapter, const QString &idPrefix,
                                           bool withJoinButton, QWidget *parent)
    : RefreshListView(parent), _withButton(withJoinButton) {
    setItemDelegate(new OrganizationDelegate(adapter, idPrefix, withJoinButton, this));
    setModel(adapter);
    setMouseTracking(true);
    // The row takes the click, or its button does (mouseReleaseEvent); a screen reader presses either.
    tappablerows::Tap tap;
    // With buttons tap stays empty, so the row itself has no action and only the button part
    // emits.
    if (!_withButton) {
        tap = [this](const QModelIndex &i) { emit rowActivated(i.row()); };
        connect(this, &QAbstractItemView::clicked, this, tap);
    }
    QList<tappablerows::Part> parts;
    if (_withButton)
        parts << tappablerows::Part{QStringLiteral("申请加入"),
                                    [this](const QModelIndex &i) { return buttonRect(i.row()); },
                                    [this](const QModelIndex &i) { emit joinClicked(i.row()); }};
    tappablerows::pressable(this, tap, parts);
}

QString OrganizationListView::spokenText(const OrganizationItem &item, const QString &idPrefix, bool withJoinButton) {
    QString text = item.companyName.value_or(QString()) + QLatin1Char(' ') + idPrefix + item.id;
    if (withJoinButton)
        text += QStringLiteral(" 申请加入");
    return text;
}

// An empty rect contains no point, so a click can be tested against the result without checking
// the row or the button flag first.
QRect OrganizationListView::buttonRect(int row) const {
    if (!_withButton || !model() || row < 0 || row >= model()->rowCount())
        return {};
    return buttonIn(visualRect(model()->index(row, 0)));
}

void OrganizationListView::mouseReleaseEvent(QMouseEvent *e) {
    // The row is found before the base handler runs, as that may emit clicked and let a slot
    // change the list; afterwards buttonRect() checks the row number against the current model.
    const QModelIndex index = indexAt(e->position().toPoint());
    RefreshListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && index.isValid() && buttonRect(index.row()).contains(e->position().toPoint()))
        emit joinClicked(index.row());
}

void OrganizationListView::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (enter && currentIndex().isValid()) {
        // The keyboard's press of a row is the press of what the row offers: its button, or the row.
        if (_withButton)
            emit joinClicked(currentIndex().row());
        else
            emit rowActivated(currentIndex().row());
        // Handled here, so the base class does not act on the same key as well.
        return;
    }
    RefreshListView::keyPressEvent(e);
}
