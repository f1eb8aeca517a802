/*
 * Keeps a package's document groups and its sample, loaded together by initData or the groups
 * alone by getAssetPackageDocTemplateList. Both loads advance one shared generation number, so
 * whichever started last decides the state, and both hand their groups to takeCatalogue. Ticks are
 * changed in place in the groups and reach the server only through saveSelectedDoc.
 */
#include "view_model/case/litigation/group_volume_model.h"

#include "net/service/case_service.h"

#include <QPointer>

GroupVolumeModel::GroupVolumeModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<std::optional<CaseDocSample>> GroupVolumeModel::_getCaseDocSample(QString assetPkgId,
                                                                              QString projectEvidenceId) {
    try {
        co_return co_await caseService().getGroupVolumeSample(assetPkgId, projectEvidenceId);
    } catch (...) {
        // A package without a sample still shows its catalogue.
        co_return std::nullopt;
    }
}

void GroupVolumeModel::takeCatalogue(QList<CaseDocTemplateInfo> groups) {
    _templateList.clear();
    // An empty answer also removes the groups of an earlier load, so the empty state never sits on
    // top of old data.
    if (groups.isEmpty()) {
        setEmpty();
        return;
    }
    _templateList = std::move(groups);
    setIdle();
}

QCoro::Task<void> GroupVolumeModel::initData(QString assetPkgId, QString projectEvidenceId) {
    QPointer<GroupVolumeModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    // Both requests go out before either is awaited.
    auto sample = _getCaseDocSample(assetPkgId, projectEvidenceId);
    // The ids are passed as parameters, which the coroutine copies into its own frame. Captures
    // would live in the temporary lambda, which is gone while the coroutine is still waiting.
    auto catalogue = [](QString a, QString p) -> QCoro::Task<QList<CaseDocTemplateInfo>> {
        co_return co_await caseService().getAssetPackageDocTemplateList(a, p);
    }(assetPkgId, projectEvidenceId);
    // Needs no try block, since _getCaseDocSample turns a failure into an empty result.
    std::optional<CaseDocSample> gotSample = co_await sample;
    QList<CaseDocTemplateInfo> groups;
    std::exception_ptr failure;
    try {
        groups = co_await catalogue;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || generation != _generation)
        co_return;
    // Stored before the failure check, so a sample that arrived is kept even when the catalogue
    // fails.
    if (gotSample)
        _caseDocSample = std::move(gotSample);
    if (failure) {
        setError(failure);
        co_return;
    }
    takeCatalogue(std::move(groups));
}

QCoro::Task<void> GroupVolumeModel::getAssetPackageDocTemplateList(QString assetPkgId, QString projectEvidenceId) {
    QPointer<GroupVolumeModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    QList<CaseDocTemplateInfo> groups;
    std::exception_ptr failure;
    try {
        groups = co_await caseService().getAssetPackageDocTemplateList(assetPkgId, projectEvidenceId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed() || generation != _generation)
        co_return;
    // The groups of the previous load stay in place beneath the error state.
    if (failure) {
        setError(failure);
        co_return;
    }
    takeCatalogue(std::move(groups));
}

QCoro::Task<bool> GroupVolumeModel::saveSelectedDoc(Text assetPkgId, Text projectEvidenceId) {
    // Returns before any request and without a toast, so the caller cannot tell this from a failed
    // save by the result alone.
    if (!assetPkgId || !projectEvidenceId || _templateList.isEmpty())
        co_return false;
    // A flat copy of ticked and unticked documents alike, in group order. Ticks changed while the
    // request is under way are not part of it.
    QList<CaseDocTemplateDetail> all;
    for (const auto &g : _templateList)
        all.append(g.evidenceDetails);
    QPointer<GroupVolumeModel> self(this);
    try {
        co_await caseService().saveSelectedDoc(*assetPkgId, std::move(all), *projectEvidenceId);
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

// Clears the flags in memory only; the server keeps its selection until saveSelectedDoc is called.
void GroupVolumeModel::reset() {
    for (auto &g : _templateList)
        for (auto &d : g.evidenceDetails)
            d.need = false;
    notifyListeners();
}

void GroupVolumeModel::setSelected(int group, int document, bool selected) {
    // An index outside the current groups or documents, for instance one taken before a reload, is
    // ignored without a notification.
    if (group < 0 || group >= _templateList.size())
        return;
    // Has to be a reference, as a copy would lose the tick.
    auto &docs = _templateList[group].evidenceDetails;
    if (document < 0 || document >= docs.size())
        return;
    docs[document].need = selected;
    notifyListeners();
}
