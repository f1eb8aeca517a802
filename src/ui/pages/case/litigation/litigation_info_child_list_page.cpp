/*
 * Shows the sub-cases given to the constructor as a grid of tiles in a scrolling column. The tiles
 * are built once, in list order, and each keeps its own case id; a click or key press on one looks
 * up the page stack around it and pushes the read-only case page there. The list is not followed
 * afterwards, so changed data needs a new page.
 */
#include "ui/pages/case/litigation/litigation_info_child_list_page.h"

#include "res/theme.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/status_button.h"
#include "ui/pages/case/widget/text_item.h"
#include "ui/pages/case/case_routes.h"
#include "ui/router/app_router.h"
#include "view_model/case/review/review_material_items.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// A tile tappable over its whole surface, and from the keyboard.
class SubCaseTile : public QFrame {
public:
    SubCaseTile(QString caseId, QWidget *parent) : QFrame(parent), _caseId(std::move(caseId)) {
        setObjectName(QStringLiteral("subCaseTile"));
        // The selectors name the tile, so the background and border do not spread to the labels
        // inside. The border needs both focus and the keyboardFocus property.
        setStyleSheet(QStringLiteral("#subCaseTile{background:%1;border-radius:8px;}"
                                     "#subCaseTile[keyboardFocus=true]:focus{border:1px solid %2;}")
                          .arg(Colours::argb(Colours::kSelectedRow).name(), Colours::argb(Colours::kTheme).name()));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QString caseId() const { return _caseId; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        // A release outside the tile opens nothing, so a press can be cancelled by dragging away.
        if (rect().contains(e->position().toPoint()))
            open();
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            open();
        else
            QFrame::keyPressEvent(e);
    }

private:
    void open() {
        // A sub-case is only ever followed here, never moved on.
        if (PageStack *stack = PageStack::of(this))
            AppRouter::pushNamed(stack, caseroutes::litigationCaseDetailReadOnly, _caseId);
    }
    QString _caseId;
};

} // namespace

LitigationInfoChildListPage::LitigationInfoChildListPage(QList<CaseInfo> subCases, QWidget *parent)
    : QWidget(parent), _subCases(std::move(subCases)) {
    QVBoxLayout *v = fillWithScrollColumn(this, QStringLiteral("subCaseColumn"));
    QWidget *column = v->parentWidget();
    v->setContentsMargins(0, 20, 0, 20);
    // The columns count the card's whole width, the 20 kept free at either edge included.
    _grid = new ColumnGrid(360, 20, 20, column);
    _grid->setSideMargins(20);
    // One height for all tiles, whether they carry one chip or two; the contents of buildTile()
    // have to fit in it.
    _grid->setCellHeight(98);
    // The tiles stand at the top of the card: the grid keeps its own height (the rows it holds, not
    // the rows it held at one column) and packs them upwards.
    _grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _grid->layout()->setAlignment(Qt::AlignTop);
    for (const CaseInfo &info : _subCases)
        _grid->addCell(buildTile(info));
    v->addWidget(_grid, 0, Qt::AlignTop);
    v->addStretch(1);
}

// Puts four text lines on the left and the status chips on the right.
QWidget *LitigationInfoChildListPage::buildTile(const CaseInfo &info) {
    auto *tile = new SubCaseTile(info.caseId.value_or(QString()), this);
    tile->setAccessibleName(info.debtorName.value_or(QString()));
    auto *h = new QHBoxLayout(tile);
    h->setContentsMargins(12, 8, 12, 8);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // A missing value becomes an empty text and its line stays, so the same field stands at the
    // same height in each tile.
    auto line = [tile](const QString &label, const std::optional<QString> &value) {
        return buildCaseTextItem(label, value.value_or(QString()), std::nullopt, tile);
    };
    lines->addWidget(line(QStringLiteral("债权人"), info.partyACoName));
    lines->addWidget(line(QStringLiteral("债务人"), info.debtorName));
    lines->addWidget(line(QStringLiteral("管辖地址"), info.debtorDomicileArea));
    lines->addWidget(line(QStringLiteral("起诉金额"), reviewformat::decimalAmount(info.sueAmount)));
    // The stretch gives the lines the spare width, while the chips keep to what they need.
    h->addLayout(lines, 1);
    auto *chips = new QVBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new StatusButton(getLitigationStatusDescription(info.litigationStatus), std::nullopt, 60,
                                      std::nullopt, std::nullopt, tile),
                     0, Qt::AlignRight);
    // The repayment chip comes second, under the litigation status, and does not replace it.
    if (info.isRepayment)
        chips->addWidget(new StatusButton(QStringLiteral("待还款"), StatusButtonType::warning, 60, std::nullopt,
                                          std::nullopt, tile),
                         0, Qt::AlignRight);
    // Takes up the height left over, which keeps one or two chips at the top.
    chips->addStretch();
    h->addLayout(chips);
    return tile;
}
