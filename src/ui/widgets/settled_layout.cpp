#include "ui/widgets/settled_layout.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {
int g_pending = 0;
}

SettledLayout::SettledLayout(QWidget *owner, std::function<void(int)> layout, std::function<qint64(int)> key,
                             std::function<int()> width)
    : QObject(owner), _owner(owner), _layout(std::move(layout)), _key(std::move(key)), _width(std::move(width)) {
    setObjectName(QStringLiteral("settledLayout"));
}

SettledLayout::~SettledLayout() {
    if (_pending)
        --g_pending;
}

int SettledLayout::pendingCount() { return g_pending; }

int SettledLayout::roomyWidth(const QAbstractScrollArea *area) {
    const int viewport = area->viewport()->width();
    const QScrollBar *bar = area->verticalScrollBar();
    // A bar that is always off, or one the style lays over the content, takes no room.
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ||
        area->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return viewport;
    // The bar that shows has taken its room from the viewport already; one that does not is given it.
    return bar->isVisibleTo(area) ? viewport : std::max(0, viewport - bar->sizeHint().width());
}

int SettledLayout::width() const {
    if (_width)
        return _width();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(_owner))
        return roomyWidth(area);
    return _owner->width();
}

void SettledLayout::schedule() {
    if (_pending)
        return;
    _pending = true;
    ++g_pending;
    QMetaObject::invokeMethod(this, &SettledLayout::settle, Qt::QueuedConnection);
}

void SettledLayout::settle() {
    if (!_pending)
        return;
    _pending = false;
    --g_pending;
    const int w = width();
    const qint64 key = _key ? _key(w) : w;
    if (_laidOut && key == _laidKey)
        return;
    // Grown by less than the band (an outer scroll bar that went away with this layout's own result):
    // the layout made for the narrower width still fits.
    if (_laidOut && w > _laidWidth && w - _laidWidth <= _band)
        return;
    run(w);
}

void SettledLayout::layoutNow() {
    if (_pending) {
        _pending = false;
        --g_pending;
    }
    run(width());
}

void SettledLayout::run(int w) {
    if (_running)
        return; // a layout never starts inside itself
    _running = true;
    _laidOut = true;
    _laidWidth = w;
    _laidKey = _key ? _key(w) : w;
    ++_layouts;
    _layout(w);
    _running = false;
}
