#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/fill_background.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/ui_resources.h"

SideWindow::SideWindow(QWidget *page, const std::optional<QString> &title, double widthFlex, QWidget *parent)
    : ModalOverlay(parent), _page(page), _widthFlex(widthFlex > 0 ? widthFlex : 2.6) {
    initUiResources();
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("sideWindowPanel"));
    fillBackground(_panel, Qt::white);
    auto *col = new QVBoxLayout(_panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (title)
        setAccessibleName(*title);
    if (title) {
        auto *header = new QWidget(_panel);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(15, 15, 8, 15);
        _title = new QLabel(*title, header);
        _title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15));
        row->addWidget(_title, 1);
        _close = new QToolButton(header);
        _close->setIcon(IconStore::icon(ImageNames::iconClose));
        _close->setIconSize(QSize(24, 24));
        _close->setAutoRaise(true);
        _close->setCursor(Qt::PointingHandCursor);
        // Reached by Tab; a click leaves the keyboard in the field the user was typing in.
        _close->setFocusPolicy(Qt::TabFocus);
        _close->setAccessibleName(QStringLiteral("关闭"));
        _close->setToolTip(QStringLiteral("关闭"));
        _close->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:4px;padding:2px;}"
                                             "QToolButton:hover{background:" QSS_HOVER ";}"
                                             "QToolButton[keyboardFocus=true]:focus{background:" QSS_FOCUS_TINT ";}"));
        connect(_close, &QToolButton::clicked, this, [this] { dismissByButton(); });
        row->addWidget(_close, 0, Qt::AlignVCenter);
        col->addWidget(header);
        col->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, _panel));
    }
    page->setParent(_panel);
    col->addWidget(page, 1);
    setFocusProxy(nullptr);
    _focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { noteFocus(now); });
}

// The focus moves while the base class deletes the page; by then this is no side window any more.
SideWindow::~SideWindow() { disconnect(_focusWatch); }

namespace {
// The text a field holds, for the fields a user types into or fills from a picker.
std::optional<QString> fieldText(const QWidget *w) {
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly() ? std::nullopt : std::optional<QString>(e->toPlainText());
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly() ? std::nullopt : std::optional<QString>(e->toPlainText());
    return std::nullopt;
}

// A search box narrows a list; what it holds is no input to keep.
bool isSearchField(const QWidget *w) {
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->property("searchField").toBool() || p->objectName().contains(QLatin1String("search"), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

void SideWindow::noteFocus(QWidget *now) {
    if (now && _panel->isAncestorOf(now))
        _lastFocusInside = now;
    if (!now || !_page->isAncestorOf(now) || isSearchField(now))
        return;
    for (const auto &[field, text] : std::as_const(_textsOnEntry))
        if (field == now)
            return;
    if (const auto text = fieldText(now))
        _textsOnEntry.append({now, *text});
}

bool SideWindow::holdsTypedInput() const {
    for (const auto &[field, onEntry] : _textsOnEntry) {
        if (!field || !field->isVisibleTo(_page))
            continue;
        const auto text = fieldText(field);
        if (text && !text->trimmed().isEmpty() && *text != onEntry)
            return true;
    }
    return false;
}

void SideWindow::dismissByUser() { (void)closeAsking(false); }

void SideWindow::dismissByButton() { (void)closeAsking(true); }

QCoro::Task<void> SideWindow::closeAsking(bool evenWhenNotDismissible) {
    if (_asking || (!evenWhenNotDismissible && !isDismissible()))
        co_return;
    QPointer<SideWindow> self(this);
    if (holdsTypedInput()) {
        _asking = true;
        // A press on the barrier has already given the keyboard to the window itself: after "否" it
        // goes back to the control the user was in, not to where it was when the question came.
        const QPointer<QWidget> resume = _lastFocusInside;
        bool close = false;
        CenterAlertOptions o;
        o.cancel = QStringLiteral("否");
        o.content = QStringLiteral("当前页面存在未提交的数据，是否要关闭页面。");
        o.focusCancel = true; // Enter keeps the input; closing takes a choice of "是"
        o.confirmCallback = [&close] { close = true; };
        co_await CenterAlert::show(this, QStringLiteral("是"), QStringLiteral("提示"), std::move(o));
        if (!self)
            co_return;
        _asking = false;
        if (!close) {
            if (resume && resume->isVisible() && resume->isEnabled() && isAncestorOf(resume))
                resume->setFocus(Qt::OtherFocusReason);
            co_return;
        }
    }
    // Closed without a value, also when the barrier is not dismissible (the close button).
    if (auto *stack = PageStack::of(this))
        if (auto *r = stack->routeOf(this))
            stack->removeRoute(r, {});
}

QRect SideWindow::contentRect() const { return _panel->geometry(); }

void SideWindow::layoutPanel() {
    // Measured again on every layout, so resizing keeps the ratio; in a small window the share would
    // cut the page's values and buttons, so it takes a minimum width (the whole window at most).
    const int pw = std::max(qRound(width() / _widthFlex), std::min(width(), Dimens::side_window_min_w));
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(progress(), 0.0, 1.0));
    const int offset = qRound(width() * (1 - e));
    _panel->setGeometry(width() - pw + offset, 0, pw, height());
}

void SideWindow::setProgress(double p) {
    ModalOverlay::setProgress(p);
    layoutPanel();
    if (p >= 1.0) {
        _panel->setGraphicsEffect(nullptr);
    } else {
        auto *fx = qobject_cast<QGraphicsOpacityEffect *>(_panel->graphicsEffect());
        if (!fx) {
            fx = new QGraphicsOpacityEffect(_panel);
            _panel->setGraphicsEffect(fx);
        }
        fx->setOpacity(std::clamp(p, 0.0, 1.0));
    }
    update();
}

void SideWindow::resizeEvent(QResizeEvent *) { layoutPanel(); }

void SideWindow::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    // A soft shadow along the panel's left edge.
    QPainter p(this);
    const QRect pr = _panel->geometry();
    QLinearGradient g(pr.left() - 14, 0, pr.left(), 0);
    g.setColorAt(0, Colours::argb(Colours::kClear));
    g.setColorAt(1, Colours::argb(Colours::kShadow, qRound(40 * std::clamp(progress(), 0.0, 1.0))));
    p.fillRect(QRect(pr.left() - 14, 0, 14, height()), g);
}

Route *DialogHelper::openRightWindow(QWidget *page, QWidget *opener, const std::optional<QString> &title,
                                     double widthFlex) {
    PageStack *stack = AppShell::stackFor(opener);
    Q_ASSERT(stack);
    auto *window = new SideWindow(page, title, widthFlex);
    return stack->pushOverlay(window);
}
