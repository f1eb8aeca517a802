#pragma once
// The model behind the mediation progress update: it loads the case's key facts and sends the
// outcome report ("达成调解" with the agreed repayment, or "调解未果" with the result in words).
//
// MediateUpdateForm is the state of the two forms: the choice, the typed and picked values, the
// working repayment record and the two attachment lists; submit() runs the checks of the chosen form
// in their order and sends the report. A failed report shows the platform's message and leaves every
// value and file in place; one report is in flight at a time, so a double click files it once.
#include "model/entity/case_annex.h"
#include "model/entity/mediate_info.h"
#include "model/entity/repayment_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class FileBulkUploadWidgetController;

// One line of what was reported: a text, or a list of attachments.
struct MediateSummaryEntry {
    QString label;
    QString text;
    std::optional<QList<CaseAnnex>> annexes;
};
using MediateSummary = QList<MediateSummaryEntry>;

class MediateStatusUpdateModel : public BaseModel {
    Q_OBJECT
public:
    using Annexes = QList<CaseAnnex>;

    explicit MediateStatusUpdateModel(QString mediateId, QObject *parent = nullptr);

    const QString &mediateId() const { return _mediateId; }
    const std::optional<MediateInfoDetail> &detail() const { return _detail; }
    bool isSubmitting() const { return _submitting; }

    // Busy, then the detail (idle) or the error toast and the error state. A reply of an earlier
    // load is dropped.
    QCoro::Task<void> initData();

    // The reports. True when the platform accepted; on failure the error toast, false.
    QCoro::Task<bool> mediateSuccess(Annexes annexes, QString mediationDate, RepaymentInfo repaymentInfo);
    QCoro::Task<bool> mediateNoResult(Annexes annexes, QString mediationDate, QString result);

private:
    QCoro::Task<bool> report(Annexes annexes, QString mediationDate, QString status,
                             std::optional<RepaymentInfo> repaymentInfo, std::optional<QString> result);

    QString _mediateId;
    std::optional<MediateInfoDetail> _detail;
    std::uint64_t _loadGeneration = 0;
    bool _submitting = false;
};

class MediateUpdateForm : public QObject {
    Q_OBJECT
public:
    enum Choice { mediated = 0, noResult = 1 };

    explicit MediateUpdateForm(MediateStatusUpdateModel *model, QObject *parent = nullptr);

    Choice choice() const { return _choice; }
    // A tap on a choice, the selected one included: the form starts over, then shows that choice.
    void select(Choice choice);
    // Empties every value and both attachment lists and forgets the picks.
    void restoreInitialState();

    // The texts of the fields, as the fields show them.
    QString mediationDate;
    QString second; // the repayment method ("达成调解") or the result ("调解未果")
    QString amount;
    QString agreedDate;

    void setMediationDate(const QDate &date);
    // A count of 1 is a one-off repayment; 2..100 instalments.
    void setInstalments(int count);
    void setAgreedDate(const QDate &date);

    const RepaymentInfo &repayment() const { return _repayment; }
    FileBulkUploadWidgetController *firstFiles() const { return _first; }
    FileBulkUploadWidgetController *secondFiles() const { return _second; }
    // What the last accepted report said; empty before.
    const MediateSummary &summary() const { return _summary; }

    // The checks of the chosen form, then the report. Nothing (after an information toast) when a
    // check fails; otherwise whether the platform accepted. A call while a report runs gives false
    // and sends nothing.
    QCoro::Task<std::optional<bool>> submit();

    static RepaymentInfo freshRepayment();

signals:
    void changed();

private:
    QList<CaseAnnex> annexes(FileBulkUploadWidgetController *files, CaseAnnexType type,
                             CaseAnnexSubtype subtype) const;

    MediateStatusUpdateModel *_model;
    Choice _choice = mediated;
    RepaymentInfo _repayment = freshRepayment();
    FileBulkUploadWidgetController *_first;
    FileBulkUploadWidgetController *_second;
    MediateSummary _summary;
};
