/*
 * Holds the selected tab and passes each change on in a fixed order: the changed signal, the
 * listeners, then the page-changed action. The show functions leave a status behind before they
 * switch, and the page collects it through the matching getInit function.
 */
#include "view_model/root/tab_model.h"

#include <QPointer>

#include "view_model/base/company_select_model.h"

namespace {
// Becomes null by itself when the model is destroyed, so no dangling pointer is handed out.
QPointer<TabModel> g_mainWindowModel;
}

TabModel *TabModel::mainWindowModel() { return g_mainWindowModel; }

void TabModel::setMainWindowModel(TabModel *model) { g_mainWindowModel = model; }

TabModel::TabModel(std::function<void(int)> onPageChanged, QObject *parent)
    : QObject(parent), _onPageChanged(std::move(onPageChanged)) {}

void TabModel::changeSelectPage(int index) {
    if (_disposed)
        return;
    // Stored before anyone is told, so a receiver that calls index() reads the new tab.
    _index = index;
    emit changed();
    // A copy: a listener may remove itself (or the window may close) while the list is walked.
    const auto listeners = _listeners;
    for (const auto &l : listeners)
        if (l && *l)
            (*l)(index);
    if (_onPageChanged)
        _onPageChanged(index);
}

void TabModel::selectTab(int index) {
    changeSelectPage(index);
    if (index >= 0 && index <= 2)
        (void)CompanySelectModel::instance().loadData();
}

void TabModel::addPageChangedListener(const ListenerHandle &listener) {
    // The same handle added twice is still called once per change.
    if (!listener || _disposed || _listeners.contains(listener))
        return;
    _listeners.append(listener);
}

void TabModel::removePageChangedListener(const ListenerHandle &listener) { _listeners.removeAll(listener); }

void TabModel::showCasePage(std::optional<CaseStatus> status) {
    // Set before the switch, because listeners run inside changeSelectPage and may read the status
    // there.
    _caseStatus = status;
    changeSelectPage(1);
}

void TabModel::showCaseLitigationPage(std::optional<LitigationStatus> status) {
    _litigationStatus = status;
    changeSelectPage(1);
}

std::optional<CaseStatus> TabModel::getInitCaseStatus() {
    auto s = _caseStatus;
    _caseStatus.reset();
    return s;
}

std::optional<LitigationStatus> TabModel::getInitLitigationStatus(bool remove) {
    auto s = _litigationStatus;
    if (remove)
        _litigationStatus.reset();
    return s;
}

// After this, tab changes and new listeners are ignored. When a listener calls it during a change,
// the copied list is still walked to its end, but the page-changed action no longer runs.
void TabModel::dispose() {
    _listeners.clear();
    _onPageChanged = nullptr;
    _disposed = true;
}
