#pragma once
// The result of one application to join an organisation: its status with the matching time, the
// reason of a refusal, and "取消申请" while it waits or "重新提交" (a new application to the same
// organisation) after a refusal.
#include "ui/pages/address_list/review/review_result_page.h"

class ApplyJoinCompanyReviewModel;

class CompanyJoinReviewPage : public ReviewResultPage {
    Q_OBJECT
public:
    explicit CompanyJoinReviewPage(QString infoId, QWidget *parent = nullptr);
    ~CompanyJoinReviewPage() override;

    ApplyJoinCompanyReviewModel *model() const { return _model; }

protected:
    void load() override;
    bool hasRecord() const override;
    std::optional<Shown> shown() const override;
    QCoro::Task<bool> cancelCall() override;
    QCoro::Task<void> resubmit() override;

private:
    CompanyJoinReviewPage(QString infoId, ApplyJoinCompanyReviewModel *model, QWidget *parent);

    ApplyJoinCompanyReviewModel *_model;
};
