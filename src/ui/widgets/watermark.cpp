/*
 * Paints a text in a slanted grid over a window and keeps at most one such widget for the process.
 * Adding a watermark first removes the held one, then asks the replaceable reader for the user,
 * builds the text and lays the widget over its parent. The slot is a QPointer, so a watermark
 * destroyed along with its parent reads as null instead of dangling. The widget follows the
 * parent's size through an event filter.
 */
#include "ui/widgets/watermark.h"

#include "ui/widgets/app_shell.h"
#include "ui/widgets/page_stack.h"
#include "manager/sp_helper.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

// At least one column and one row, since paintEvent divides the width and height by them.
WatermarkWidget::WatermarkWidget(int columns, int rows, const QString &text, QWidget *parent)
    : QWidget(parent), _columns(qMax(1, columns)), _rows(qMax(1, rows)), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("watermark"));
    _font = font();
    _font.setPixelSize(13);
    _font.setUnderline(false);
}

void WatermarkWidget::coverParent() {
    if (!parentWidget())
        return;
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
}

bool WatermarkWidget::eventFilter(QObject *watched, QEvent *event) {
    // The parent's rect already has its new size when its Resize event is delivered. The event is
    // not consumed, so the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void WatermarkWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(_font);
    p.setPen(_color);
    const qreal cellW = qreal(width()) / _columns;
    const qreal cellH = qreal(height()) / _rows;
    const QFontMetricsF fm(_font);
    const qreal textW = fm.horizontalAdvance(_text) + 2;
    // The box is centred on the origin, so the rotation turns each copy about its own middle.
    const QRectF textBox(-textW / 2, -fm.height() / 2, textW, fm.height());
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _columns; ++c) {
            p.save();
            // At 500 pixels wide with 5 columns a cell is 100 wide, and the first copy is centred
            // at x = 50.
            p.translate((c + 0.5) * cellW, (r + 0.5) * cellH);
            p.rotate(qRadiansToDegrees(kAngle)); // positive is clockwise with y pointing down
            p.drawText(textBox, Qt::AlignCenter, _text);
            p.restore();
        }
    }
}

namespace {
// The stored sign-in user, unless something else was installed.
std::optional<WatermarkUser> storedUser() {
    const std::optional<UserInfo> info = SpHelper::getUserInfo();
    if (!info)
        return std::nullopt;
    return WatermarkUser{info->employeeName, info->mobile};
}
WatermarkUtil::UserReader &userReader() {
    static WatermarkUtil::UserReader reader = storedUser;
    return reader;
}
// The slot: the watermark currently held, shown in a window or in none.
QPointer<WatermarkWidget> &slot() {
    static QPointer<WatermarkWidget> current;
    return current;
}
} // namespace

void WatermarkUtil::setUserReader(UserReader reader) { userReader() = reader ? std::move(reader) : storedUser; }

// A missing mobile counts as empty: a user with only a name gets the name and a trailing blank.
QString WatermarkUtil::watermarkText(const WatermarkUser &user) {
    const QString mobile = user.mobile.value_or(QString());
    const QString tail = mobile.size() == 11 ? mobile.right(4) : mobile;
    const QString name = user.employeeName.value_or(QString());
    return name.isEmpty() ? tail : name + u' ' + tail;
}

void WatermarkUtil::removeWatermark() {
    if (WatermarkWidget *w = slot().data()) {
        w->hide();
        w->setParent(nullptr);
        // Deleted at once, not by deleteLater, so the old watermark is gone before addWatermark
        // creates the next.
        delete w;
    }
    slot().clear();
}

void WatermarkUtil::addWatermark(QWidget *context) {
    removeWatermark();
    const std::optional<WatermarkUser> user = userReader() ? userReader()() : std::nullopt;
    if (!user)
        return;
    QWidget *window = context ? context->window() : nullptr;
    // In the application's window it lies in the root page stack's layers: over every page, side
    // window and dialog, but under the blocking alert, which must stay readable.
    AppShell *app = AppShell::instance();
    PageStack *root = app && window == app->shellWidget()->window() ? app->rootStack() : nullptr;
    // With neither a root stack nor a window the widget has no parent, and only the slot refers to
    // it until removeWatermark deletes it.
    auto *w = new WatermarkWidget(5, 6, watermarkText(*user), root ? root : window);
    slot() = w;
    if (root) {
        w->coverParent();
        root->addLayer(w);
    } else if (window) {
        w->coverParent();
        w->raise();
        // A child created under a window already on show stays hidden until it is shown itself.
        w->show();
    }
}

WatermarkWidget *WatermarkUtil::current() { return slot().data(); }
