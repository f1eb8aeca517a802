#pragma once
// The result of one application to create an organisation: its status with the matching time, the
// reason of a refusal, the data that was sent, and "取消申请" while it waits or "重新提交" after a
// refusal. "重新提交" sends nothing: the window closes with the application's data (a
// CompanyCreateInfo) and the address book's creation form takes it.
#include "model/entity/company_review_info.h"
#include "ui/pages/address_list/review/review_result_page.h"

#include <QMetaType>

class CompanyReviewDetailModel;

Q_DECLARE_METATYPE(CompanyCreateInfo)

class CompanyReviewDetailPage : public ReviewResultPage {
    Q_OBJECT
public:
    explicit CompanyReviewDetailPage(QString infoId, QWidget *parent = nullptr);
    ~CompanyReviewDetailPage() override;

    CompanyReviewDetailModel *model() const { return _model; }

protected:
    void load() override;
    bool hasRecord() const override;
    std::optional<Shown> shown() const override;
    QCoro::Task<bool> cancelCall() override;
    QCoro::Task<void> resubmit() override;

private:
    CompanyReviewDetailPage(QString infoId, CompanyReviewDetailModel *model, QWidget *parent);

    CompanyReviewDetailModel *_model;
};
