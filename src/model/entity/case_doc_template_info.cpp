#include "model/entity/case_doc_template_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

CaseDocTemplateDetail CaseDocTemplateDetail::fromJson(const json::object &o) {
    CaseDocTemplateDetail d;
    d.id = optText(o, "id");
    d.projectEvidenceId = optText(o, "projectEvidenceId");
    d.catalogId = optText(o, "catalogId");
    d.code = optText(o, "code");
    (void)optText(o, "parentCode");
    d.name = optText(o, "name");
    d.titleName = optText(o, "titleName");
    d.projectId = optText(o, "projectId");
    d.assetPkgId = optText(o, "assetPkgId");
    d.caseId = optText(o, "caseId");
    d.isTemplate = flag(o, "isTemplate");
    d.fileId = optText(o, "fileId");
    d.fileSuffix = optText(o, "fileSuffix");
    (void)optText(o, "fileUrl");
    (void)lenientInt(o, "fileSize");
    // "createUserId", "createUserName", "modifyUserId", "modifyUserName" are taken unchecked.
    (void)optText(o, "createTime");
    (void)optText(o, "modifyTime");
    d.need = equalsOne(o, "need");
    return d;
}

std::optional<QString> CaseDocTemplateDetail::docName() const {
    if (isTemplate)
        return titleName ? *titleName : name.value_or(QString(""));
    return name;
}

QString CaseDocTemplateDetail::fileName() const {
    return docName().value_or(QString("")) + u'.' + fileSuffix.value_or(QString(""));
}

CaseDocTemplateInfo CaseDocTemplateInfo::fromJson(const json::object &o) {
    CaseDocTemplateInfo g;
    (void)optText(o, "id");
    (void)optText(o, "projectEvidenceId");
    (void)optText(o, "code");
    g.name = optText(o, "name");
    (void)lenientInt(o, "level");
    (void)lenientInt(o, "sort");
    // "need" is compared with the number 1 and dropped; never fails. "children" is taken unchecked.
    (void)optFlag(o, "isTemplate");
    (void)optFlag(o, "isDetail");
    g.evidenceDetails = recordList<CaseDocTemplateDetail>(o, "evidenceDetails");
    return g;
}
