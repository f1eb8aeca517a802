#pragma once
// The user's claim applications: the history list (the package of each application, 20 a page),
// one application's detail with its place in the queue, and the actions on it (cancel, fetch and
// upload the signed contract). The history page, the detail page and the contract upload each
// create their own instance.
#include "model/entity/case_asset_package_info.h"
#include "model/entity/file_upload_info.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

// What one step of an application's time line shows under its title, by the step's code and the
// application's current status.
enum class ApplyStepContent {
    none,
    submitted,     // the review notice and "完善律师能力评估"
    waitingToSign, // the signing notice with the rule documents, "下载合同模板" and "上传合同电子版"
    viewContract,  // "查看合同"
    confirmed,     // the congratulation
    rejected       // "驳回原因：" and the reason
};
ApplyStepContent applyStepContent(std::optional<CaseApplyStatus> step, std::optional<CaseApplyStatus> current,
                                  const std::optional<QString> &rejectionReason);

class ApplyReceiveCaseHistoryModel : public BaseRefreshListModel<CaseAssetPackageInfo> {
    Q_OBJECT
public:
    explicit ApplyReceiveCaseHistoryModel(QObject *parent = nullptr);

    const std::optional<CaseApplyReceiveDetail> &applyDetail() const { return _applyDetail; }

    // Busy, then the detail (or the error state). The queue position follows on its own and
    // notifies when it arrives; its failure is ignored. Only the newest load lands.
    QCoro::Task<void> getApplyDetail(std::optional<QString> applyId, std::optional<QString> assetPkgId = std::nullopt);
    // True when the platform cancelled the application; a failure shows its error toast.
    QCoro::Task<bool> cancelApply(QString applyId);
    // The contract files uploaded so far; nothing (and the error toast) when they cannot be fetched.
    QCoro::Task<std::optional<QList<FileUploadInfo>>> getUploadedContract(QString applyId);
    // True when the platform took the signed contract; a failure shows its error toast.
    QCoro::Task<bool> uploadContract(QString applyId, QList<FileUploadInfo> files);

    // An application goes on unless it was cancelled, rejected or confirmed; an unknown status
    // counts as going on.
    static bool isActive(std::optional<CaseApplyStatus> status);
    // The queue banner is shown once the position is known and while the time line holds no
    // cancel, reject or confirmed step.
    static bool showsQueueBanner(const CaseApplyReceiveDetail &detail);

protected:
    QCoro::Task<QList<CaseAssetPackageInfo>> loadData(int pageNum) override;
    bool pageHasMore(const QList<CaseAssetPackageInfo> &) const override;

private:
    QCoro::Task<void> loadRank(QString applyId, std::uint64_t generation);

    std::optional<CaseApplyReceiveDetail> _applyDetail;
    std::int64_t _lastRawCount = 0;
    std::uint64_t _detailGeneration = 0;
};
