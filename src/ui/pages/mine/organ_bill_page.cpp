#include "ui/pages/mine/organ_bill_page.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A member's cell: rank, avatar, then the name and, at the right end, the amount. Where the cells are too
// narrow for the amount beside a name of a sensible width, the amount goes under the name (still at the right
// end), so a name is cut only where it is longer than the cell itself.
class MemberCell : public QWidget {
public:
    MemberCell(const OrganBillRankItem &member, int position) {
        setObjectName(QStringLiteral("memberCell"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#memberCell{background:" QSS_STEP_BACKGROUND ";border-radius:5px;}"));
        setFixedHeight(OrganMemberGrid::kCellHeight);
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(10, 0, 12, 0);
        _row->setSpacing(kGap);
        const QString picture = OrganBillModel::rankPicture(position);
        if (!picture.isEmpty()) {
            _rank = financeui::picture(picture, 24);
            _rank->setAccessibleName(QStringLiteral("第") + QString::number(position + 1) + QStringLiteral("名"));
        } else {
            _rank = financeui::text(OrganBillModel::rankText(position), 13, financeui::grey());
            _rank->setMinimumWidth(22);
            _rank->setAlignment(Qt::AlignCenter);
        }
        _rank->setObjectName(QStringLiteral("rank"));
        _row->addWidget(_rank);
        const QString url = member.headImgUrl;
        QPointer<QWidget> guard(this);
        std::function<void()> onClick;
        if (!url.isEmpty())
            onClick = [guard, url] {
                if (guard)
                    startBigImagePreview(guard, url);
            };
        // Without an address the default avatar stands in, with nothing to enlarge.
        QWidget *avatar = url.isEmpty() ? ImageHelper::buildImage(std::nullopt, 36, 36, 18)
                                        : new MyImageWidget(36, url, 36, Qt::KeepAspectRatioByExpanding, onClick, 18);
        avatar->setFixedSize(kAvatar, kAvatar);
        avatar->setAccessibleName(member.employeeName + QStringLiteral("的头像"));
        _row->addWidget(avatar);
        _texts = new QBoxLayout(QBoxLayout::LeftToRight);
        _texts->setSpacing(kGap);
        // A long name is cut, never the amount beside it.
        _name = financeui::elidedText(member.employeeName, 15, Qt::black);
        _name->setObjectName(QStringLiteral("memberName"));
        _texts->addWidget(_name, 1);
        _amount = financeui::text(StringUtils::formatAmount(member.totalAmount) + QStringLiteral("元"), 15,
                                  financeui::blue());
        _amount->setObjectName(QStringLiteral("memberAmount"));
        _texts->addWidget(_amount);
        _row->addLayout(_texts, 1);
        setAccessibleName(_rank->accessibleName() + QLatin1Char(' ') + member.employeeName + QLatin1Char(' ') +
                          _amount->text());
    }
    // Whether a cell of this width has no room for the amount beside a name of a sensible width.
    bool needsUnder(int width) const {
        for (const QLabel *l : {_rank, _name, _amount})
            l->ensurePolished(); // their sizes come from their style sheets
        const QMargins m = _row->contentsMargins();
        const int beside =
            width - m.left() - m.right() - _rank->sizeHint().width() - kAvatar - 3 * kGap - _amount->sizeHint().width();
        const QFontMetrics fm(_name->font());
        return beside < std::min(fm.horizontalAdvance(_name->text()), fm.horizontalAdvance(kSensibleName));
    }
    void setUnder(bool under) {
        if (under == (_texts->direction() == QBoxLayout::TopToBottom))
            return;
        _texts->setDirection(under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        _texts->setSpacing(under ? 2 : kGap);
        _texts->setAlignment(_amount, under ? Qt::AlignRight : Qt::Alignment());
        _texts->setStretchFactor(_name, under ? 0 : 1);
        // Under each other, the two lines stand together in the middle of the cell.
        _texts->setContentsMargins(0, under ? 6 : 0, 0, under ? 6 : 0);
    }

private:
    static constexpr int kGap = 10;
    static constexpr int kAvatar = 36;
    // What a name may take before the amount goes under it: about five characters.
    static inline const QString kSensibleName = QStringLiteral("欧阳明衡律");
    QHBoxLayout *_row;
    QBoxLayout *_texts;
    QLabel *_rank;
    QLabel *_name;
    QLabel *_amount;
};
} // namespace

// ---- OrganMemberGrid ------------------------------------------------------------------------------

OrganMemberGrid::OrganMemberGrid(const QList<OrganBillRankItem> &members, QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(kGap);
    for (int i = 0; i < members.size(); ++i)
        _cells << new MemberCell(members.at(i), i);
    place(1);
    // The columns, and the cells' texts beside or under their figures, follow the grid's width once it has
    // settled.
    _widthLayout = new SettledLayout(this, {.layout = [this](int width) { fit(width); }});
}

int OrganMemberGrid::heightFor(int w) const {
    if (_cells.isEmpty())
        return 0;
    const int columns = columnsAt(w);
    const int rows = int((_cells.size() + columns - 1) / columns);
    return rows * kCellHeight + (rows - 1) * kGap;
}

void OrganMemberGrid::place(int columns) {
    if (columns == _columns)
        return;
    _columns = columns;
    for (QWidget *cell : _cells)
        _grid->removeWidget(cell);
    for (int c = 0; c < _grid->columnCount(); ++c)
        _grid->setColumnStretch(c, 0);
    for (int i = 0; i < _cells.size(); ++i)
        _grid->addWidget(_cells.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        _grid->setColumnStretch(c, 1);
    // The grid has as many rows as the columns leave: the row list measures it again.
    QPointer<OrganMemberGrid> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            FinanceRowList::heightChangedInside(self);
    });
}

void OrganMemberGrid::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _widthLayout->schedule();
}

int OrganMemberGrid::columnsAt(int width) const { return _widthLayout->grid(width, kSlot).columns; }

void OrganMemberGrid::fit(int width) {
    const int columns = columnsAt(width);
    place(columns);
    // Decided by the grid's width (not by the cells' own, which their layout changes), for all the cells at
    // once, so they read alike.
    const int cellWidth = (width - (columns - 1) * kGap) / columns;
    const bool under = std::any_of(_cells.cbegin(), _cells.cend(), [cellWidth](QWidget *c) {
        return static_cast<MemberCell *>(c)->needsUnder(cellWidth);
    });
    for (QWidget *c : std::as_const(_cells))
        static_cast<MemberCell *>(c)->setUnder(under);
}

// ---- OrganBillPage --------------------------------------------------------------------------------

OrganBillPage::OrganBillPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OrganBillPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    _provider = new ProviderWidget<OrganBillModel>(
        new OrganBillModel,
        [this](ProviderWidget<OrganBillModel> *, OrganBillModel *m, QWidget *current) { return build(m, current); },
        [](OrganBillModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

QList<MyExpansionTile *> OrganBillPage::groups() const {
    QList<MyExpansionTile *> out;
    if (_list)
        for (int i = 0; i < _list->rowCount(); ++i)
            if (auto *t = _list->rowWidget(i)->findChild<MyExpansionTile *>())
                out << t;
    return out;
}

QWidget *OrganBillPage::build(OrganBillModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->refresh(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无账单"));
    if (!_list || current != _list) {
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("organBillList"));
        _list->setAccessibleName(QStringLiteral("机构账单"));
        _list->setEnablePullUp(false);
        m->refreshController().attach(_list.data());
        connect(_list, &RefreshListView::refreshRequested, _list, [m] { (void)m->refresh(); });
        connect(_list, &FinanceRowList::rowActivated, this, [this](int row) {
            if (auto *w = _list->rowWidget(row))
                if (auto *t = w->findChild<MyExpansionTile *>())
                    t->toggle();
        });
    }
    const auto &groups = m->list();
    QPointer<FinanceRowList> list(_list);
    _list->showItems(int(groups.size()), [m, list, &groups](int i) {
        const OrganBillRankInfo &info = groups.at(i);
        auto *row = new QWidget;
        row->setAttribute(Qt::WA_TranslucentBackground);
        auto *title = financeui::text(info.companyName, 13, Qt::black);
        auto *grid = new OrganMemberGrid(info.list);
        QPointer<QWidget> guard(row);
        auto *tile = new MyExpansionTile(title, {grid}, info.expanded, QMargins(14, 12, 14, 12), QMargins(14, 0, 14, 14),
                                         [m, i, list, guard](bool expanded) {
                                             // Kept in the record, so every rebuild shows it as left.
                                             m->setExpanded(i, expanded);
                                             if (list && guard)
                                                 list->rowHeightChanged(guard);
                                         });
        tile->setObjectName(QStringLiteral("organGroup"));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("#organGroup{background:white;border-radius:5px;}"));
        tile->header()->setAccessibleName(info.companyName);
        auto *l = new QVBoxLayout(row);
        l->setContentsMargins(14, 0, 14, 12);
        l->addWidget(tile);
        return FinanceRowList::Row{row, info.companyName};
    });
    return _list;
}
