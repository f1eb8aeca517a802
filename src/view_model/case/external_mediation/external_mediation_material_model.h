#pragma once
// The documents of a package's evidence catalogue, group after group, as the case page's "组卷列表"
// lists them.
#include "model/entity/case_doc_template_info.h"
#include "view_model/base/base_list_model.h"

class ExternalMediationMaterialModel : public BaseListModel<CaseDocTemplateDetail> {
    Q_OBJECT
public:
    ExternalMediationMaterialModel(QString assetPackageId, QString projectEvidenceId, QObject *parent = nullptr);

protected:
    QCoro::Task<QList<CaseDocTemplateDetail>> loadData() override;

private:
    QString _assetPackageId;
    QString _projectEvidenceId;
};
