/*
 * Holds one optional document template and runs the calls that load, replace and download it.
 * initData fills the template; replaceDocTemplate and downloadDocTemplate work from what is
 * stored, so without a template they return false before contacting the platform. A successful
 * replacement stores the platform's answer, and later downloads use it. The coroutines watch the
 * model through a QPointer, since it may be destroyed while they wait.
 */
#include "view_model/case/litigation/group_volume_replace_model.h"

#include "net/service/case_service.h"
#include "net/service/file_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

GroupVolumeReplaceModel::GroupVolumeReplaceModel(Text assetPkgId, Text caseId, QObject *parent)
    : BaseModel(parent), _assetPkgId(std::move(assetPkgId)), _caseId(std::move(caseId)) {}

QCoro::Task<void> GroupVolumeReplaceModel::initData(Text detailId) {
    QPointer<GroupVolumeReplaceModel> self(this);
    // Numbers this load. If a second call starts before the first is answered, the first holds 1
    // while _generation is 2, and its answer is dropped.
    const auto generation = ++_generation;
    setBusy();
    std::optional<CaseDocTemplateDetail> detail;
    std::exception_ptr failure;
    try {
        // Without an id nothing is fetched: the template becomes empty and the model still goes
        // idle.
        if (detailId)
            detail = co_await caseService().getTemplateDetail(*detailId);
    } catch (...) {
        // Kept rather than shown here, so that an overtaken load drops its error as well as its
        // result.
        failure = std::current_exception();
    }
    // self is tested first, because isDisposed() and _generation belong to the model and cannot be
    // read once it is gone.
    if (!self || isDisposed() || generation != _generation)
        co_return;
    if (failure) {
        setError(failure);
        co_return;
    }
    _templateDetail = std::move(detail);
    setIdle();
}

void GroupVolumeReplaceModel::_setTemplateDetail(CaseDocTemplateDetail detail) {
    _templateDetail = std::move(detail);
    notifyListeners();
}

QCoro::Task<bool> GroupVolumeReplaceModel::replaceDocTemplate(bool assetPackageLevel, QString localPath) {
    if (!_templateDetail) {
        if (ToastSink *sink = MyToast::sink())
            sink->showErrorToast(QStringLiteral("文件路径错误"));
        co_return false;
    }
    QPointer<GroupVolumeReplaceModel> self(this);
    // A copy, so the ids sent after the upload are those of the template the call started with,
    // even if _templateDetail changes meanwhile.
    const CaseDocTemplateDetail t = *_templateDetail;
    try {
        const FileUploadInfo file = co_await fileService().upload(localPath);
        // An upload answered without an id ends here with no toast.
        if (!file.id)
            co_return false;
        CaseDocTemplateDetail replaced =
            assetPackageLevel
                ? co_await caseService().replaceAssetDocTemplate(_assetPkgId, t.catalogId, file.id, file.fileName,
                                                                 file.fileSize, file.fileSuffix, file.fileUrl, t.id,
                                                                 t.projectEvidenceId, t.projectId)
                : co_await caseService().replaceCaseDocTemplate(_assetPkgId, _caseId, t.catalogId, file.id,
                                                                file.fileName, file.fileSize, file.fileSuffix,
                                                                file.fileUrl, t.id, t.projectEvidenceId, t.projectId);
        if (!self || isDisposed())
            co_return false;
        _setTemplateDetail(std::move(replaced));
        co_return true;
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
}

std::optional<QPair<QString, QString>> GroupVolumeReplaceModel::downloadSource() const {
    if (!_templateDetail || !_templateDetail->fileId || _templateDetail->fileId->isEmpty())
        return std::nullopt;
    const QString name = _templateDetail->fileName();
    if (name.isEmpty())
        return std::nullopt;
    return QPair<QString, QString>(*_templateDetail->fileId, name);
}

QCoro::Task<bool> GroupVolumeReplaceModel::downloadDocTemplate(QString targetPath) {
    const auto source = downloadSource();
    if (!source)
        co_return false;
    QPointer<GroupVolumeReplaceModel> self(this);
    try {
        co_await fileService().downloadFile(source->first, targetPath);
    } catch (...) {
        if (self)
            showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
