/*
 * Loads a package's evidence groups and joins their documents into one flat list.
 */
#include "view_model/case/external_mediation/external_mediation_material_model.h"

#include "net/service/case_service.h"

ExternalMediationMaterialModel::ExternalMediationMaterialModel(QString assetPackageId, QString projectEvidenceId,
                                                               QObject *parent)
    : BaseListModel<CaseDocTemplateDetail>(parent), _assetPackageId(std::move(assetPackageId)),
      _projectEvidenceId(std::move(projectEvidenceId)) {}

QCoro::Task<QList<CaseDocTemplateDetail>> ExternalMediationMaterialModel::loadData() {
    const auto groups = co_await caseService().getAssetPackageDocTemplateList(_assetPackageId, _projectEvidenceId);
    QList<CaseDocTemplateDetail> documents;
    // Groups of 2, 0 and 3 documents give five entries, the first group's two leading. An empty
    // group adds nothing, and the result no longer tells where a group ended.
    for (const auto &group : groups)
        documents += group.evidenceDetails;
    co_return documents;
}
