#include "ui/widgets/settled_layout.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

namespace {
int g_pending = 0;
// The helpers asked for, checked together once the event loop is free.
QList<QPointer<SettledLayout>> &queue() {
    static QList<QPointer<SettledLayout>> q;
    return q;
}
bool g_batchPosted = false;
// SETTLED_TRACE=1 tells on the console what asks, what runs and at which width (for finding a layout that
// runs twice).
bool tracing() {
    static const bool on = qEnvironmentVariableIsSet("SETTLED_TRACE");
    return on;
}

int depthOf(const QObject *o) {
    int depth = 0;
    for (; o; o = o->parent())
        ++depth;
    return depth;
}
} // namespace

void SettledLayout::runBatch() {
    g_batchPosted = false;
    if (tracing())
        qDebug() << "SettledLayout batch" << queue().size();
    // Outer layouts first: a window whose rail or column settles gives the pages inside it their width
    // before they lay out, so a size change lays each out once. Each runs at most once a turn: one that
    // asks again after its layout is checked in the next turn.
    QList<SettledLayout *> ran;
    for (;;) {
        // The layouts Qt still has to do (an outer layout's new arrangement) first, so that every widget
        // has its width before the layouts inside it read theirs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SettledLayout *next = nullptr;
        int nextDepth = 0;
        // A layout whose outer layout asked again after its run waits with it for the next turn: the
        // outer one first, then the inner one once, at its final width.
        const auto waitsForOuter = [&ran](const SettledLayout *l) {
            for (const QPointer<SettledLayout> &outer : std::as_const(queue()))
                if (outer && outer != l && ran.contains(outer.data()) &&
                    (outer->_owner == l->_owner || outer->_owner->isAncestorOf(l->_owner)))
                    return true;
            return false;
        };
        for (const QPointer<SettledLayout> &l : std::as_const(queue())) {
            if (!l || ran.contains(l.data()) || waitsForOuter(l.data()))
                continue;
            const int depth = depthOf(l.data());
            if (!next || depth < nextDepth) {
                next = l.data();
                nextDepth = depth;
            }
        }
        if (!next)
            break;
        queue().removeAll(QPointer<SettledLayout>(next));
        ran << next;
        if (tracing())
            qDebug() << "SettledLayout settle" << next->_owner << next->_pending;
        next->settle();
    }
    queue().removeAll(QPointer<SettledLayout>());
    if (!queue().isEmpty()) {
        g_batchPosted = true;
        QMetaObject::invokeMethod(qApp, &SettledLayout::runBatch, Qt::QueuedConnection);
    }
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

int SettledLayout::pendingCount() {
    return g_pending;
}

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

namespace {
// The room the vertical scroll bars of the scroll areas around a widget take when they show: a widget whose
// width follows an outer viewport loses it when the bar its own layout brings comes. Kept whether or not
// the bars show, so that the width a layout reads does not flip with them.
int outerBarsRoom(const QWidget *w) {
    int room = 0;
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w) || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        const QScrollBar *bar = area->verticalScrollBar();
        if (area->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) || bar->isVisibleTo(area))
            continue;
        room += bar->sizeHint().width();
    }
    return room;
}
} // namespace

int SettledLayout::width() const {
    if (_width)
        return _width();
    const int own = qobject_cast<QAbstractScrollArea *>(_owner) ? roomyWidth(static_cast<QAbstractScrollArea *>(_owner))
                                                                : _owner->width();
    return std::max(0, own - outerBarsRoom(_owner));
}

void SettledLayout::schedule() {
    if (tracing()) {
        QStringList chain;
        for (QWidget *p = _owner; p; p = p->parentWidget())
            chain << QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(':') + QString::number(p->width());
        qDebug() << "SettledLayout asked" << _owner << width() << _pending << chain.join(QLatin1Char(' '));
    }
    if (_pending)
        return;
    _pending = true;
    ++g_pending;
    queue() << QPointer<SettledLayout>(this);
    if (!g_batchPosted) {
        g_batchPosted = true;
        QMetaObject::invokeMethod(qApp, &SettledLayout::runBatch, Qt::QueuedConnection);
    }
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
    if (_counted)
        ++_sizeLayouts;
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
    _laidKey = _key ? _key(w) : w;
    ++_layouts;
    if (tracing())
        qDebug() << "SettledLayout" << _owner << w << _layouts << _owner->width() << outerBarsRoom(_owner)
                 << (qobject_cast<QAbstractScrollArea *>(_owner)
                         ? qobject_cast<QAbstractScrollArea *>(_owner)->viewport()->width()
                         : -1)
                 << (qobject_cast<QAbstractScrollArea *>(_owner)
                         ? qobject_cast<QAbstractScrollArea *>(_owner)->verticalScrollBar()->isVisibleTo(_owner)
                         : false);
    _layout(w);
    _running = false;
}
