#pragma once
// The selected tab of the main window, the pages that want to hear of tab changes, and the one-shot
// jumps into the case tab that the home page leaves behind.
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_status.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class TabModel : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(int)>;
    // Listeners are held by identity: a page keeps the handle it added and removes that same handle.
    using ListenerHandle = std::shared_ptr<Listener>;

    explicit TabModel(std::function<void(int)> onPageChanged, QObject *parent = nullptr);

    // The model of the open main window, or null: the areas' pages reach the window through it.
    static TabModel *mainWindowModel();
    static void setMainWindowModel(TabModel *model);

    int index() const { return _index; }
    // Takes the index as it comes (no range check) and always notifies, calls the listeners, then
    // the page-changed action, also when the tab is already selected.
    void changeSelectPage(int index);
    // Selects a tab as a click on the window's rail does: tabs 0 to 2 also reload the organisations.
    void selectTab(int index);

    void addPageChangedListener(const ListenerHandle &listener);
    void removePageChangedListener(const ListenerHandle &listener);
    int listenerCount() const { return int(_listeners.size()); }

    void showCasePage(std::optional<CaseStatus> status);
    void showCaseLitigationPage(std::optional<LitigationStatus> status);
    // One-shot: the pending case status, cleared by reading.
    std::optional<CaseStatus> getInitCaseStatus();
    // The pending litigation status, cleared only when remove is true.
    std::optional<LitigationStatus> getInitLitigationStatus(bool remove = false);

    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    void changed();

private:
    std::function<void(int)> _onPageChanged;
    QList<ListenerHandle> _listeners;
    int _index = 0;
    std::optional<CaseStatus> _caseStatus;
    std::optional<LitigationStatus> _litigationStatus;
    bool _disposed = false;
};
