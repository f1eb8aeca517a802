#include "ui/widgets/company_select_dialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "res/theme.h"
#include "ui/widgets/tappable_rows.h"
#include "view_model/base/company_select_model.h"

CompanySelectMenu::CompanySelectMenu(const QStringList &names, int selectedRow, MenuPosition position, QWidget *parent)
    : ModalOverlay(parent), _position(position) {
    setAccessibleName(QStringLiteral("切换机构"));
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("companyMenuList"));
    _list->setAccessibleName(QStringLiteral("切换机构"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setUniformItemSizes(true);
    _list->setStyleSheet(QStringLiteral(
        "QListWidget{background:white;border-radius:6px;outline:0;font-size:13px;color:" QSS_TEXT_BLACK
        ";padding:4px 0;}"
        "QListWidget::item{padding-left:16px;padding-right:16px;border:none;}"
        "QListWidget::item:hover{padding-left:16px;background:" QSS_HOVER ";}"
        "QListWidget::item:selected{padding-left:16px;background:" QSS_SELECTED_TINT ";color:" QSS_TEXT_BLACK ";}"));
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, _list);
        item->setSizeHint(QSize(kWidth, kEntryHeight));
        item->setToolTip(name);
    }
    _list->setCurrentRow(std::clamp(selectedRow, 0, int(names.size()) - 1));
    // A tap, Return and a screen reader's press choose the organisation alike.
    tappablerows::onTap(_list, this, [this](const QModelIndex &i) {
        if (auto *stack = PageStack::of(this))
            if (auto *r = stack->routeOf(this))
                stack->removeRoute(r, i.row());
    });
    setFocusProxy(_list);
}

QRect CompanySelectMenu::contentRect() const { return _list->geometry(); }

void CompanySelectMenu::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_list, p);
    if (p >= 1.0)
        _list->setFocus();
}

void CompanySelectMenu::resizeEvent(QResizeEvent *) { place(); }

void CompanySelectMenu::place() {
    const int rows = _list->count();
    // Up to eight entries show at once; more scroll inside the menu.
    int h = std::min(rows, 8) * kEntryHeight + 8;
    const int w = std::min(kWidth, std::max(120, width() - 16));
    int x = _position.left ? *_position.left : width() - _position.right - w;
    int y = _position.top;
    // Moved inward where it would not fit.
    x = std::clamp(x, 8, std::max(8, width() - w - 8));
    const int room = height() - _position.bottom - 8;
    if (y + h > room) {
        y = std::max(8, room - h);
        h = std::min(h, room - y);
    }
    _list->setGeometry(x, y, w, std::max(kEntryHeight, h));
}

void CompanySelectMenu::paintEvent(QPaintEvent *) {
    // A pop-up menu dims nothing; only its own shadow shows.
    paintCardShadow(QRectF(_list->geometry()), 6);
}

QCoro::Task<void> CompanySelectDialog::show(QWidget *context, CompanySelectModel *model,
                                            std::optional<MenuPosition> position) {
    QPointer<CompanySelectModel> guard(model);
    (void)model->loadData();
    const QList<Company> companies = model->companies();
    if (companies.isEmpty() || !context)
        co_return;
    PageStack *stack = PageStack::of(context);
    if (!stack)
        co_return;
    QStringList names;
    int selectedRow = 0;
    for (int i = 0; i < companies.size(); ++i) {
        names.append(companies[i].companyName.value_or(QString()));
        if (model->selectedCompany() && model->selectedCompany()->id == companies[i].id)
            selectedRow = i;
    }
    auto *menu = new CompanySelectMenu(names, selectedRow, position.value_or(MenuPosition{}));
    const auto chosen = co_await awaitRoute<int>(stack->pushOverlay(menu), context);
    if (!chosen || !guard || *chosen < 0 || *chosen >= companies.size())
        co_return;
    guard->upSelectedCompany(companies[*chosen]);
}
