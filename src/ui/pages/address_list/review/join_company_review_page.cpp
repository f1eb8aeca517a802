/*
 * Fills the shared result page with an application to join an organisation. The model fetches and
 * cancels it, and resubmitting applies again directly from this page, without a form.
 */
#include "ui/pages/address_list/review/join_company_review_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "view_model/address_list/review/apply_join_company_review_model.h"
#include "view_model/base/my_toast.h"

CompanyJoinReviewPage::CompanyJoinReviewPage(QString infoId, QWidget *parent)
    : CompanyJoinReviewPage(std::move(infoId), new ApplyJoinCompanyReviewModel, parent) {}

CompanyJoinReviewPage::CompanyJoinReviewPage(QString infoId, ApplyJoinCompanyReviewModel *model, QWidget *parent)
    : ReviewResultPage(std::move(infoId), QStringLiteral("CompanyJoinReviewPage"), model, parent), _model(model) {
    // Started only now that _model is set and this class's overrides are in force.
    start();
}

CompanyJoinReviewPage::~CompanyJoinReviewPage() { _model->dispose(); }

void CompanyJoinReviewPage::load() { (void)_model->getReviewInfo(infoId()); }

bool CompanyJoinReviewPage::hasRecord() const { return _model->info().has_value(); }

// The caller must have checked hasRecord() first. The last part stays empty, as a join application
// has no cards of data to show.
std::optional<ReviewResultPage::Shown> CompanyJoinReviewPage::shown() const {
    const auto &info = *_model->info();
    const auto status = info.reviewStatus();
    if (!status)
        return std::nullopt;
    return Shown{*status, {info.createTime, info.approvalTime, info.cancelTime}, info.approveRemark, {}};
}

QCoro::Task<bool> CompanyJoinReviewPage::cancelCall() { return _model->cancelApplication(infoId()); }

QCoro::Task<void> CompanyJoinReviewPage::resubmit() {
    QPointer<CompanyJoinReviewPage> self(this);
    // The request goes in as a lambda, so runFootAction() decides when it starts.
    const bool done = co_await runFootAction([this] { return _model->joinCompany(); });
    // The window may be gone after the wait, and after a failure it stays open without the success
    // message.
    if (!self || !done)
        co_return;
    MyToast::showSuccess(QStringLiteral("申请成功"));
    DialogHelper::close(this);
}
