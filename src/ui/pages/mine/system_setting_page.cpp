/*
 * Lays out the settings as a scrolling list of rows above a fixed bar with the sign-out button,
 * and runs the action behind each row. A SystemSettingsModel, reached through a hidden
 * ProviderWidget, supplies the cache size, the version and the push state; refresh() writes the
 * first two into the rows. The actions that show a dialog are coroutines: they wait for it and
 * check through a QPointer that the page still exists before touching it. Three busy flags keep
 * the push change, the cache clearing and the update check from running twice at once.
 */
#include "ui/pages/mine/system_setting_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "config/build_config.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/dialog/update_dialog.h"
#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/mine/login_device_page.h"
#include "ui/pages/mine/update_phone_verify_old_page.h"
#include "ui/pages/webview_page.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/switch_button.h"
#include "util/broadcast/event_bus.h"
#include "view_model/base/utils.h"
#include "view_model/mine/system_settings_model.h"
#include "view_model/base/my_toast.h"

namespace {
const QString kLatestText = QStringLiteral("已是最新版本");
const QString kNewerText = QStringLiteral("获取最新版本");

QLabel *rowTitle(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    return l;
}

QWidget *arrow(QWidget *parent) {
    auto *a = new QSvgWidget(ImageNames::iconArrowRight, parent);
    a->setFixedSize(16, 16);
    return a;
}

// One white line of the list: the title at the left, then whatever the row shows at the right.
struct Row {
    QWidget *body;
    QHBoxLayout *layout;
    QLabel *title;
};
// The title takes the stretch, so whatever is added to the returned layout later ends up at the
// right edge. The title label is handed back as well, because the cache and version rows get their
// text only in refresh().
Row row(const QString &title, QWidget *parent) {
    auto *body = new QWidget(parent);
    body->setMinimumHeight(50);
    auto *h = new QHBoxLayout(body);
    h->setContentsMargins(16, 0, 12, 0);
    h->setSpacing(6);
    QLabel *t = rowTitle(title, body);
    h->addWidget(t, 1);
    return {body, h, t};
}

// Adds the arrow at the end of the row, so other widgets for the right side must be in the layout
// before this call, as the version status is. The caller puts the returned RippleWidget into the
// list, not the body.
RippleWidget *tappable(const Row &r, std::function<void()> onTap, const QString &name) {
    r.layout->addWidget(arrow(r.body));
    auto *w = new RippleWidget(r.body, std::move(onTap), Qt::white);
    w->setAccessibleName(name);
    return w;
}
} // namespace

SystemSettingPage::SystemSettingPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SystemSettingPage"));
    fillBackground(this, Colours::argb(Colours::kPageBackground));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("settingsList"));
    fillBackground(list, Colours::argb(Colours::kPageBackground));
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 10, 0, 10);
    lv->setSpacing(0);

    // 1: the push switch and its note.
    Row push = row(QStringLiteral("消息推送"), list);
    fillBackground(push.body, Qt::white);
    _switch = new SwitchButton(QStringLiteral("消息推送"), push.body);
    _switch->setObjectName(QStringLiteral("pushSwitch"));
    push.layout->addWidget(_switch, 0, Qt::AlignVCenter);
    lv->addWidget(push.body);
    auto *note = new QLabel(QStringLiteral("要开启或关闭推送通知，可在系统“设置”-“应用通知”中 进行设置"), list);
    note->setObjectName(QStringLiteral("pushNote"));
    note->setWordWrap(true);
    note->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp11));
    note->setContentsMargins(16, 8, 16, 12);
    lv->addWidget(note);

    // 2 to 6, separated by thin lines.
    const auto divider = [list, lv] { lv->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {16, 0, 0, 0}, list)); };
    _securityRow = tappable(row(QStringLiteral("账户安全"), list), [this] { (void)showAccountSecurityDialog(); },
                            QStringLiteral("账户安全"));
    _securityRow->setObjectName(QStringLiteral("accountSecurityRow"));
    lv->addWidget(_securityRow);
    divider();
    // Title and accessible name start empty: both carry the cache size, which refresh() fills in.
    Row cache = row(QString(), list);
    _cacheTitle = cache.title;
    _cacheRow = tappable(cache, [this] { (void)showClearCacheDialog(); }, QString());
    _cacheRow->setObjectName(QStringLiteral("clearCacheRow"));
    lv->addWidget(_cacheRow);
    divider();
    _agreementRow = tappable(row(QStringLiteral("服务协议和隐私政策"), list),
                             [this] { (void)showPrivacyPolicyDialog(); }, QStringLiteral("服务协议和隐私政策"));
    _agreementRow->setObjectName(QStringLiteral("agreementRow"));
    lv->addWidget(_agreementRow);
    divider();
    Row version = row(QString(), list);
    _versionTitle = version.title;
    // When the model offers no version row, the version is a plain line without status, arrow or
    // tap, and _versionStatus, _versionRow and _downloadRow stay null. Code that uses them must
    // allow for that, as refresh() does.
    if (SystemSettingsModel::offersVersionRow()) {
        _versionStatus = new QLabel(kLatestText, version.body);
        _versionStatus->setObjectName(QStringLiteral("versionStatus"));
        version.layout->addWidget(_versionStatus);
        _versionRow = tappable(version, [this] { (void)showUpdateDialog(); }, QString());
        _versionRow->setObjectName(QStringLiteral("versionRow"));
        lv->addWidget(_versionRow);
        divider();
        _downloadRow = tappable(row(QStringLiteral("软件下载"), list), [this] { openDownloadPage(); },
                                QStringLiteral("软件下载"));
        _downloadRow->setObjectName(QStringLiteral("downloadRow"));
        lv->addWidget(_downloadRow);
    } else {
        fillBackground(version.body, Qt::white);
        lv->addWidget(version.body);
    }
    lv->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    // The fixed bar with "退出登录".
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("logoutBar"));
    fillBackground(bar, Qt::white);
    auto *bl = new QVBoxLayout(bar);
    bl->setContentsMargins(16, 10, 16, 10);
    MyButtonStyle style = MyButton::primaryStyle();
    style.height = 45;
    style.fontSize = 16;
    _logout = new MyButton(QStringLiteral("退出登录"), style, [this] { logout(); }, bar);
    _logout->setObjectName(QStringLiteral("logoutButton"));
    bl->addWidget(_logout);
    col->addWidget(bar);

    // The model: its rows are always shown, so the binding shows no content of its own.
    _provider = new ProviderWidget<SystemSettingsModel>(
        new SystemSettingsModel,
        [this](ProviderWidget<SystemSettingsModel> *, SystemSettingsModel *m, QWidget *) -> QWidget * {
            refresh(m);
            return nullptr;
        },
        [this](SystemSettingsModel *m) {
            // Connected before initData(), so a change made while loading reaches the switch. The
            // value the model already holds is copied by hand below, without waiting for a signal.
            connect(m, &SystemSettingsModel::newsNotifyChanged, _switch, [this](bool on) { _switch->setChecked(on); });
            _switch->setChecked(m->newsNotify());
            (void)m->initData();
        },
        this);
    // The provider is in no layout, so if visible it would lie over the page's top left corner.
    _provider->hide();
    connect(_switch, &SwitchButton::toggleRequested, this, [this](bool on) { (void)setNewsNotify(on); });
}

SystemSettingsModel *SystemSettingPage::model() const { return _provider ? _provider->model() : nullptr; }

// Takes the model as an argument because model() gives null until the provider is assigned. With
// version 1.2.0 the title reads "系统版本：V1.2.0"; if a newer one exists, the row's accessible name
// becomes "系统版本：V1.2.0 获取最新版本", so a screen reader gets the title and the status together.
void SystemSettingPage::refresh(SystemSettingsModel *m) {
    const QString cache = QStringLiteral("清除缓存（") + m->cacheSize() + QStringLiteral("）");
    _cacheTitle->setText(cache);
    _cacheRow->setAccessibleName(cache);
    const QString version = QStringLiteral("系统版本：V") + m->appVersionName();
    _versionTitle->setText(version);
    if (_versionStatus) {
        const bool newer = m->isHaveNewVersion();
        _versionStatus->setText(newer ? kNewerText : kLatestText);
        _versionStatus->setStyleSheet(newer ? Qss::text(QSS_THEME, Dimens::font_sp13)
                                            : Qss::text(QSS_HINT_GREY, Dimens::font_sp13));
        _versionRow->setAccessibleName(version + QLatin1Char(' ') + _versionStatus->text());
    }
}

// Sends the wish to the model and then shows what the model holds, not what was asked for: if
// `value` is true but newsNotify() is still false afterwards, the switch is set to off. A request
// that arrives while one is running is dropped.
QCoro::Task<void> SystemSettingPage::setNewsNotify(bool value) {
    if (_pushRunning)
        co_return;
    _pushRunning = true;
    QPointer<SystemSettingPage> self(this);
    // The page and the model are watched separately, because either can be gone when a wait ends.
    QPointer<SystemSettingsModel> m(model());
    _switch->setEnabled(false);
    co_await showProgressDialog<bool>([m, value]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->setNewsNotify(value);
    });
    if (!self)
        co_return;
    _pushRunning = false;
    _switch->setEnabled(true);
    if (m)
        _switch->setChecked(m->newsNotify());
    // A disabled widget loses the keyboard focus, so it is given back here.
    _switch->setFocus();
}

QCoro::Task<void> SystemSettingPage::showAccountSecurityDialog() {
    QPointer<SystemSettingPage> self(this);
    const auto index = co_await showCupertinoActionSheets(
        this, {QStringLiteral("修改登录手机号"), QStringLiteral("登录设备管理"), QStringLiteral("账户注销")}, {},
        QStringLiteral("账户安全"));
    if (!self || !index)
        co_return;
    // The cases follow the order of the labels in the sheet above; adding or moving a label means
    // changing both.
    switch (*index) {
    case 0:
        DialogHelper::openRightWindow(new UpdatePhoneVerifyOldPage, this, QStringLiteral("修改登录手机号"));
        break;
    case 1:
        DialogHelper::openRightWindow(new LoginDevicePage, this, QStringLiteral("账户安全"));
        break;
    case 2:
        DialogHelper::openRightWindow(new AccountCancellationPage, this, QStringLiteral("账户注销"));
        break;
    default:
        break;
    }
}

// Asks first, and clears only if the confirm callback has set the flag; if the alert ends without
// that call, nothing happens. A missing model counts as not cleared and gives the error message.
QCoro::Task<void> SystemSettingPage::showClearCacheDialog() {
    if (_clearing)
        co_return;
    QPointer<SystemSettingPage> self(this);
    // Shared, because the callback keeps its own reference and may outlive this coroutine's local
    // variables.
    auto confirmed = std::make_shared<bool>(false);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("取消");
    o.content = QStringLiteral("清除缓存后，不会丢失你的设备数据和个人信息");
    o.confirmCallback = [confirmed] { *confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("立即清除"), QStringLiteral("是否清除缓存？"), std::move(o));
    // _clearing is tested again since it is not set while the alert is up: if two alerts were both
    // confirmed, only the first may start the work.
    if (!self || !*confirmed || _clearing)
        co_return;
    _clearing = true;
    QPointer<SystemSettingsModel> m(model());
    const bool cleared = co_await showProgressDialog<bool>(
        [m]() -> QCoro::Task<bool> {
            if (!m)
                co_return false;
            co_return co_await m->clearCacheFile();
        },
        QStringLiteral("正在清除"));
    if (!self)
        co_return;
    _clearing = false;
    if (cleared)
        MyToast::showSuccess(QStringLiteral("已清空全部缓存"));
    else
        MyToast::showError(QStringLiteral("部分缓存未能清除，请稍后重试"));
}

QCoro::Task<void> SystemSettingPage::showPrivacyPolicyDialog() {
    QPointer<SystemSettingPage> self(this);
    const auto index = co_await showCupertinoActionSheets(
        this, {QStringLiteral("服务协议"), QStringLiteral("隐私政策"), QStringLiteral("保密协议")});
    if (!self || !index)
        co_return;
    const BuildConfig &config = buildConfig();
    switch (*index) {
    case 0:
        WebViewPage::nav(this, config.userAgreementUrl());
        break;
    case 1:
        WebViewPage::nav(this, config.privacyAgreementUrl());
        break;
    case 2:
        WebViewPage::nav(this, config.secrecyAgreementUrl());
        break;
    default:
        break;
    }
}

// Shows the update dialog only when a newer version is known; otherwise the tap goes straight on
// to reading everything again. _checking stays set while the dialog is open, so further taps do
// nothing until it closes.
QCoro::Task<void> SystemSettingPage::showUpdateDialog() {
    SystemSettingsModel *m = model();
    if (!m || _checking)
        co_return;
    _checking = true;
    QPointer<SystemSettingPage> self(this);
    // The `::` picks the free function, which this member of the same name would otherwise hide.
    // isHaveNewVersion() has to imply that remoteVersionInfo() holds a value, as it is
    // dereferenced without a further test.
    if (m->isHaveNewVersion())
        co_await ::showUpdateDialog(this, *m->remoteVersionInfo());
    if (!self)
        co_return;
    _checking = false;
    // Reads everything again and asks the platform anew, also after "已是最新版本".
    if (SystemSettingsModel *now = model())
        (void)now->initData();
}

void SystemSettingPage::openDownloadPage() {
    // Only web addresses go to the browser, as for every other link; unlike an agreement or an update, a
    // download page that cannot be opened says nothing.
    (void)Utils::openWebURL(buildConfig().downloadUrl);
}

// Only posts the event; the page neither closes itself nor clears data.
void SystemSettingPage::logout() {
    // At once, without asking: the main window signs out as after a forced logout.
    EventBus::instance().commit(QStringLiteral("Logout"));
}
