#pragma once
// A package's evidence catalogue as the case-file checklist ("组卷"): the groups of documents with
// the server's selection flags, the package's case-file sample, and saving the choice. The
// external-mediation material view lists a package's catalogue with getAssetPackageDocTemplateList
// alone.
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_doc_template_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class GroupVolumeModel : public BaseModel {
    Q_OBJECT
public:
    using Text = std::optional<QString>;
    explicit GroupVolumeModel(QObject *parent = nullptr);

    const std::optional<CaseDocSample> &caseDocSample() const { return _caseDocSample; }
    // The groups in server order; the pages tick the documents' `need` flags in place.
    QList<CaseDocTemplateInfo> &templateList() { return _templateList; }
    const QList<CaseDocTemplateInfo> &templateList() const { return _templateList; }

    // The sample and the catalogue together; a failed sample load leaves the previous sample.
    QCoro::Task<void> initData(QString assetPkgId, QString projectEvidenceId);
    // The catalogue alone: busy, then idle, empty or error.
    QCoro::Task<void> getAssetPackageDocTemplateList(QString assetPkgId, QString projectEvidenceId);
    // Sends every document of every group with its flag; false without ids, without groups, or on a
    // failure (shown as the error toast).
    QCoro::Task<bool> saveSelectedDoc(Text assetPkgId, Text projectEvidenceId);
    // Clears every selection.
    void reset();
    void setSelected(int group, int document, bool selected);

private:
    QCoro::Task<std::optional<CaseDocSample>> _getCaseDocSample(QString assetPkgId, QString projectEvidenceId);
    void takeCatalogue(QList<CaseDocTemplateInfo> groups);

    std::optional<CaseDocSample> _caseDocSample;
    QList<CaseDocTemplateInfo> _templateList;
    quint64 _generation = 0;
};
