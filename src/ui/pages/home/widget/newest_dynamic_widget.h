#pragma once
// The ticker of recent commission settlements on the platform. It loads itself when made and again
// every minute while the home tab is selected; failures leave the lines as they were.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "model/entity/information_info.h"

class AutoScrollListView;
class NewestDynamicModel;
class QTimer;
class TabModel;

class NewEstDynamicWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReloadMs = 60000;
    explicit NewEstDynamicWidget(TabModel *tabModel, QWidget *parent = nullptr);

    const QList<NewestDynamic> &dynamics() const;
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
    NewestDynamicModel *_model;
    QTimer *_timer;
    QWidget *_card = nullptr;
    AutoScrollListView *_ticker = nullptr;
};
