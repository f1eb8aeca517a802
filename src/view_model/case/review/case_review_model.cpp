/*
 * Loads the detail of one submitted report, keeps it, and withdraws the report on request; a free
 * function turns such a record into display rows. The section given at construction selects the
 * service for both loading and withdrawing. cancelReview works on the record that loadReviewInfo
 * stored, so a load must have succeeded before it. buildReviewDetailItems reads no model state and
 * depends only on the section and record passed in.
 */
#include "view_model/case/review/case_review_model.h"

#include "net/service/litigation_service.h"
#include "net/service/mediate_service.h"

#include <QPointer>

CaseReviewModel::CaseReviewModel(CaseHandleType handleType, QObject *parent)
    : BaseModel(parent), _handleType(handleType) {}

// External mediation reads its detail from the litigation service, although cancelReview withdraws
// it through the mediation service. A mediation reply is converted to CaseReviewInfo so that the
// rest of the code handles one type. Repayment yields no record.
QCoro::Task<std::optional<CaseReviewInfo>> CaseReviewModel::fetch(QString id) {
    switch (_handleType) {
    case CaseHandleType::litigation:
    case CaseHandleType::execution:
    case CaseHandleType::externalMediate:
        co_return co_await litigationService().getCaseReviewDetail(id);
    case CaseHandleType::mediate:
        co_return CaseReviewInfo::fromMediateDetail(co_await mediateService().getCaseReviewDetail(id));
    case CaseHandleType::repayment:
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<void> CaseReviewModel::loadReviewInfo(QString id, bool isFirst) {
    QPointer<CaseReviewModel> self(this);
    // Taken before the wait, so that a reply can tell whether a newer load has started since.
    const auto generation = ++_generation;
    if (isFirst)
        setBusy();
    std::optional<CaseReviewInfo> info;
    // The error is kept instead of handled in the catch block, so a late failure passes the same
    // staleness check as a late success and is dropped too.
    std::exception_ptr failure;
    try {
        info = co_await fetch(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // self must come first, as the other two tests read members of the model.
    if (!self || isDisposed() || generation != _generation)
        co_return;
    if (failure) {
        if (isFirst) {
            setError(failure);
            co_return;
        }
        // The awaiting caller gets the error of a refresh; _reviewInfo still holds the record from
        // before.
        std::rethrow_exception(failure);
    }
    _reviewInfo = std::move(info);
    if (isFirst)
        setIdle();
    else
        notifyListeners();
}

// Without a loaded record nothing is sent and the result is false. After a success the held record
// stays as it was, since only loadReviewInfo replaces it.
QCoro::Task<bool> CaseReviewModel::cancelReview() {
    if (!_reviewInfo)
        co_return false;
    QPointer<CaseReviewModel> self(this);
    // A copy, so that a reload replacing _reviewInfo during the wait cannot touch the record being
    // withdrawn.
    const CaseReviewInfo info = *_reviewInfo;
    const QString caseId = info.caseId.value_or(QString());
    try {
        switch (_handleType) {
        case CaseHandleType::litigation:
        case CaseHandleType::execution: {
            // A stage outside the litigation table goes back as the code it came with, never as the
            // pending stage it would read as.
            const auto stage = knownLitigationStage(info);
            co_await litigationService().cancelReview(
                caseId, stage ? getLitigationStatusCode(stage) : info.caseStageCode.value_or(QString()));
            break;
        }
        case CaseHandleType::mediate:
            // Mediation is withdrawn by the id inside its detail, not by the case id; a missing
            // detail or id is sent as an empty string.
            co_await mediateService().cancelReview(
                info.mediateDetail ? info.mediateDetail->mediateId.value_or(QString()) : QString());
            break;
        case CaseHandleType::externalMediate:
            // This request names both the case and the report, along with the external mediation
            // status.
            co_await mediateService().externalMediateCancelReview(
                caseId, getExternalMediationStatusCode(info.externalMediationStatus), info.id.value_or(QString()));
            break;
        case CaseHandleType::repayment:
            co_return false;
        }
    } catch (...) {
        // The toast is raised through the model, so it is skipped when the model has gone; the
        // caller still gets false.
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

ReviewMaterialRows buildReviewDetailItems(CaseHandleType handleType, const CaseReviewInfo &info) {
    ReviewMaterialRows rows;
    switch (handleType) {
    case CaseHandleType::litigation:
    case CaseHandleType::execution: {
        const auto stage = knownLitigationStage(info);
        if (!stage) {
            // An unknown stage has no data rows of its own; its attachments still show, plainly labelled.
            using Kind = ReviewMaterialRow::Kind;
            rows.append(ReviewMaterialRow{Kind::attachmentLabel, QStringLiteral("附件上传"), {}, {}, false});
            // With both records present the litigation one supplies the files; with neither, a
            // spacer takes the place of the thumbnails.
            if (info.litigationEntity || info.caseExecutionEntity)
                rows.append(ReviewMaterialRow{Kind::files, {}, {},
                             info.litigationEntity ? info.litigationEntity->fileIds : info.caseExecutionEntity->fileIds,
                             false});
            else
                rows.append(ReviewMaterialRow{Kind::space, {}, {}, {}, false});
            return rows;
        }
        rows = buildLitigationReviewInfoItems(info.caseExecutionEntity, info.litigationEntity, info.repaymentInfo, stage);
        // These four stages keep their attachments in the execution record, the others in the
        // litigation record. A new execution stage has to be added here, or its files are looked
        // up in the wrong record.
        const bool executionStage = *stage == LitigationStatus::executeCase || *stage == LitigationStatus::executionEnd ||
                                    *stage == LitigationStatus::notExecuteCase ||
                                    *stage == LitigationStatus::executionRepayment;
        // Stays empty when the matching record is missing, which the file builder shows as a
        // spacer.
        std::optional<QList<FileUploadInfo>> files;
        if (executionStage && info.caseExecutionEntity)
            files = info.caseExecutionEntity->fileIds;
        else if (!executionStage && info.litigationEntity)
            files = info.litigationEntity->fileIds;
        rows += buildLitigationReviewFileItems(files, stage);
        return rows;
    }
    case CaseHandleType::mediate: {
        const auto &d = info.mediateDetail;
        // Without a mediation detail there is no stage: the data rows are then empty and only the
        // plainly labelled attachments remain.
        const std::optional<MediateStatus> stage = d ? std::optional(d->mediateStage) : std::nullopt;
        rows = buildMediateReviewMaterialItems(d ? d->mediateDate : std::nullopt, d ? d->note : std::nullopt,
                                               info.repaymentInfo, stage);
        rows += buildMediateReviewFileItems(info.annexEntityList, stage);
        return rows;
    }
    case CaseHandleType::externalMediate:
        rows = buildExternalMediateReviewMaterialItems(info);
        rows += buildExternalMediationReviewFileItems(info.annexEntityList);
        return rows;
    case CaseHandleType::repayment:
        break;
    }
    return rows;
}
