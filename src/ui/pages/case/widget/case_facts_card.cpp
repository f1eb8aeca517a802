#include "ui/pages/case/widget/case_facts_card.h"
#include "ui/widgets/settled_layout.h"

#include "ui/widgets/decorated_box.h"

#include <QLabel>

#include "res/theme.h"
#include "util/string_utils.h"
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCellHeight = 40;
constexpr int kColumnGap = 10;
constexpr int kPadding = 12;

QWidget *factCell(const QString &label, const QString &value, QWidget *parent) {
    auto *cell = new QLabel(parent);
    cell->setTextFormat(Qt::RichText);
    cell->setText(u"<span style=\"color:" QSS_TEXT_HINT "\">%1</span><span style=\"color:" QSS_TEXT_DARK
                  "\">%2</span>"_s.arg(label.toHtmlEscaped(), value.toHtmlEscaped()));
    QFont f = cell->font();
    f.setPixelSize(13);
    cell->setFont(f);
    cell->setWordWrap(true);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->setAccessibleName(StringUtils::withoutBreakHints(label + value));
    return cell;
}

} // namespace



CaseFactsCard::CaseFactsCard(QList<QPair<QString, QString>> cells, QWidget *parent)
    : QWidget(parent), _box(new QWidget(this)) {
    for (const auto &[label, value] : cells)
        _cells.append(factCell(label, value, _box));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The columns count the card's whole width with the room of a scroll bar around it given back, so the
    // bar's coming does not change them.
    _heightFit = new SettledLayout(_box, {.key = [this](int width) { return _heightFit->grid(width, kSlot).columns; },
                                          .layout = [this](int) { relayout(); }});
}

int CaseFactsCard::columnsAt(int width) const { return _heightFit->gridAtOwnerWidth(width, kSlot).columns; }

int CaseFactsCard::heightForWidth(int w) const {
    const int columns = columnsAt(w);
    const int rows = (int(_cells.size()) + columns - 1) / columns;
    return rows * kCellHeight + 2 * kPadding;
}

QSize CaseFactsCard::sizeHint() const { return {480, heightForWidth(480)}; }

void CaseFactsCard::resizeEvent(QResizeEvent *) {
    // The cells move at once (nothing outside follows them); the card's least height, which its parent
    // lays out by, follows once the width has settled: set here, it would resize the card inside its
    // own resize.
    _box->setGeometry(rect());
    placeCells(width());
    _heightFit->schedule();
}

void CaseFactsCard::relayout() {
    placeCells(width());
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void CaseFactsCard::placeCells(int width) {
    const int inner = width - 2 * kPadding;
    _columns = columnsAt(width);
    const int cellWidth = (inner - (_columns - 1) * kColumnGap) / _columns;
    for (int i = 0; i < _cells.size(); ++i) {
        const int row = i / _columns, col = i % _columns;
        _cells[i]->setGeometry(kPadding + col * (cellWidth + kColumnGap), kPadding + row * kCellHeight, cellWidth,
                               kCellHeight);
    }
}

void CaseFactsCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    getCardBoxDecoration().paint(p, rect());
}

