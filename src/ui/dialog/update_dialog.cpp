/*
 * Finds an offered update shortly after start and presents it as a modal card.
 * checkUpdateAtStart() only waits, asks and returns the offer; a caller can then give it to
 * openUpdateDialog(), which pushes the dialog on the window's page stack, or to
 * showUpdateDialog(), which also waits for its route to end. The isForce flag is read at
 * construction and decides both whether the overlay can be dismissed and whether a cancel button
 * exists. No layout manages the card: layoutCard() places it by hand, and the shadow is painted
 * from its geometry.
 */
#include "ui/dialog/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/divider.h"
#include "view_model/base/utils.h"
#include "view_model/mine/system_settings_model.h"

namespace {
// Shared by the whole process and read once per check, so a new value does not shorten or extend a
// wait already running.
int g_startDelayMs = 2000;

QPushButton *footButton(const QString &text, const QString &color, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("updateDialogButton"));
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    b->setMinimumHeight(48);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The focus background needs the keyboardFocus property as well as the focus itself, so focus
    // without that property draws no highlight. The colour argument fills %1.
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;font-size:15px;color:%1;}"
                                    "QPushButton[keyboardFocus=true]:focus{background:" QSS_SPLASH_FAINT ";}"
                                    "QPushButton:pressed{background:" QSS_SPLASH_STRONG ";}")
                         .arg(color));
    return b;
}
} // namespace

void setStartUpdateCheckDelayForTesting(int ms) { g_startDelayMs = ms; }

// The parameter has been moved from by the time the body runs, so the body must read _info, not
// info.
UpdateDialog::UpdateDialog(AppRemoteVersionInfo info, QWidget *parent) : ModalOverlay(parent), _info(std::move(info)) {
    setObjectName(QStringLiteral("updateDialog"));
    setAccessibleName(QStringLiteral("系统升级"));
    // A back action closes an update that may be declined; nothing closes a forced one.
    setDismissible(!_info.isForce);

    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("updateDialogCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setStyleSheet(QStringLiteral("#updateDialogCard{background:white;border-radius:8px;}"));
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *body = new QWidget(_card);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 22, 20, 22);
    bl->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("系统升级"), body);
    title->setObjectName(QStringLiteral("updateDialogTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp18));
    bl->addWidget(title);
    _content = new QLabel(_info.content, body);
    _content->setObjectName(QStringLiteral("updateDialogContent"));
    _content->setTextFormat(Qt::PlainText); // the platform's text, never markup
    _content->setWordWrap(true);
    _content->setStyleSheet(Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp14));
    _content->setAccessibleName(_info.content);
    _content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bl->addWidget(_content);
    col->addWidget(body);
    col->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, _card));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretch factors split the row evenly between two buttons. For a forced update this
    // branch is skipped, _cancel stays null and the update button takes the full width.
    if (!_info.isForce) {
        _cancel = footButton(QStringLiteral("取消"), QStringLiteral(QSS_TEXT_SECONDARY), _card);
        connect(_cancel, &QPushButton::clicked, this, [this] { dismiss(); });
        row->addWidget(_cancel, 1);
        auto *between = new VDivider(Colours::argb(Colours::kDivider), 0.8, -1, {}, _card);
        row->addWidget(between);
    }
    // name() gives the "#rrggbb" form, which a style sheet accepts as a colour.
    _update = footButton(QStringLiteral("立即更新"), QColor(Colours::kTheme).name(), _card);
    connect(_update, &QPushButton::clicked, this, [this] {
        // The download address of the offered build, in the system browser; the dialog stays up.
        // Only an http or https address reaches the browser; anything else, and a browser that cannot
        // be started, gives "打开链接失败！".
        (void)Utils::launchWebURL(_info.path.value_or(QString()));
    });
    row->addWidget(_update, 1);
    col->addLayout(row);
    // Focus given to the dialog lands on the update button.
    setFocusProxy(_update);
}

// Reports the card alone, not the whole area the overlay covers.
QRect UpdateDialog::contentRect() const { return _card->geometry(); }

void UpdateDialog::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_card, p);
}

void UpdateDialog::resizeEvent(QResizeEvent *) { layoutCard(); }

// The width is settled first: a window 1000 wide gives min(500, 1000 - 64) = 500 with the card at
// x = 250, and one 400 wide gives 336 at x = 32. Below 64 the width stops at 0 instead of turning
// negative.
void UpdateDialog::layoutCard() {
    const int w = std::max(0, std::min(kMaxWidth, width() - 2 * kSideGap));
    // The text wraps, so the height it needs depends on the width just chosen.
    const int wanted = _card->layout()->hasHeightForWidth() ? _card->layout()->heightForWidth(w)
                                                            : _card->sizeHint().height();
    // Leaves 12 pixels free above and below: if the card wants 400 in a window 300 high, it gets
    // 276 at y = 12.
    const int h = std::min(wanted, std::max(0, height() - 24));
    _card->setGeometry((width() - w) / 2, std::max(12, (height() - h) / 2), w, h);
}

// The shadow goes over the base class's painting but under the card, because child widgets are
// painted after their parent.
void UpdateDialog::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    paintCardShadow(QRectF(_card->geometry()), 8);
}

void UpdateDialog::mousePressEvent(QMouseEvent *e) {
    e->accept(); // a click beside the card closes nothing, forced or not
}

Route *openUpdateDialog(QWidget *opener, const AppRemoteVersionInfo &info) {
    // Over the whole window: a forced update leaves nothing behind it usable.
    PageStack *stack = AppShell::windowStackFor(opener);
    // Tested before the dialog is created, so a null result leaves no widget behind.
    if (!stack)
        return nullptr;
    return stack->pushOverlay(new UpdateDialog(info));
}

QCoro::Task<void> showUpdateDialog(QWidget *opener, AppRemoteVersionInfo info) {
    Route *route = openUpdateDialog(opener, info);
    // Without a stack there is no route to wait for, and the task completes at once.
    if (!route)
        co_return;
    co_await RouteAwaiter(route, opener);
}

QCoro::Task<std::optional<AppRemoteVersionInfo>> checkUpdateAtStart(QPointer<QWidget> opener) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(g_startDelayMs));
    // The opener may go during the wait; no request is made then.
    if (!opener)
        co_return std::nullopt;
    // Declared outside the block so that the offer outlives the model it is read from.
    std::optional<AppRemoteVersionInfo> offer;
    {
        SystemSettingsModel model; // its own, dropped after the check
        co_await model.checkUpdate();
        // Both reads must come before dispose().
        if (model.isHaveNewVersion())
            offer = model.remoteVersionInfo();
        model.dispose();
    }
    // The request was a second chance for the opener to go, so even an offer already found is
    // dropped.
    if (!opener)
        co_return std::nullopt;
    co_return offer;
}
