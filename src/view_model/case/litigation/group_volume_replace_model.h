#pragma once
// One document template at package or case level: loaded by its id, replaced by an uploaded Word
// file, and saved as stored (never the version filled in for a case).
#include "model/entity/case_doc_template_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class GroupVolumeReplaceModel : public BaseModel {
    Q_OBJECT
public:
    using Text = std::optional<QString>;
    GroupVolumeReplaceModel(Text assetPkgId, Text caseId, QObject *parent = nullptr);

    const Text &assetPkgId() const { return _assetPkgId; }
    const Text &caseId() const { return _caseId; }
    const std::optional<CaseDocTemplateDetail> &templateDetail() const { return _templateDetail; }

    QCoro::Task<void> initData(Text detailId);
    // Uploads the file at `localPath` and makes it the template (the case's own copy when not at
    // package level); false with the error toast on a failure, the old template staying shown.
    QCoro::Task<bool> replaceDocTemplate(bool assetPackageLevel, QString localPath);
    // The stored file and the bare name it is offered under; nothing without either.
    std::optional<QPair<QString, QString>> downloadSource() const;
    // Saves the stored template to `targetPath`; false (with the error toast) on a failure.
    QCoro::Task<bool> downloadDocTemplate(QString targetPath);
    void _setTemplateDetail(CaseDocTemplateDetail detail);

private:
    Text _assetPkgId, _caseId;
    std::optional<CaseDocTemplateDetail> _templateDetail;
    quint64 _generation = 0;
};
