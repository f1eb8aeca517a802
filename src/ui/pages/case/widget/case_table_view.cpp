#include "ui/pages/case/widget/case_table_view.h"

#include "res/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kSide = 12; // padding inside a cell

void paintCell(QPainter &p, const QRect &r, const QString &text, Qt::Alignment align, const QFont &font, QColor color) {
    p.setFont(font);
    p.setPen(color);
    const QRect inner = r.adjusted(kSide / 2, 0, -kSide / 2, 0);
    p.drawText(inner, int(align | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, inner.width()));
}

class TableHeader : public QWidget {
public:
    explicit TableHeader(CaseTableView *table) : QWidget(table), _table(table) {
        setFixedHeight(CaseTableView::kRowHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Colours::argb(0xFFF7F8FA));
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        const QRect row(0, 0, _table->viewport()->width(), height());
        const auto rects = _table->columnRects(row);
        for (int i = 0; i < rects.size(); ++i)
            paintCell(p, rects[i], _table->columns()[i].title, _table->columns()[i].align, f, Qt::black);
    }

private:
    CaseTableView *_table;
};

class TableDelegate : public QStyledItemDelegate {
public:
    explicit TableDelegate(CaseTableView *table) : QStyledItemDelegate(table), _table(table) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {1, CaseTableView::kRowHeight}; // rows follow the table's width
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        p->save();
        const bool current = opt.state & QStyle::State_HasFocus || opt.state & QStyle::State_Selected;
        const bool hover = opt.state & QStyle::State_MouseOver;
        p->fillRect(opt.rect, current ? Colours::argb(Colours::kSelectedRow) : hover ? Colours::argb(0xFFFAFAFA) : Qt::white);
        p->fillRect(QRect(opt.rect.left(), opt.rect.bottom(), opt.rect.width(), 1), Colours::argb(Colours::kDivider));
        QFont f = opt.font;
        f.setPixelSize(13);
        const auto rects = _table->columnRects(opt.rect);
        const QStringList cells = _table->tableModel()->cells(index.row());
        for (int i = 0; i < rects.size() - 1 && i < cells.size(); ++i)
            paintCell(*p, rects[i], cells[i], _table->columns()[i].align, f, Colours::argb(Colours::kLabelGrey));
        const auto actions = _table->tableModel()->actions(index.row());
        for (int a = 0; a < actions.size(); ++a) {
            const QRect ar = _table->actionRect(index.row(), a).translated(0, opt.rect.top() - _table->visualRect(index).top());
            paintCell(*p, ar, actions[a].text, Qt::AlignCenter, f,
                      actions[a].enabled ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kDisabledGrey));
        }
        if (current && _table->hasFocus()) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p->drawRect(QRectF(opt.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        p->restore();
    }

private:
    CaseTableView *_table;
};
} // namespace

void CaseTableModel::setRows(int count, Cells cells, Actions actions, bool appended) {
    _cells = std::move(cells);
    _actions = std::move(actions);
    if (appended && count > _count) {
        beginInsertRows({}, _count, count - 1);
        _count = count;
        endInsertRows();
        emit dataChanged(index(0), index(std::max(0, _count - 1)));
        return;
    }
    beginResetModel();
    _count = count;
    endResetModel();
}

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
    setModel(_model);
    setItemDelegate(new TableDelegate(this));
    setStyleSheet(QStringLiteral("QListView{background:white;}"));
    setAttribute(Qt::WA_Hover);
    _header = new TableHeader(this);
}

QList<QRect> CaseTableView::columnRects(const QRect &row) const {
    // Columns share the width by their flex; one whose share falls below its minimum takes the
    // minimum and the others share what is left.
    QList<int> widths(_columns.size(), 0);
    QList<bool> fixed(_columns.size(), false);
    for (bool changed = true; changed;) {
        changed = false;
        int flexTotal = 0, space = row.width();
        for (int i = 0; i < _columns.size(); ++i) {
            if (fixed[i])
                space -= _columns[i].minWidth;
            else
                flexTotal += _columns[i].flex;
        }
        for (int i = 0; i < _columns.size(); ++i) {
            if (fixed[i]) {
                widths[i] = _columns[i].minWidth;
                continue;
            }
            widths[i] = flexTotal ? std::max(0, space) * _columns[i].flex / flexTotal : 0;
            if (widths[i] < _columns[i].minWidth) {
                fixed[i] = true;
                changed = true;
            }
        }
    }
    QList<QRect> out;
    int x = row.left();
    for (int i = 0; i < _columns.size(); ++i) {
        const int w = i + 1 == _columns.size() ? row.right() + 1 - x : widths[i];
        out << QRect(x, row.top(), w, row.height());
        x += w;
    }
    return out;
}

QRect CaseTableView::actionRect(int row, int action) const {
    const auto actions = _model->actions(row);
    if (action < 0 || action >= actions.size() || _columns.isEmpty())
        return {};
    const QRect r = visualRect(_model->index(row));
    const QRect cell = columnRects(r).last();
    const int w = cell.width() / int(actions.size());
    return QRect(cell.left() + action * w, r.top(), w, r.height());
}

void CaseTableView::trigger(int row, int action) {
    const auto actions = _model->actions(row);
    if (action >= 0 && action < actions.size() && actions[action].enabled)
        emit actionTriggered(row, action);
}

void CaseTableView::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const QModelIndex index = indexAt(at);
    RefreshListView::mouseReleaseEvent(e);
    if (!index.isValid() || e->button() != Qt::LeftButton)
        return;
    const int count = int(_model->actions(index.row()).size());
    for (int a = 0; a < count; ++a)
        if (actionRect(index.row(), a).contains(at)) {
            trigger(index.row(), a);
            return;
        }
}

void CaseTableView::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        trigger(currentIndex().row(), e->modifiers() & Qt::ShiftModifier ? 1 : 0);
        return;
    }
    RefreshListView::keyPressEvent(e);
}

void CaseTableView::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    _header->update();
}
