#include "ui/widgets/settled_layout.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <queue>
#include <utility>
#include <vector>

namespace {
int g_pending = 0;
bool g_batchPosted = false;
bool g_inBatch = false;
quint64 g_turn = 0;  // the turn running now, or the last one
quint64 g_asked = 0; // the order of asking, which breaks ties of depth

// One layout asked for: checked in the order of depth, and of asking within one depth.
struct Asked {
    int depth;
    quint64 order;
    QPointer<SettledLayout> layout;
};
struct OuterFirst {
    bool operator()(const Asked &a, const Asked &b) const {
        return a.depth != b.depth ? a.depth > b.depth : a.order > b.order;
    }
};
std::priority_queue<Asked, std::vector<Asked>, OuterFirst> &asked() {
    static std::priority_queue<Asked, std::vector<Asked>, OuterFirst> q;
    return q;
}
// Those that wait for the next turn: asked again after their check in this one, or inside one that was.
std::vector<QPointer<SettledLayout>> &nextTurn() {
    static std::vector<QPointer<SettledLayout>> q;
    return q;
}
// The owners of the layouts of this turn that asked again after their check: a layout inside one of them
// waits for the next turn too.
QHash<const QWidget *, int> &waitingOwners() {
    static QHash<const QWidget *, int> owners;
    return owners;
}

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

void postBatch(void (*batch)()) {
    if (g_batchPosted)
        return;
    g_batchPosted = true;
    QMetaObject::invokeMethod(qApp, batch, Qt::QueuedConnection);
}

// Whether the owner, or a widget around it in its window, belongs to a layout waiting for the next turn.
bool insideWaiting(const QWidget *owner) {
    if (waitingOwners().isEmpty())
        return false;
    for (const QWidget *w = owner; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (waitingOwners().contains(w))
            return true;
    return false;
}

// The room the vertical scroll bars of the scroll areas around a widget take when they show: a widget whose
// width follows an outer viewport loses it when the bar its own layout brings comes. `hiddenOnly`: only the
// bars that do not show now (whose room the width still has to give).
int outerBarsRoom(const QWidget *w, bool hiddenOnly) {
    int room = 0;
    for (const QWidget *p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
        if (!area || !area->viewport()->isAncestorOf(w))
            continue;
        const int bar = SettledLayout::barRoomOf(area);
        if (bar > 0 && !(hiddenOnly && area->verticalScrollBar()->isVisibleTo(area)))
            room += bar;
    }
    return room;
}
} // namespace

void SettledLayout::runBatch() {
    g_batchPosted = false;
    ++g_turn;
    g_inBatch = true;
    waitingOwners().clear();
    for (const QPointer<SettledLayout> &l : std::exchange(nextTurn(), {}))
        if (l)
            asked().push({depthOf(l.data()), ++g_asked, l});
    if (tracing())
        qDebug() << "SettledLayout batch" << asked().size();
    // Outer layouts first: a window whose rail or column settles gives the pages inside it their width
    // before they lay out, so a size change lays each out once. Each runs at most once a turn: one that
    // asks again after its check waits for the next turn (schedule()), and so do the layouts inside it.
    int flushedAt = -1; // the depth of the layouts checked since Qt's pending layouts were last done
    for (;;) {
        // The layouts Qt still has to do (an outer layout's new arrangement) first, so that every widget
        // has its width before the layouts inside it read theirs. Layouts of one depth lie beside each other,
        // not inside: they run one after the other, and Qt's layouts are done once after them (doing them
        // between every two would lay their parent out again for each).
        if (asked().empty() || asked().top().depth != flushedAt) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (asked().empty())
                break;
            flushedAt = asked().top().depth;
        }
        const QPointer<SettledLayout> next = asked().top().layout;
        asked().pop();
        if (!next)
            continue;
        if (insideWaiting(next->_owner)) {
            nextTurn().push_back(next);
            continue;
        }
        next->_queued = false;
        next->_ranTurn = g_turn;
        if (tracing())
            qDebug() << "SettledLayout settle" << next->_owner << next->_pending;
        next->settle();
    }
    g_inBatch = false;
    waitingOwners().clear();
    std::erase_if(nextTurn(), [](const QPointer<SettledLayout> &l) { return l.isNull(); });
    if (!nextTurn().empty())
        postBatch(&SettledLayout::runBatch);
}

SettledLayout::SettledLayout(QWidget *owner, Options options) : QObject(owner), _owner(owner), _o(std::move(options)) {
    setObjectName(QStringLiteral("settledLayout"));
}

SettledLayout::~SettledLayout() {
    if (_pending)
        --g_pending;
}

int SettledLayout::pendingCount() {
    return g_pending;
}

int SettledLayout::barRoomOf(const QAbstractScrollArea *area) {
    const QScrollBar *bar = area->verticalScrollBar();
    // A bar that is always off, or one the style lays over the content, takes no room.
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ||
        area->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return 0;
    return bar->sizeHint().width();
}

int SettledLayout::roomyWidth(const QAbstractScrollArea *area) {
    const int viewport = area->viewport()->width();
    // The bar that shows has taken its room from the viewport already; one that does not is given it.
    return area->verticalScrollBar()->isVisibleTo(area) ? viewport : std::max(0, viewport - barRoomOf(area));
}

int SettledLayout::width() const {
    switch (_o.measure) {
    case Measure::ownerWidth: {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(_owner);
        const int own = area ? roomyWidth(area) : _owner->width();
        return std::max(0, own - outerBarsRoom(_owner, true));
    }
    case Measure::areaWidth: {
        // An area not shown yet (behind a busy view) has no width of its own: it will take the owner's.
        const QAbstractScrollArea *area = _o.area ? _o.area() : nullptr;
        if (!area)
            return _owner->width();
        return area->isVisible() && area->viewport()->width() > 0 ? roomyWidth(area)
                                                                  : std::max(0, _owner->width() - barRoomOf(area));
    }
    case Measure::ownWidth: return _owner->width();
    case Measure::ownerHeight: return _owner->height();
    case Measure::windowWidth: return _owner->window()->width();
    }
    return _owner->width();
}

int SettledLayout::barRoom() const {
    switch (_o.measure) {
    case Measure::ownerWidth: {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(_owner);
        return (area ? barRoomOf(area) : 0) + outerBarsRoom(_owner, false);
    }
    case Measure::areaWidth: {
        const QAbstractScrollArea *area = _o.area ? _o.area() : nullptr;
        return area ? barRoomOf(area) : 0;
    }
    case Measure::ownWidth:
    case Measure::ownerHeight:
    case Measure::windowWidth: break;
    }
    return 0;
}

SettledLayout::Grid SettledLayout::grid(int extent, int slot) const {
    _slot = slot;
    return {columnsFor(extent + barRoom(), slot), extent};
}

SettledLayout::Grid SettledLayout::gridAtOwnerWidth(int ownerWidth, int slot) const {
    switch (_o.measure) {
    case Measure::ownerWidth:
    case Measure::ownWidth: return grid(ownerWidth - (_owner->width() - width()), slot);
    case Measure::areaWidth:
    case Measure::ownerHeight:
    case Measure::windowWidth: break;
    }
    return grid(slot);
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
    if (!_queued) {
        _queued = true;
        if (g_inBatch && _ranTurn == g_turn) {
            // Checked in this turn already: the next turn checks it, with the layouts inside it.
            nextTurn().push_back(this);
            ++waitingOwners()[_owner];
        } else {
            asked().push({depthOf(this), ++g_asked, this});
        }
    }
    if (!g_inBatch)
        postBatch(&SettledLayout::runBatch);
}

void SettledLayout::settle() {
    if (!_pending)
        return;
    _pending = false;
    --g_pending;
    const int w = width();
    if (_laidOut && !_forced && keyAt(w) == _laidKey && modeNow() == _laidMode)
        return;
    if (_counted && !_forced)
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
    if (_running) {
        // A layout never starts inside itself: it runs again once this one ends.
        _again = true;
        return;
    }
    _running = true;
    _forced = false;
    for (int round = 0;; ++round) {
        _again = false;
        _laidOut = true;
        _laidKey = keyAt(w);
        _laidMode = modeNow();
        ++_layouts;
        if (tracing())
            qDebug() << "SettledLayout" << _owner << w << _layouts << _owner->width() << barRoom();
        _o.layout(w);
        if (!_again) {
            _cycling = false;
            break;
        }
        if (round > 0) {
            // Asked again by its own second run (itself, or a partner whose layout asks for this one's): it
            // runs again at most once a turn, so the next check lays it out, whatever its key, rather than an
            // unbounded loop here. One that still asks for itself on that turn's runs never settles: its
            // layouts feed each other, and running them every turn would keep a core busy for good. It stops
            // until something else asks.
            _running = false;
            if (std::exchange(_cycling, false)) {
                if (tracing())
                    qDebug() << "SettledLayout stops: it asks for itself on every run" << _owner << w << _layouts;
                return;
            }
            _cycling = true;
            _forced = true;
            schedule();
            return;
        }
        w = width();
    }
    _running = false;
}
