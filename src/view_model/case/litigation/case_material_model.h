#pragma once
// The materials of one case ("组卷列表"): every document of the case's evidence catalogue as one
// list, group after group in server order, with nothing selected. The user ticks documents, drags
// them into the order in which they print, and prints the ticked ones in one run. Selection and
// order live on the documents themselves (their `need` flag and their place in the list) until the
// list is loaded again.
#include "model/entity/case_doc_template_info.h"
#include "view_model/base/base_model.h"
#include "view_model/case/litigation/case_file_pdf.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class CaseMaterialModel : public BaseModel {
    Q_OBJECT
public:
    using Text = std::optional<QString>;

    CaseMaterialModel(QString caseId, Text assetPkgId = std::nullopt, Text projectEvidenceId = std::nullopt,
                      QObject *parent = nullptr);

    const QString &caseId() const { return _caseId; }
    QList<CaseDocTemplateDetail> &documents() { return _documents; }
    const QList<CaseDocTemplateDetail> &documents() const { return _documents; }

    // The catalogue groups flattened into one list with every selection cleared.
    static QList<CaseDocTemplateDetail> flatten(const QList<CaseDocTemplateInfo> &groups);
    // Takes a list the case page already holds (flags are taken as they are).
    void setDocuments(QList<CaseDocTemplateDetail> documents);

    // Loads the case's catalogue (busy only the first time); a failed reload keeps the selection and
    // the order as they were. Completes with whether the list was replaced.
    QCoro::Task<bool> getCaseTemplateInfo();

    // False for an empty list, else whether every document is ticked.
    bool isSelectedAll() const;
    void setAllSelected(bool selected);
    void setSelected(const QString &id, bool selected);
    // Moves the dragged document to the place of the target; false when either is unknown.
    bool reorder(const QString &draggedId, const QString &targetId);

    // The ticked documents, in list order.
    QList<CaseDocTemplateDetail> selectedDocuments() const;
    // Why a print run cannot start ("暂无组卷材料", "请勾选组卷材料"), or nothing when it can.
    std::optional<QString> printBlocker() const;

    // Fetches the files of `documents` at the same time (a Word file converted to PDF by the
    // platform) and hands them back in the order of `documents`, whatever order they arrive in.
    // Documents without a file id or suffix are left out, a file without bytes yields an empty part.
    // Throws what a fetch throws.
    static QCoro::Task<QList<CaseFilePart>> fetchParts(QList<CaseDocTemplateDetail> documents);

private:
    QString _caseId;
    Text _assetPkgId, _projectEvidenceId;
    QList<CaseDocTemplateDetail> _documents;
    bool _loaded = false;
    quint64 _generation = 0;
};
