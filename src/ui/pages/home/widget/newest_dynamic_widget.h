#pragma once
// The ticker of recent commission settlements on the platform. It loads itself when made and again
// every minute while the home tab is selected; failures leave the lines as they were.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "model/entity/information_info.h"

class AutoScrollListView;
class QTimer;
class TabModel;

class NewEstDynamicWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReloadMs = 60000;
    explicit NewEstDynamicWidget(TabModel *tabModel, QWidget *parent = nullptr);

    const QList<NewestDynamic> &dynamics() const { return _list; }
    AutoScrollListView *ticker() const { return _ticker; }
    QTimer *reloadTimer() const { return _timer; }
    // The rich text of one line.
    static QString lineText(const NewestDynamic &d);

    QCoro::Task<void> load();

signals:
    void loaded();

private:
    void tick();
    void rebuild();
    QPointer<TabModel> _tabModel;
    QList<NewestDynamic> _list;
    QTimer *_timer;
    QWidget *_card = nullptr;
    AutoScrollListView *_ticker = nullptr;
    std::uint64_t _generation = 0;
};
