#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/detail/member_info_page.h"
#include "ui/pages/address_list/widget/address_widgets.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/widget_row_list.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int kCellWidth = 270;
constexpr int kGap = 20;
constexpr int kCellHeight = 78;
constexpr int kHeaderHeight = 40;
} // namespace


AddressListSearchPage::AddressListSearchPage(QWidget *parent)
    : QWidget(parent), _model(new AddressListSearchModel(this)) {
    setObjectName(QStringLiteral("AddressListSearchPage"));
    fillBackground(this, Qt::white);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new MyAppBar(QStringLiteral("查询"), Qt::white, this));
    v->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, this));
    _search = new CommonSearchView(QStringLiteral("查询"), [this](const QString &text) { refresh(text); }, this);
    v->addWidget(_search);
    // A search page opens with the keyboard in its field: what is typed at once is the keyword.
    PageStack::focusOnOpen(_search->field());
    _stack = new QStackedLayout;
    v->addLayout(_stack, 1);
    _list = new WidgetRowList(this);
    _list->setObjectName(QStringLiteral("searchResult"));
    _list->setAccessibleName(QStringLiteral("查询结果"));
    _stack->addWidget(_list);
    connect(_list, &RefreshListView::refreshRequested, this, [this] {
        // A pull-down (or F5) reloads with the keyword the field shows; the list shows its outcome.
        QPointer<AddressListSearchPage> self(this);
        _model->refreshController().attach(_list);
        [](QPointer<AddressListSearchPage> self, QString keyword) -> QCoro::Task<void> {
            AddressListSearchModel *model = self->_model;
            co_await model->refresh(false, keyword);
            if (!self)
                co_return;
            model->refreshController().detach();
            model->showErrorMessage();
        }(self, _search->field()->text());
    });
    // The cells' columns follow the list's width once it has settled; new results are laid out through the
    // same helper, so it knows the columns they were laid out in.
    _widthLayout =
        new SettledLayout(this, {.measure = SettledLayout::Measure::areaWidth,
                                 .area = [this] { return _list; },
                                 .key = [this](int width) { return _widthLayout->grid(width, kCellWidth).columns; },
                                 .layout = [this](int) { rebuild(); }});
    connect(_model, &BaseModel::changed, _widthLayout, &SettledLayout::layoutNow);
    _widthLayout->layoutNow();
    (void)_model->initData();
}

AddressListSearchPage::~AddressListSearchPage() { _model->dispose(); }

void AddressListSearchPage::refresh(const QString &keyword) { (void)_model->refresh(false, keyword); }

void AddressListSearchPage::reload() { refresh(_search->field()->text()); }

void AddressListSearchPage::mousePressEvent(QMouseEvent *event) {
    // A click beside the field takes the keyboard focus away from it.
    if (_search->field()->hasFocus())
        _search->field()->clearFocus();
    QWidget::mousePressEvent(event);
}

void AddressListSearchPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _widthLayout->schedule();
}

void AddressListSearchPage::rebuild() {
    if (_stateView) {
        _stack->removeWidget(_stateView);
        _stateView->deleteLater();
        _stateView = nullptr;
    }
    _cells.clear();
    _sections.clear();
    _list->clearRows();
    if (_model->isBusy()) {
        _stateView = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        _stateView = new ViewStateErrorWidget(_model->viewStateError(), [this] { reload(); }, this);
    } else if (_model->isEmpty() || _model->list().isEmpty()) {
        _stateView = new ViewStateNoSearchWidget({}, this);
    }
    if (_stateView) {
        _stateView->setObjectName(QStringLiteral("searchState"));
        _stack->addWidget(_stateView);
        _stack->setCurrentWidget(_stateView);
        return;
    }
    _stack->setCurrentWidget(_list);
    // The columns of the list's whole width; the cells share the width that keeps the scroll bar's room.
    const SettledLayout::Grid grid = _widthLayout->grid(kCellWidth);
    const int available = grid.room;
    _columns = grid.columns;
    const int cellWidth = std::max(80, (available - 2 * 15 - (_columns - 1) * kGap) / _columns);
    for (int s = 0; s < _model->list().size(); ++s) {
        const AddressListItem &org = _model->list().at(s);
        const QString title = org.company.companyName.value_or(QString());
        auto *header = new QWidget;
        auto *hv = new QVBoxLayout(header);
        hv->setContentsMargins(15, 10, 15, 0);
        hv->setSpacing(6);
        auto *label = new QLabel(title, header);
        label->setObjectName(QStringLiteral("searchSection"));
        label->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
        hv->addWidget(label);
        hv->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, header));
        _list->addRow(header, kHeaderHeight, title);
        _sections << title;
        for (int at = 0; at < org.empList.size(); at += _columns) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(15, 5, 15, 5);
            h->setSpacing(kGap);
            QStringList names;
            for (int m = at; m < std::min<int>(int(org.empList.size()), at + _columns); ++m) {
                Emp member = org.empList.at(m);
                // The member page offers what the signed-in user may do in this member's organisation.
                member.myRole = org.role;
                auto *cell = new RowButton(row);
                cell->setObjectName(QStringLiteral("searchMember"));
                // The width counted for the columns at most: a list narrowed short of the next count of columns
                // narrows its cells with it, never pushes them past its edge.
                cell->setFixedHeight(kCellHeight - 10);
                cell->setMaximumWidth(cellWidth);
                cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                auto *ch = new QHBoxLayout(cell);
                ch->setContentsMargins(10, 0, 10, 0);
                ch->setSpacing(10);
                QWidget *avatar = ImageHelper::buildImage(member.headImgUrl, 32, 32, 16);
                avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
                ch->addWidget(avatar);
                auto *name = new QLabel(member.employeeName.value_or(QString()), cell);
                name->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
                name->setAttribute(Qt::WA_TransparentForMouseEvents);
                ch->addWidget(name, 1);
                cell->setText(name->text());
                cell->setAccessibleName(name->text());
                cell->setAccessibleDescription(title);
                connect(cell, &QAbstractButton::clicked, this, [this, s, m] { openMember(s, m); });
                h->addWidget(cell, 1);
                _cells << cell;
                names << name->text();
            }
            // An unfilled place keeps the cells of the last row their width.
            for (int m = int(org.empList.size()); m < at + _columns; ++m)
                h->addStretch(1);
            h->addStretch(0);
            _list->addRow(row, kCellHeight, names.join(QLatin1Char(' ')));
        }
    }
    linkArrowKeys(_cells);
}

void AddressListSearchPage::openMember(int section, int member) {
    if (section < 0 || section >= _model->list().size())
        return;
    const AddressListItem &org = _model->list().at(section);
    if (member < 0 || member >= org.empList.size())
        return;
    Emp emp = org.empList.at(member);
    emp.myRole = org.role;
    // The search does not wait for the member page and reloads nothing after it.
    DialogHelper::openRightWindow(new MemberInfoPage(emp), this, QStringLiteral("成员主页"));
}
