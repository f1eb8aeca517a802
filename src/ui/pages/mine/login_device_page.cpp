/*
 * Shows the model's state as one of three views, busy, error with a retry, or the list of devices,
 * and takes a device's record away on request. build() makes the view anew and refills
 * _deleteButtons beside the rows. A click on a row's button starts removeDevice(), which waits for
 * the confirmation and then for the model under a progress dialog. _removing spans both waits, so
 * one removal runs at a time.
 */
#include "ui/pages/mine/login_device_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/mine/login_device_model.h"

namespace {
// The list of rows: Up and Down move between its "删除" controls.
class DeviceList : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
            e->accept();
            // Walks the same focus chain as Tab, forwards for Down and backwards for Up. The event
            // is accepted in either case, so the arrow does not go on to the scroll area around
            // the list.
            focusNextPrevChild(e->key() == Qt::Key_Down);
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

QPushButton *deleteButton(QWidget *parent) {
    auto *b = new QPushButton(QStringLiteral("删除"), parent);
    b->setObjectName(QStringLiteral("deleteDevice"));
    b->setAccessibleName(QStringLiteral("删除"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    // Inside a dialog an auto-default button would answer Enter pressed elsewhere, which must not
    // start a deletion.
    b->setAutoDefault(false);
    // The style's radius of 13 is half of this height and gives the round ends; change the two
    // together.
    b->setFixedHeight(26);
    b->setMinimumWidth(56);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:" QSS_TEXT_SECONDARY
                                    ";font-size:12px;border:1px solid " QSS_LINE_GREY ";"
                                    "border-radius:13px;padding:0 12px;}"
                                    "QPushButton[keyboardFocus=true]:focus{border:1px solid " QSS_THEME ";color:" QSS_THEME ";}"
                                    "QPushButton:pressed{background:" QSS_BACKGROUND_PRESSED ";}"));
    return b;
}
} // namespace

LoginDevicePage::LoginDevicePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoginDevicePage"));
    fillBackground(this, Colours::argb(Colours::kPageBackground));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<LoginDeviceModel>(
        new LoginDeviceModel,
        [this](ProviderWidget<LoginDeviceModel> *, LoginDeviceModel *m, QWidget *) { return build(m); },
        [](LoginDeviceModel *m) { (void)m->initData(); }, this);
    col->addWidget(_provider);
}

LoginDeviceModel *LoginDevicePage::model() const { return _provider ? _provider->model() : nullptr; }

QList<QAbstractButton *> LoginDevicePage::deleteButtons() const { return _deleteButtons; }

QWidget *LoginDevicePage::build(LoginDeviceModel *m) {
    // The old buttons go with the old view. Cleared before the early returns, so the busy and
    // error views report no buttons.
    _deleteButtons.clear();
    if (m->isBusy())
        return new ViewStateBusyWidget;
    if (m->isError()) {
        // The retry is clicked later, hence a guarded pointer to the model.
        QPointer<LoginDeviceModel> model(m);
        return new ViewStateErrorWidget(m->viewStateError(), [model] {
            if (model)
                (void)model->initData();
        });
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *list = new DeviceList(scroll);
    fillBackground(list, Colours::argb(Colours::kPageBackground));
    auto *lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 12);
    // The one-pixel gap lets the list's background through as a line between the white rows.
    lv->setSpacing(1);
    auto *heading = new QLabel(QStringLiteral("最近登录记录"), list);
    heading->setObjectName(QStringLiteral("devicesHeading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp12));
    heading->setContentsMargins(0, 12, 0, 12);
    lv->addWidget(heading);
    for (const RecentLoginDevice &d : m->deviceList()) {
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("deviceRow"));
        fillBackground(row, Qt::white);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 10, 16, 10);
        h->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // Brand A and model B read "A （本机）" over "当前在线 | B" on this device, and "A" over the login
        // time, " | " and B on another.
        const QString first = d.brand + (d.isCurrentDevice ? QStringLiteral(" （本机）") : QString());
        const QString second =
            (d.isCurrentDevice ? QStringLiteral("当前在线") : d.loginTime) + QStringLiteral(" | ") + d.model;
        auto *name = new QLabel(first, row);
        name->setObjectName(QStringLiteral("deviceName"));
        name->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
        name->setWordWrap(true);
        auto *detail = new QLabel(second, row);
        detail->setObjectName(QStringLiteral("deviceDetail"));
        detail->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp12));
        detail->setWordWrap(true);
        texts->addWidget(name);
        texts->addWidget(detail);
        h->addLayout(texts, 1);
        row->setAccessibleName(first + QLatin1Char(' ') + second);
        if (d.isCurrentDevice) {
            // The null keeps the list in step with the rows: entry n belongs to row n even where
            // there is no button.
            _deleteButtons.append(nullptr);
        } else {
            QPushButton *del = deleteButton(row);
            // The buttons share the name "删除"; the description tells a screen reader which device
            // is meant.
            del->setAccessibleDescription(first + QLatin1Char(' ') + second);
            QPointer<LoginDevicePage> self(this);
            // Copies, because d refers to an element of the loop's list and the click comes long
            // after the loop.
            const QString id = d.deviceId;
            const QString brand = d.brand;
            connect(del, &QPushButton::clicked, this, [self, id, brand] {
                if (self)
                    (void)self->removeDevice(id, brand);
            });
            h->addWidget(del, 0, Qt::AlignVCenter);
            _deleteButtons.append(del);
        }
        lv->addWidget(row);
    }
    // The scroll area stretches the list to its height; the stretch takes the spare room, so the
    // rows keep theirs.
    lv->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

// Id and brand are taken by value: the coroutine's frame then owns them across the waits, when the
// clicked row may already be gone.
QCoro::Task<void> LoginDevicePage::removeDevice(QString deviceId, QString brand) {
    // A second click while the alert or the request is open is dropped.
    if (_removing)
        co_return;
    _removing = true;
    QPointer<LoginDevicePage> self(this);
    // Shared with the callback, so its write has a valid target even if this coroutine has ended.
    // It stays false unless the confirm callback runs.
    auto confirmed = std::make_shared<bool>(false);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("取消");
    o.content = QStringLiteral("删除后，该设备（") + brand + QStringLiteral("）的登录记录将被移除，确定删除吗？");
    o.confirmCallback = [confirmed] { *confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("删除"), QStringLiteral("删除登录设备"), std::move(o));
    // The flag needs no reset here: it went with the page.
    if (!self)
        co_return;
    if (*confirmed) {
        QPointer<LoginDeviceModel> m(model());
        co_await showProgressDialog<bool>([m, deviceId]() -> QCoro::Task<bool> {
            // The model is checked again when the task starts, as it may have gone since the
            // pointer was taken.
            if (!m)
                co_return false;
            co_return co_await m->removeDevice(deviceId);
        });
        if (!self)
            co_return;
    }
    // Reached after a cancel, a success and a failure alike; without it the page would accept no
    // further deletion.
    _removing = false;
}
