#pragma once
// The evidence catalogue of a case's project: groups of documents, each a template the platform
// fills or a file to supply.
#include "util/json.h"

#include <QList>
#include <QString>
#include <optional>

struct CaseDocTemplateDetail {
    std::optional<QString> id;
    std::optional<QString> projectEvidenceId;
    std::optional<QString> catalogId;
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> titleName;
    std::optional<QString> projectId;
    std::optional<QString> assetPkgId;
    std::optional<QString> caseId;
    bool isTemplate = false;
    std::optional<QString> fileId; // null while the document has no file
    std::optional<QString> fileSuffix;
    bool need = false; // the server's flag, then the page's tick

    static CaseDocTemplateDetail fromJson(const json::object &o);
    // The name the document is listed under.
    std::optional<QString> docName() const;
    // The name its file is shown and saved under: docName, ".", suffix.
    QString fileName() const;
};

struct CaseDocTemplateInfo {
    std::optional<QString> name;
    QList<CaseDocTemplateDetail> evidenceDetails;

    static CaseDocTemplateInfo fromJson(const json::object &o);
};
