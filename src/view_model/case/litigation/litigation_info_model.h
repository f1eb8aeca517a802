#pragma once
// The model of the litigation case page: the case record, its status history and the flat list of
// its case-file documents, and the start of execution.
//
// The first load shows the busy view and, on failure, the error view; a reload after an action is
// quiet: no busy view, nothing shown on failure, the record on show kept. Only the newest load
// lands: an answer of an earlier load (or of an earlier document fetch) is dropped, so a slow
// reply never overwrites a newer one.
#include "model/entity/case_doc_template_info.h"
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"
#include "model/entity/company.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The one action the case page offers under its views.
struct LitigationCaseAction {
    enum class Kind {
        none,
        secondInstance,  // "二审判决"
        retrial,         // "再审判决"
        resumeExecution, // "恢复执行"
        startExecution,  // "启动执行"
        updateStatus     // "更新案件状态"
    };
    Kind kind = Kind::none;
    QString text;
    bool enabled = false;
    QString tip; // a grey hint under the button

    // The choice for a case, seen by a user of the organisation (none when none is selected).
    static LitigationCaseAction forCase(const CaseInfoDetail &info, const std::optional<Company> &company);
};

class LitigationInfoModel : public BaseModel {
    Q_OBJECT
public:
    explicit LitigationInfoModel(QObject *parent = nullptr);

    const std::optional<CaseInfoDetail> &caseInfo() const { return _caseInfo; }
    const std::optional<QString> &caseId() const { return _caseId; }
    const QList<CaseLitigationDealTimeLine> &timeline() const { return _timeline; }
    QList<CaseLitigationDealTimeLine> &timeline() { return _timeline; }
    const QList<CaseDocTemplateDetail> &documents() const { return _documents; }
    QList<CaseDocTemplateDetail> &documents() { return _documents; }

    // Loads the case: with isFirst the busy view, then idle or the error state (with its toast);
    // otherwise quietly, keeping what is shown when it fails.
    QCoro::Task<void> initData(QString caseId, bool isFirst = true);
    // Fetches the documents again for the record on show; nothing without a record.
    void getCaseTemplateInfo();
    // True when the platform started the execution; a failure shows its error toast.
    QCoro::Task<bool> startExecution();

private:
    QCoro::Task<void> loadDocuments(std::optional<QString> assetPkgId, std::optional<QString> caseId,
                                    std::optional<QString> projectEvidenceId);

    std::optional<CaseInfoDetail> _caseInfo;
    std::optional<QString> _caseId;
    QList<CaseLitigationDealTimeLine> _timeline;
    QList<CaseDocTemplateDetail> _documents;
    std::uint64_t _loadGeneration = 0;
    std::uint64_t _documentGeneration = 0;
};
