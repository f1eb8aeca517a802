#pragma once
// A vertical ticker: shows a fixed number of one-line items and moves on by one item every three
// seconds, endlessly. It pauses while the pointer rests on it, while it is hidden (another tab is
// shown) and while its window is minimised, so it never animates off screen. A screen reader sees
// it as a list of all its lines, not as a moving label.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QVariantAnimation;

// What drives the ticker's steps; tests put a clock they advance by hand in its place.
class TickerClock {
public:
    virtual ~TickerClock() = default;
    virtual void start(int intervalMs, std::function<void()> tick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class AutoScrollListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr int kSlideMs = 300;

    // The items are taken over (reparented); each should be one line high.
    AutoScrollListView(QList<QWidget *> children, int itemHeight = 28, int maxShow = 1, QWidget *parent = nullptr);
    ~AutoScrollListView() override;

    // Replaces the clock (the default runs on a QTimer); the view owns it.
    void setClock(std::unique_ptr<TickerClock> clock);
    // The clock every new ticker starts with; a test hook (null restores the QTimer clock).
    static void setClockFactory(std::function<std::unique_ptr<TickerClock>()> factory);

    int visibleCount() const { return _n; }
    int itemCount() const { return int(_items.size()); }
    QWidget *item(int i) const { return _items.value(i); }
    // The index of the item in the top slot.
    int firstShown() const { return _first; }
    bool isRunning() const;
    // The text a screen reader reads for an item.
    QString itemText(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // One step, as the clock's tick does.
    void advance();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutItems();
    void updateRunning();
    QList<QWidget *> _items;
    int _itemHeight;
    int _n;
    int _first = 0;
    double _offset = 0; // 0..1 of a slot while sliding
    bool _hovered = false;
    std::unique_ptr<TickerClock> _clock;
    QVariantAnimation *_slide;
    QPointer<QWidget> _watchedWindow;
};
