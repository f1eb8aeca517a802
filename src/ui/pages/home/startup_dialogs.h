#pragma once
// The dialogs that greet the user when the home page opens: the newest notice, the offer of a newer
// build and the case-index reminder. They come one at a time, always in that order, each once the one
// before has closed, and never over a side window or dialog the user has open: the next one waits
// until the window is free again.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

class Route;
class QWidget;

class StartupDialogs : public QObject {
    Q_OBJECT
public:
    enum Slot { newestNotice, update, caseIndexReminder, slotCount };

    // `home` is the page the dialogs belong to; they end with it.
    explicit StartupDialogs(QWidget *home);

    // The slot's dialog, shown in its turn by `open` (its route; null: nothing was shown). A slot takes
    // one offer; a later one is ignored.
    void offer(Slot slot, std::function<Route *()> open);
    // The slot has nothing to show: the next one need not wait for it.
    void skip(Slot slot);
    // The slot waits for `check`: what it finds is shown in its turn by `open` (given the home page and
    // the record), nothing found skips the slot. The check runs from the call on, as it was started.
    template <class T, class Open>
    void offerWhenFound(Slot slot, QCoro::Task<std::optional<T>> check, Open open) {
        (void)offerAfter(QPointer<StartupDialogs>(this), slot, std::move(check), std::move(open));
    }

    bool isShowing(Slot slot) const { return _state[slot] == State::shown; }

private:
    template <class T, class Open>
    static QCoro::Task<void> offerAfter(QPointer<StartupDialogs> self, Slot slot, QCoro::Task<std::optional<T>> check,
                                        Open open) {
        const std::optional<T> found = co_await std::move(check);
        if (!self)
            co_return;
        if (!found) {
            self->skip(slot);
            co_return;
        }
        self->offer(slot, [home = self->_home, record = *found, open = std::move(open)]() -> Route * {
            return home ? open(home.data(), record) : nullptr;
        });
    }

    enum class State { waiting, ready, shown, done };
    void next();
    bool windowBusy() const;

    QPointer<QWidget> _home;
    std::array<State, slotCount> _state{};
    std::array<std::function<Route *()>, slotCount> _open{};
    QTimer _retry; // while the window is busy, looks again now and then
};
