/*
 * Builds the profile as a column of rows and runs a coroutine for a tapped one. The editing
 * coroutines wait for a picker, sheet or side window, stop if the page has gone or nothing was
 * chosen, then hand a model call to updateUser(), which covers it with the loading overlay and
 * reports success. The qualification row instead opens a route and reloads the model afterwards.
 * build() makes the whole content anew and leaves it in _content, where row() and rowValue() find
 * rows by object name. The page may be destroyed during a wait, so a QPointer is checked before it
 * is used again.
 */
#include "ui/pages/mine/info_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/mine/info_attribute_page.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/ripple_widget.h"
#include "util/broadcast/event_bus.h"
#include "util/k_file_picker.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"
#include "view_model/mine/view_data/certification_status.h"
#include "view_model/mine/view_data/practice_year_type.h"
#include "view_model/base/user_model.h"

#include "ui/dialog/address_select_dialog.h"
#include "ui/widgets/scroll_column.h"

namespace {
// The share of an upload sent so far, under the loading overlay's ring ("上传中 42%"), held beside the
// update's own hold. Each new figure takes its hold before the last one lets go, so the overlay stays
// up between them.
class UploadProgressStatus {
public:
    void report(qint64 sent, qint64 total) {
        // An unknown or zero total gives no share and would divide by zero below.
        if (total <= 0)
            return;
        // Whole percent, rounded down and capped at 100: 3,000,000 of 7,000,000 bytes gives 42.
        // The multiplication comes first, as sent / total in integers would stay 0 until the end.
        const int percent = int(std::min<qint64>(100, sent * 100 / total));
        // Many reports fall on the same percent; the overlay's text is replaced only when the
        // figure moves. _percent starts at -1 so that a first report of 0 still shows.
        if (percent == _percent)
            return;
        _percent = percent;
        if (percent == 100) { // all sent: the ring alone waits for the platform's answer
            _hold.reset();
            return;
        }
        auto next = std::make_unique<LoadingOverlay::Hold>(QStringLiteral("上传中 %1%").arg(percent));
        _hold = std::move(next);
    }
    // Needed for an upload that stops short of 100, where report() has not let the hold go. The
    // progress callback shares this object, so waiting for its destruction would leave the figure
    // up for as long as a copy of that callback lives.
    void end() { _hold.reset(); }

private:
    int _percent = -1;
    std::unique_ptr<LoadingOverlay::Hold> _hold;
};

const QString kUserInfoEvent = QStringLiteral("userInfo");
const QString kAvatarRow = QStringLiteral("修改头像");
const QString kQualificationRow = QStringLiteral("资质认证");

// The sentence for "no organisation" depends on the list being empty, not on the names: a company
// without a name still adds an empty entry.
QString companyNames() {
    QStringList names;
    for (const Company &c : CompanySelectModel::instance().companies())
        names << c.companyName.value_or(QString());
    return names.isEmpty() ? QStringLiteral("您还没有加入任何机构") : names.join(QLatin1Char(','));
}

// A label small and grey above its value; black when the row can be tapped.
QWidget *labelled(const QString &label, const QString &value, std::function<void()> onTap, bool arrow = false) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *l = new QLabel(label);
    l->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp12));
    auto *v = new QLabel(value);
    v->setObjectName(QStringLiteral("value"));
    v->setWordWrap(true);
    // An empty onTap marks a row that is only read. It is tested here and again below, before
    // std::move hands it to the ripple; after that it must not be used.
    v->setStyleSheet(onTap ? Qss::text(QSS_TEXT_BLACK, Dimens::font_sp14)
                           : Qss::text(QSS_HINT_GREY, Dimens::font_sp14));
    texts->addWidget(l);
    texts->addWidget(v);
    row->addLayout(texts, 1);
    if (arrow)
        row->addWidget(minewidgets::svgIcon(QStringLiteral(":/images/icon_arrow_right.svg"), 14, 14));
    QWidget *w = body;
    if (onTap)
        w = new RippleWidget(body, std::move(onTap));
    // The name goes on the outermost widget, the ripple when there is one, because row() searches
    // for "infoRow:" plus the label. Changing a label therefore changes the key its callers look
    // up. The rowValue property is what rowValue() reads back, so no child label has to be
    // searched.
    w->setObjectName(QStringLiteral("infoRow:") + label);
    w->setAccessibleName(label + QLatin1Char(' ') + value);
    w->setProperty("rowValue", value);
    return w;
}
} // namespace

PersonInfoPage::PersonInfoPage(QWidget *parent) : QWidget(parent) {
    minewidgets::initResources();
    setObjectName(QStringLiteral("PersonInfoPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The provider calls build() for the content, so whatever a row shows must be read from the
    // models there; nothing updates a single row in place.
    _provider = new ProviderWidget<InfoModel>(
        new InfoModel, [this](ProviderWidget<InfoModel> *, InfoModel *m, QWidget *) { return build(m); },
        [](InfoModel *m) { m->initData(); });
    l->addWidget(_provider);
    QPointer<PersonInfoPage> self(this);
    // The certificate step raises it after a submission: the user and his qualification reload.
    EventBus::instance().on(kUserInfoEvent, this, [self](const json::value &) {
        if (self)
            self->model()->initData();
    });
    (void)[](QPointer<PersonInfoPage> self) -> QCoro::Task<void> {
        // The organisations come from a model of their own, so their arrival needs an explicit
        // rebuild for the "所在机构" row and the law-firm check. The page is passed to this lambda as
        // a parameter, not captured: a parameter is copied into the coroutine's frame, while a
        // capture would go with the temporary lambda at the first suspension.
        co_await CompanySelectModel::instance().loadData();
        if (self)
            self->_provider->rebuild();
    }(self);
}

// Takes the handler off under the same event name and owner it was registered with.
PersonInfoPage::~PersonInfoPage() { EventBus::instance().off(kUserInfoEvent, this); }

QWidget *PersonInfoPage::row(const QString &label) const {
    // _content is null until the first build().
    return _content ? _content->findChild<QWidget *>(QStringLiteral("infoRow:") + label) : nullptr;
}

QString PersonInfoPage::rowValue(const QString &label) const {
    const QWidget *w = row(label);
    // An empty string means either that the row is not shown or that its value is empty; row()
    // tells the two apart.
    return w ? w->property("rowValue").toString() : QString();
}

QWidget *PersonInfoPage::build(InfoModel *m) {
    int scrollTo = 0;
    if (auto *old = _content ? _content->findChild<QScrollArea *>() : nullptr)
        scrollTo = old->verticalScrollBar()->value();
    const UserInfo &u = m->userInfo();
    QPointer<PersonInfoPage> self(this);
    // Turns a member coroutine into a tap handler. The returned lambda keeps the guarded pointer
    // and not this, so a late tap does nothing once the page has gone. The task is dropped on
    // purpose: a QCoro task starts at once and runs on without its handle.
    const auto run = [self](QCoro::Task<void> (PersonInfoPage::*action)()) {
        return [self, action] {
            if (self)
                (void)(self.data()->*action)();
        };
    };

    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("infoColumn"));
    column->setStyleSheet(Qss::background(u"#infoColumn", QSS_DIVIDER));
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    const auto add = [col](QWidget *w) {
        // The divider goes in front of a row, and not before the first one, so optional rows at
        // the end leave no stray line behind.
        if (col->count() > 0)
            col->addWidget(new HDivider);
        // The column behind is painted in the divider colour; without a fill of its own a row
        // would show grey.
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        col->addWidget(w);
    };

    // The avatar row: the row picks a new picture, the picture itself opens the preview.
    {
        auto *body = new QWidget;
        auto *r = new QHBoxLayout(body);
        r->setContentsMargins(16, 10, 12, 10);
        const std::optional<QString> avatar = u.headImgUrl;
        // The preview opens on a later click, so the handler holds its own copy of the address and
        // a guarded pointer to the row's body.
        QPointer<QWidget> bodyGuard(body);
        auto *image = new MyImageWidget(48, avatar, 48, Qt::KeepAspectRatioByExpanding, [bodyGuard, avatar] {
            if (bodyGuard)
                startBigImagePreview(bodyGuard, avatar);
        }, 24);
        image->setObjectName(QStringLiteral("avatar"));
        image->setAccessibleName(QStringLiteral("头像"));
        // A new avatar: the old one stays until the new one has come and been decoded.
        if (_content)
            image->keepShowing(_content->findChild<MyImageWidget *>(QStringLiteral("avatar")));
        r->addWidget(image);
        r->addSpacing(12);
        auto *t = new QLabel(kAvatarRow);
        t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp14));
        r->addWidget(t, 1);
        r->addWidget(minewidgets::svgIcon(QStringLiteral(":/images/icon_arrow_right.svg"), 14, 14));
        auto *ripple = new RippleWidget(body, run(&PersonInfoPage::pickAvatar));
        ripple->setObjectName(QStringLiteral("infoRow:") + kAvatarRow);
        ripple->setAccessibleName(kAvatarRow);
        add(ripple);
    }
    // The empty braces are an empty std::function, which makes labelled() return a grey row
    // without a ripple.
    add(labelled(QStringLiteral("手机号"), u.mobile.value_or(QString()), {}));
    add(labelled(QStringLiteral("姓名"), u.employeeName.value_or(QString()), run(&PersonInfoPage::editName)));
    add(labelled(QStringLiteral("接单状态"), receiveorder::label(u.orderReceivingStatus),
                 run(&PersonInfoPage::chooseReceiveStatus)));
    // A missing list and an empty one both read "请选择"; testing the optional alone would leave the
    // row blank for an empty string.
    add(labelled(QStringLiteral("服务区域(多选)"),
                 u.serviceAreasName && !u.serviceAreasName->isEmpty() ? *u.serviceAreasName : QStringLiteral("请选择"),
                 run(&PersonInfoPage::chooseServiceAreas)));
    add(labelled(QStringLiteral("职业年限"),
                 u.practiceYear && !u.practiceYear->isEmpty()
                     ? practiceyear::disPlayDesc(practiceyear::fromCode(u.practiceYear))
                     : QStringLiteral("请选择"),
                 run(&PersonInfoPage::choosePracticeYear)));
    add(labelled(QStringLiteral("所在机构"), companyNames(), {}));
    add(labelled(QStringLiteral("个人简介"), u.description.value_or(QString()), run(&PersonInfoPage::editDescription), true));

    const auto &selected = CompanySelectModel::sCompany();
    // All three must hold: the certification has been loaded, an organisation is selected, and it
    // is a law firm. Otherwise the row is left out and row() returns null for it.
    if (m->certificationInfo() && selected && selected->companyType() == CompanyType::lawFirm) {
        const CertificationStatus status = certification::fromCode(m->certificationInfo()->status);
        auto *body = new QWidget;
        auto *r = new QHBoxLayout(body);
        r->setContentsMargins(16, 10, 12, 10);
        r->addWidget(minewidgets::svgIcon(certification::rowIcon(status), 28, 28));
        r->addSpacing(8);
        auto *t = new QLabel(certification::rowTitle(status));
        t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp14));
        r->addWidget(t, 1);
        r->addWidget(minewidgets::svgIcon(QStringLiteral(":/images/icon_arrow_right.svg"), 14, 14));
        auto *ripple = new RippleWidget(body, run(&PersonInfoPage::openQualification));
        // The visible title follows the status, so the object name uses the fixed label; row()
        // finds the row in every state, and rowValue() returns the title shown.
        ripple->setObjectName(QStringLiteral("infoRow:") + kQualificationRow);
        ripple->setAccessibleName(t->text());
        ripple->setProperty("rowValue", t->text());
        add(ripple);
    }
    col->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    scroll->verticalScrollBar()->setValue(scrollTo);
    // Set last: until here _content is the previous content, in which the new avatar looks up the
    // picture to keep showing.
    _content = page;
    return page;
}

// Shared end of the edits. The function is taken by value, so it lives in this coroutine's frame
// while the task it returned is awaited. No member is touched after the wait.
QCoro::Task<void> PersonInfoPage::updateUser(std::function<QCoro::Task<bool>()> update) {
    QPointer<PersonInfoPage> self(this);
    bool ok = false;
    {
        // The block ends the hold before the result is looked at, so the success toast does not
        // appear under the overlay.
        LoadingOverlay::Hold hold;
        ok = co_await update();
    }
    if (!ok)
        co_return; // the model showed why
    (void)UserModel::instance().refreshUser();
    MyToast::showSuccess(QStringLiteral("修改成功"));
}

QCoro::Task<void> PersonInfoPage::pickAvatar() {
    QPointer<PersonInfoPage> self(this);
    FileDialogs::installPicker();
    const QList<KFile> files = co_await KFilePicker::pickPhotos();
    // An empty list means nothing was picked; of several photos the first is used.
    if (!self || files.isEmpty())
        co_return;
    const QString path = files.first().path;
    InfoModel *m = self->model();
    // A photo of several MB takes a while on a slow link: the overlay counts it up.
    auto shown = std::make_shared<UploadProgressStatus>();
    co_await self->updateUser([m, path, shown] {
        return m->upAvatar(path, [shown](qint64 sent, qint64 total) { shown->report(sent, total); });
    });
    shown->end();
}

QCoro::Task<void> PersonInfoPage::editName() {
    // The reference into the model is read only before the first co_await; after the wait the
    // model is fetched again through self.
    const UserInfo &u = model()->userInfo();
    if (u.isRealNameAuthentication == u"1") {
        MyToast::show(QStringLiteral("您已完成实名认证，无法修改姓名"));
        co_return;
    }
    QPointer<PersonInfoPage> self(this);
    auto *page = new InfoAttributeEditPage(QStringLiteral("请输入姓名"), u.employeeName, std::nullopt, 6, 10);
    const auto text = co_await DialogHelper::showRightWindow<QString>(page, this, QStringLiteral("个人信息"));
    // No text means the window was closed without confirming, so nothing is sent. An unchanged
    // name is not filtered out here.
    if (!self || !text)
        co_return;
    InfoModel *m = self->model();
    const QString name = *text;
    co_await self->updateUser([m, name] { return m->upNickName(name); });
}

QCoro::Task<void> PersonInfoPage::chooseReceiveStatus() {
    QPointer<PersonInfoPage> self(this);
    const auto index = co_await showCupertinoActionSheets(this, {QStringLiteral("接单"), QStringLiteral("停止接单")});
    if (!self || !index)
        co_return;
    // Follows the order of the sheet's entries: index 0 is "接单", index 1 "停止接单". Reordering the
    // list means changing this line too.
    const ReceiveOrderStatus chosen = *index == 0 ? ReceiveOrderStatus::receive : ReceiveOrderStatus::unReceive;
    InfoModel *m = self->model();
    // Choosing the state already in force sends no request.
    if (receiveorder::fromCode(m->userInfo().orderReceivingStatus) == chosen)
        co_return;
    co_await self->updateUser([m, chosen] { return m->upReceiveStatus(chosen); });
}

QCoro::Task<void> PersonInfoPage::chooseServiceAreas() {
    QPointer<PersonInfoPage> self(this);
    const auto areas = co_await showAddressSelectDialog(this, false, true, model()->userInfo().serviceAreas);
    // An empty selection is treated like a cancel, so the areas cannot be cleared this way.
    if (!self || !areas || areas->isEmpty())
        co_return;
    const QList<AddressIds> ids = AddressIds::build(*areas);
    QStringList idList, names;
    for (const AddressIds &a : ids) {
        if (!a.addressInfo)
            continue;
        // Both lists grow together, a missing id or text as an empty string, so position n in one
        // belongs to position n in the other: ids 11 and 12 with names A and B give "11,12" and
        // "A,B".
        idList << a.addressInfo->id.value_or(QString());
        names << a.addressInfo->text.value_or(QString());
    }
    InfoModel *m = self->model();
    const QString joinedIds = idList.join(QLatin1Char(','));
    const QString joinedNames = names.join(QLatin1Char(','));
    co_await self->updateUser([m, ids, joinedIds, joinedNames] { return m->upServiceArea(ids, joinedIds, joinedNames); });
}

QCoro::Task<void> PersonInfoPage::choosePracticeYear() {
    QPointer<PersonInfoPage> self(this);
    QStringList items;
    for (PracticeYearType t : practiceYearTypeList)
        items << practiceyear::disPlayDesc(t);
    const auto index = co_await showCupertinoActionSheets(this, items);
    // The sheet was filled from practiceYearTypeList in order, so its index leads straight back to
    // the type; the range check protects at() below.
    if (!self || !index || *index < 0 || *index >= practiceYearTypeList.size())
        co_return;
    const QString code = practiceyear::value(practiceYearTypeList.at(*index));
    InfoModel *m = self->model();
    // An unset year never equals a code, so a first choice is sent.
    if (m->userInfo().practiceYear == code)
        co_return;
    co_await self->updateUser([m, code] { return m->upPracticeYear(code); });
}

QCoro::Task<void> PersonInfoPage::editDescription() {
    QPointer<PersonInfoPage> self(this);
    auto *page = new InfoAttributeEditPage(QStringLiteral("请输入个人简介"), model()->userInfo().description, 100, 6, 100);
    const auto text = co_await DialogHelper::showRightWindow<QString>(page, this, QStringLiteral("个人简介"));
    if (!self || !text)
        co_return;
    InfoModel *m = self->model();
    const QString desc = *text;
    co_await self->updateUser([m, desc] { return m->upUserDesc(desc); });
}

QCoro::Task<void> PersonInfoPage::openQualification() {
    QPointer<PersonInfoPage> self(this);
    InfoModel *m = model();
    // The status may be absent by the time of the tap; both branches are spelled as optional
    // because the conditional needs one common type.
    const CertificationStatus status =
        certification::fromCode(m->certificationInfo() ? std::optional<QString>(m->certificationInfo()->status) : std::nullopt);
    QWidget *page = qualificationflow::makePage(certification::firstStep(status, m->userInfo().isRealNameAuthentication));
    (void)co_await awaitRoute<QVariant>(qualificationflow::open(this, page), this);
    // Reloads whatever the route returned, as a step inside it may have changed the user or the
    // certification.
    if (self)
        self->model()->initData();
}
