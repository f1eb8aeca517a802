#include "ui/widgets/auto_scroll_list.h"
#include "ui/widgets/window_state_watch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVariantAnimation>

namespace {
class TimerClock : public TickerClock {
public:
    void start(int intervalMs, std::function<void()> tick) override {
        _timer.disconnect();
        QObject::connect(&_timer, &QTimer::timeout, std::move(tick));
        _timer.start(intervalMs);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

std::function<std::unique_ptr<TickerClock>()> g_clockFactory;

// One line of the ticker as a screen reader sees it.
class TickerItemAccessible : public QAccessibleInterface {
public:
    TickerItemAccessible(AutoScrollListView *view, int index) : _view(view), _index(index) {}
    bool isValid() const override { return _view && _index < _view->itemCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && _view ? _view->itemText(_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        QWidget *w = _view ? _view->item(_index) : nullptr;
        if (!w || !w->isVisible())
            return {};
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !_view || !_view->item(_index) || !_view->item(_index)->isVisible();
        s.readOnly = true;
        return s;
    }

private:
    QPointer<AutoScrollListView> _view;
    int _index;
};

class TickerAccessible : public QAccessibleWidget {
public:
    explicit TickerAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::List) {}
    AutoScrollListView *view() const { return static_cast<AutoScrollListView *>(widget()); }
    int childCount() const override { return view()->itemCount(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (_children.size() <= index)
            _children.resize(index + 1);
        if (!_children[index]) {
            auto *iface = new TickerItemAccessible(view(), index);
            QAccessible::registerAccessibleInterface(iface);
            _children[index] = QAccessible::uniqueId(iface);
        }
        return QAccessible::accessibleInterface(_children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (int i = 0; i < _children.size(); ++i)
            if (_children[i] && QAccessible::accessibleInterface(_children[i]) == child)
                return i;
        return -1;
    }
    ~TickerAccessible() override {
        for (auto id : _children)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

private:
    mutable QList<QAccessible::Id> _children;
};

QAccessibleInterface *tickerFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("AutoScrollListView") && object && object->isWidgetType())
        return new TickerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

AutoScrollListView::AutoScrollListView(QList<QWidget *> children, int itemHeight, int maxShow, QWidget *parent)
    : QWidget(parent), _items(std::move(children)), _itemHeight(itemHeight) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tickerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    const int count = int(_items.size());
    _n = std::max(1, std::min(maxShow, count));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(count == 0 ? 0 : _itemHeight * _n);
    setAccessibleName(QStringLiteral("滚动列表"));
    for (QWidget *w : _items) {
        w->setParent(this);
        // Clicks go to what lies beneath: the ticker itself cannot be stopped or dragged.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _slide = new QVariantAnimation(this);
    _slide->setDuration(kSlideMs);
    _slide->setEasingCurve(QEasingCurve::InOutQuad);
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _offset = v.toDouble();
        layoutItems();
    });
    connect(_slide, &QVariantAnimation::finished, this, [this] {
        _offset = 0;
        _first = (_first + 1) % std::max(1, itemCount());
        layoutItems();
    });
    setClock(g_clockFactory ? g_clockFactory() : std::make_unique<TimerClock>());
    layoutItems();
}

AutoScrollListView::~AutoScrollListView() = default;

void AutoScrollListView::setClockFactory(std::function<std::unique_ptr<TickerClock>()> factory) {
    g_clockFactory = std::move(factory);
}

void AutoScrollListView::setClock(std::unique_ptr<TickerClock> clock) {
    if (_clock)
        _clock->stop();
    _clock = std::move(clock);
    updateRunning();
}

bool AutoScrollListView::isRunning() const { return _clock && _clock->isActive(); }

QString AutoScrollListView::itemText(int i) const {
    QWidget *w = item(i);
    if (!w)
        return {};
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->textFormat() == Qt::PlainText ? label->text()
                                                    : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return {};
}

QSize AutoScrollListView::sizeHint() const { return {100, _items.isEmpty() ? 0 : _itemHeight * _n}; }

void AutoScrollListView::advance() {
    const int count = itemCount();
    if (count < 2)
        return; // one line has nowhere to go
    if (_slide->state() == QAbstractAnimation::Running)
        _slide->setCurrentTime(kSlideMs); // finishes the previous step at once
    _slide->start();
}

void AutoScrollListView::layoutItems() {
    const int count = itemCount();
    if (count == 0)
        return;
    const double slot = double(height()) / _n;
    for (int i = 0; i < count; ++i) {
        // The position relative to the top slot, wrapping after the last item.
        const int rel = ((i - _first) % count + count) % count;
        const double y = (rel - _offset) * slot;
        QWidget *w = _items[i];
        const bool shown = y > -slot && y < height();
        w->setVisible(shown);
        if (!shown)
            continue;
        if (_n == 1) {
            // One line: at the left edge, centred vertically.
            const int h = std::min(int(slot), w->sizeHint().height() > 0 ? w->sizeHint().height() : int(slot));
            w->setGeometry(0, int(y + (slot - h) / 2), width(), h);
        } else {
            w->setGeometry(0, int(y), width(), int(slot));
        }
    }
}

void AutoScrollListView::resizeEvent(QResizeEvent *) { layoutItems(); }

void AutoScrollListView::showEvent(QShowEvent *) {
    windowstate::follow(this, _watchedWindow);
    updateRunning();
}

void AutoScrollListView::hideEvent(QHideEvent *) { updateRunning(); }

void AutoScrollListView::enterEvent(QEnterEvent *) {
    _hovered = true;
    updateRunning();
}

void AutoScrollListView::leaveEvent(QEvent *) {
    _hovered = false;
    updateRunning();
}

bool AutoScrollListView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watchedWindow && event->type() == QEvent::WindowStateChange)
        updateRunning();
    return QWidget::eventFilter(watched, event);
}

void AutoScrollListView::updateRunning() {
    if (!_clock)
        return;
    const bool minimised = windowstate::minimised(this);
    const bool run = itemCount() > 1 && isVisible() && !_hovered && !minimised;
    if (run && !_clock->isActive()) {
        QPointer<AutoScrollListView> self(this);
        _clock->start(kIntervalMs, [self] {
            if (self)
                self->advance();
        });
    } else if (!run && _clock->isActive()) {
        _clock->stop();
    }
}
