/*
 * Shows one organisation from two sources: the profile texts come from the model and are refreshed
 * whenever it signals a change, while the member rows are built from the page's own copy of the
 * address list item. Administrators also get two tiles in the profile. Members, settings and
 * applications open in side windows; each opening is a coroutine that waits for the window to
 * close and then reloads what may have changed, after checking that the page still exists. A
 * change of a member's role comes back earlier, through a signal, and rebuilds the rows at once.
 * The page's width decides where the tiles stand.
 */
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/detail/company_info_edit_page.h"
#include "ui/pages/address_list/detail/member_info_page.h"
#include "ui/pages/address_list/review/apply_manager_page.h"
#include "ui/pages/address_list/widget/address_widgets.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/address_list/address_list_model.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
// The object name is more than a handle for styles: rebuildProfile() finds the label by it.
QLabel *valueLabel(const QString &objectName, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    // Fixed to rich text because setLabelled() supplies HTML, so Qt need not guess the format from
    // the content.
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size:13px;"));
    return l;
}

// An identifier or a count keeps its line whole (never "demo-" above "org-1"); the flow row of the
// profile moves it under the other values instead.
void setLabelled(QLabel *l, const QString &label, const QString &value, bool whole = false) {
    // Both parts are escaped, so a name such as "A&B" or one with "<" in it appears as written
    // instead of being read as markup. They go in with a single arg() call: a "%2" inside the
    // label is then left alone and not replaced by the value.
    const QString spans = QStringLiteral("<span style='color:" QSS_TEXT_HINT
                                         "'>%1</span><span style='color:" QSS_LINK_BLUE_SOFT "'>%2</span>")
                              .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    l->setText(whole ? QStringLiteral("<div style='white-space:nowrap'>%1</div>").arg(spans) : spans);
    // Screen readers get the plain text, without the markup.
    l->setAccessibleName(label + value);
}
} // namespace

// The item is moved into _item first, and the initialisers after it read _item, not the emptied
// parameter. The manager flag is worked out once from the member list and stays the same for the
// life of the page, even if a role changes later.
CompanyInfoPage::CompanyInfoPage(AddressListItem item, AddressListModel *book, QWidget *parent)
    : QWidget(parent), _item(std::move(item)), _book(book),
      _isLawFirm(_item.company.companyType() == CompanyType::lawFirm),
      _manager(CompanyInfoModel::isManager(_item.empList)) {
    // The tiles' place follows the page's width once it has settled.
    _narrowLayout = new SettledLayout(this, {.key = [](int width) { return width < 560 ? 1 : 0; },
                                             .layout = [this](int width) { placeTiles(width); }});
    setObjectName(QStringLiteral("CompanyInfoPage"));
    // The model works on its own copy of the company, so reloading it does not change _item.
    _model = new CompanyInfoModel(_item.company, _manager, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *cardWidget = new QWidget(this);
    cardWidget->setObjectName(QStringLiteral("companyCard"));
    cardWidget->setAttribute(Qt::WA_StyledBackground, true);
    cardWidget->setStyleSheet(QStringLiteral("#companyCard{background:white;border-radius:5px;}"));
    outer->addWidget(cardWidget);
    auto *card = new QVBoxLayout(cardWidget);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(10);

    // The profile block.
    _profile = new QWidget(cardWidget);
    _profile->setObjectName(QStringLiteral("companyProfile"));
    _profile->setAttribute(Qt::WA_StyledBackground, true);
    _profile->setStyleSheet(QStringLiteral("#companyProfile{background:" QSS_SELECTED_ROW ";border-radius:5px;}"));
    auto *grid = new QGridLayout(_profile);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    auto *icon = new QSvgWidget(QStringLiteral(":/images/address_list/icon_company.svg"), _profile);
    icon->setFixedSize(24, 24);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    auto *texts = new QWidget(_profile);
    _profileLayout = new QVBoxLayout(texts);
    _profileLayout->setContentsMargins(0, 0, 0, 0);
    _profileLayout->setSpacing(8);
    auto *name = new QLabel(texts);
    name->setObjectName(QStringLiteral("companyName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color:" QSS_TEXT ";font-size:15px;font-weight:500;"));
    _profileLayout->addWidget(name);
    // The three values in a row that wraps in a narrow window, the description under them.
    auto *facts = new QWidget(texts);
    auto *flow = new FlowLayout(facts, 18, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(valueLabel(QStringLiteral("companyId"), facts));
    flow->addWidget(valueLabel(QStringLiteral("companyPeople"), facts));
    flow->addWidget(valueLabel(QStringLiteral("companyCorporate"), facts));
    _profileLayout->addWidget(facts);
    _profileLayout->addWidget(valueLabel(QStringLiteral("companyDescription"), texts));
    grid->addWidget(texts, 0, 1);
    grid->setColumnStretch(1, 1);
    // For other members _tiles, _newMember, _settings and _badge stay null, which placeTiles() and
    // rebuildProfile() allow for.
    if (_manager) {
        _tiles = new QWidget(_profile);
        auto *tileRow = new QHBoxLayout(_tiles);
        tileRow->setContentsMargins(0, 0, 0, 0);
        tileRow->setSpacing(10);
        auto *tile = new ProfileTile(QStringLiteral("新的成员"), QStringLiteral(":/images/address_list/icon_new_member.svg"),
                                     _tiles);
        tile->setObjectName(QStringLiteral("newMemberTile"));
        _newMember = tile;
        _badge = tile->badge();
        auto *settings = new ProfileTile(_isLawFirm ? QStringLiteral("律所设置") : QStringLiteral("机构设置"),
                                         QStringLiteral(":/images/address_list/icon_setting.svg"), _tiles);
        settings->setObjectName(QStringLiteral("settingsTile"));
        _settings = settings;
        tileRow->addWidget(tile);
        tileRow->addWidget(settings);
        tileRow->addStretch(1);
        grid->addWidget(_tiles, 0, 2, Qt::AlignTop);
        // Has to follow the addWidget() above, since placeTiles() looks up where the tiles stand
        // in the grid.
        placeTiles(width());
        connect(tile, &QAbstractButton::clicked, this, [this] { (void)openApplications(); });
        connect(settings, &QAbstractButton::clicked, this, [this] { (void)openSettings(); });
    }

    // The profile and the members scroll together, so a low window clips neither.
    auto *scroll = new QScrollArea(cardWidget);
    scroll->setObjectName(QStringLiteral("companyMembers"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    _members = new QWidget(scroll);
    _members->setObjectName(QStringLiteral("companyMemberList"));
    _members->setStyleSheet(QStringLiteral("#companyMemberList{background:white;}"));
    auto *column = new QVBoxLayout(_members);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The profile was made under the card; it moves into the scrolled widget here, together with
    // its labels and tiles.
    _profile->setParent(_members);
    column->addWidget(_profile);
    // The rows have a layout of their own, so rebuildMembers() can empty it without removing the
    // profile above or the stretch below. addLayout() takes ownership of it.
    _membersLayout = new QVBoxLayout;
    _membersLayout->setContentsMargins(0, 0, 0, 0);
    _membersLayout->setSpacing(0);
    column->addLayout(_membersLayout);
    column->addStretch(1);
    scroll->setWidget(_members);
    card->addWidget(scroll, 1);

    // Connected before initData(), so that what it loads reaches the labels. Until then the page
    // shows the data it was given.
    connect(_model, &BaseModel::changed, this, &CompanyInfoPage::rebuildProfile);
    rebuildProfile();
    rebuildMembers();
    _model->initData();
}

// The model is a child of this page and is still alive here; the parent deletes it afterwards.
CompanyInfoPage::~CompanyInfoPage() { _model->dispose(); }

// Replaces the texts and keeps the widgets, so a refresh loses neither the focus nor the place of
// the tiles. The labels are looked up by object name inside _profile and used without a null test,
// so renaming one in the constructor means renaming it here as well.
void CompanyInfoPage::rebuildProfile() {
    const Company &c = _model->company();
    auto *name = _profile->findChild<QLabel *>(QStringLiteral("companyName"));
    name->setText(c.companyName.value_or(QString()));
    name->setAccessibleName(name->text());
    // The last argument keeps the identifier on one line; the count below uses it too, while the
    // names and the description may wrap.
    setLabelled(_profile->findChild<QLabel *>(QStringLiteral("companyId")), QStringLiteral("机构ID："), c.id, true);
    setLabelled(_profile->findChild<QLabel *>(QStringLiteral("companyPeople")), QStringLiteral("成员人数："),
                QString::number(c.totalPeople), true);
    setLabelled(_profile->findChild<QLabel *>(QStringLiteral("companyCorporate")), QStringLiteral("负责人："),
                c.corporateName.value_or(QString()));
    setLabelled(_profile->findChild<QLabel *>(QStringLiteral("companyDescription")),
                _isLawFirm ? QStringLiteral("律所简介：") : QStringLiteral("机构简介："),
                c.companyDescription.value_or(QString()));
    // For staff _newMember is null, the cast gives null as well, and the badge is skipped.
    if (auto *tile = qobject_cast<ProfileTile *>(_newMember))
        tile->setBadge(CompanyInfoModel::badgeText(_model->applyCount()));
}

// Throws the rows away and builds them again from _item.empList, with the keyboard focus kept by
// position. If the second of three rows had it, the new second row gets it. The focused row has to
// be found first, while the old buttons are still in _rows.
void CompanyInfoPage::rebuildMembers() {
    QAbstractButton *focused = nullptr;
    int focusedRow = -1;
    for (int i = 0; i < _rows.size(); ++i) {
        if (_rows[i]->hasFocus())
            focusedRow = i;
    }
    // Takes items from the front until none is left; dividers are in the same layout and go as
    // well.
    while (auto *child = _membersLayout->takeAt(0)) {
        // Deferred, so that a button whose event is still being handled outlives this call.
        if (child->widget())
            child->widget()->deleteLater();
        // takeAt() hands over the layout item, and deleting it does not delete the widget it stood
        // for.
        delete child;
    }
    // The old buttons are about to go, so no pointer to them may stay in the list.
    _rows.clear();
    for (int i = 0; i < _item.empList.size(); ++i) {
        const Emp &e = _item.empList.at(i);
        auto *rowButton = new RowButton(_members);
        rowButton->setObjectName(QStringLiteral("memberRow"));
        rowButton->setFixedHeight(52);
        auto *h = new QHBoxLayout(rowButton);
        h->setContentsMargins(10, 0, 10, 0);
        h->setSpacing(10);
        // Created without a parent; the layout gives it the row as parent in addWidget().
        QWidget *avatar = ImageHelper::buildImage(e.headImgUrl, 32, 32, 16);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(avatar);
        auto *name = new QLabel(e.employeeName.value_or(QString()), rowButton);
        name->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(name);
        QString accessible = name->text();
        // A role without a badge text adds nothing. Otherwise the badge is also appended to the
        // accessible name, after a space, so that the role is heard and not just seen.
        if (const auto badge = roleBadgeText(e.role)) {
            auto *b = makeRoleBadge(*badge, rowButton);
            b->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(b);
            accessible += QLatin1Char(' ') + *badge;
        }
        h->addStretch(1);
        rowButton->setText(accessible);
        rowButton->setAccessibleName(accessible);
        // The position is captured, not the member: openMember() reads the entry at the time of
        // the click and so gets the current role.
        connect(rowButton, &QAbstractButton::clicked, this, [this, i] { (void)openMember(i); });
        _membersLayout->addWidget(rowButton);
        // Lines stand between rows, so n members get n - 1 of them. The inset of 52 is the row's
        // margin of 10, the avatar's 32 and the spacing of 10, which puts the start of the line
        // under the name.
        if (i + 1 < _item.empList.size())
            _membersLayout->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {52, 0, 0, 0}, _members));
        _rows.append(rowButton);
        if (i == focusedRow)
            focused = rowButton;
    }
    // Needs the full list, so it comes after the loop.
    linkArrowKeys(_rows);
    if (focused)
        focused->setFocus();
}

void CompanyInfoPage::setMemberRole(const QString &ecId, const QString &role) {
    // The address book holds the same member: it shows the new role too when it is next built.
    for (Emp &e : _item.empList) {
        // The loop goes on after a match, so each entry with this id gets the role.
        if (e.ecId == ecId)
            e.role = role;
    }
    if (_book) {
        // The entries are changed in place through references. Only the one for this organisation
        // is touched, as the same person may belong to others with a different role.
        for (AddressListItem &entry : _book->list()) {
            if (entry.company.id != _item.company.id)
                continue;
            for (Emp &e : entry.empList) {
                if (e.ecId == ecId)
                    e.role = role;
            }
        }
    }
    // The role shows in the row's badge, so the rows are built anew. This can happen while the
    // member's window is still open.
    rebuildMembers();
}

// Opens the member's page on a copy of the entry. That page closes with true once the member has
// left or been removed, and only then is the address book reloaded. Closing it in any other way
// gives no such result, and a role change has already been written by setMemberRole(). A row
// outside the list is ignored.
QCoro::Task<void> CompanyInfoPage::openMember(int row) {
    if (row < 0 || row >= _item.empList.size())
        co_return;
    auto *page = new MemberInfoPage(_item.empList.at(row));
    QPointer<CompanyInfoPage> self(this);
    // Connected before the window opens, so no role change made in it is missed.
    connect(page, &MemberInfoPage::roleChanged, this, &CompanyInfoPage::setMemberRole);
    const auto result = co_await DialogHelper::showRightWindow<bool>(page, this, QStringLiteral("成员详情"));
    if (!self)
        co_return;
    // _book is a QPointer and is tested after the wait, because the address book can disappear
    // while the window is open.
    if (result.value_or(false) && _book)
        (void)_book->refresh();
}

// The settings page works on a copy of the company with a model of its own, so its saves do not
// reach this page directly. Both this page's model and the address book are therefore reloaded
// when the window closes, whether or not something was saved.
QCoro::Task<void> CompanyInfoPage::openSettings() {
    QPointer<CompanyInfoPage> self(this);
    auto *page = new CompanyInfoEditPage(_model->company());
    co_await DialogHelper::showRightWindow(page, this, QStringLiteral("信息编辑"), 2.2);
    if (!self)
        co_return;
    _model->initData();
    if (_book)
        (void)_book->refresh();
}

// Applications may have been dealt with while the window was open, so the model is loaded again
// for the badge, and the address book for its members.
QCoro::Task<void> CompanyInfoPage::openApplications() {
    QPointer<CompanyInfoPage> self(this);
    auto *page = new ApplyManagerPage(_model->company().id);
    co_await DialogHelper::showRightWindow(page, this, QStringLiteral("新的成员"));
    if (!self)
        co_return;
    _model->initData();
    if (_book)
        (void)_book->refresh();
}

void CompanyInfoPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Dragging the window edge sends many resizes; the tiles are moved from the callback of
    // _narrowLayout and not in the event itself.
    _narrowLayout->schedule();
}

// Moves the tiles between two cells of the profile grid: row 0, column 2 beside the texts, or row
// 1, column 1 under them. Does nothing for staff, who have no tiles.
void CompanyInfoPage::placeTiles(int width) {
    if (!_tiles)
        return;
    // Beside the texts in a wide view, under them in a narrow one.
    auto *grid = static_cast<QGridLayout *>(_profile->layout());
    // The limit has to equal the one in the key given to _narrowLayout in the constructor, or a
    // crossing would go unnoticed. A width of exactly 560 counts as wide.
    const bool narrow = width < 560;
    int row = 0, column = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(_tiles), &row, &column, &rs, &cs);
    // The row tells the present place. At 500 with the tiles in row 0, narrow is true and the row
    // test false, so they move down; at 540 after that both are true and nothing happens; at 600
    // they differ again and the tiles go back up.
    if (narrow == (row == 1))
        return;
    // Takes the tiles out of the grid but does not delete them, so their badge and click handlers
    // carry on in the new cell.
    grid->removeWidget(_tiles);
    if (narrow)
        grid->addWidget(_tiles, 1, 1);
    else
        grid->addWidget(_tiles, 0, 2, Qt::AlignTop);
}
