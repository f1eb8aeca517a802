/*
 * Fills the shared result page with an application to create an organisation. The model fetches
 * the record, shown() turns it into status, times, reason and cards, and the two actions either
 * cancel through the model or hand the data back to the creation form.
 */
#include "ui/pages/address_list/review/company_review_detail_page.h"
#include "ui/pages/address_list/address_book_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/review/company_review_info_widget.h"
#include "view_model/address_list/review/company_review_detail_model.h"

CompanyReviewDetailPage::CompanyReviewDetailPage(QString infoId, QWidget *parent)
    : CompanyReviewDetailPage(std::move(infoId), new CompanyReviewDetailModel, parent) {}

// The public constructor delegates here so that the base class and _model get the same model
// object.
CompanyReviewDetailPage::CompanyReviewDetailPage(QString infoId, CompanyReviewDetailModel *model, QWidget *parent)
    : ReviewResultPage(std::move(infoId), QStringLiteral("CompanyReviewDetailPage"), model, parent), _model(model) {
    // Called here because, during the base constructor, virtual calls would not reach this class's
    // overrides and _model would not be set.
    start();
}

CompanyReviewDetailPage::~CompanyReviewDetailPage() { _model->dispose(); }

void CompanyReviewDetailPage::load() { (void)_model->getReviewInfo(infoId()); }

bool CompanyReviewDetailPage::hasRecord() const { return _model->info().has_value(); }

// Needs hasRecord() to be true, as the record is dereferenced unchecked. A record without a usable
// status gives nullopt; otherwise each call builds a new set of cards.
std::optional<ReviewResultPage::Shown> CompanyReviewDetailPage::shown() const {
    const auto &info = *_model->info();
    const auto status = info.reviewStatus();
    if (!status)
        return std::nullopt;
    return Shown{*status,
                 {info.createTime, info.reviewTime, info.cancelTime},
                 info.refuseReason,
                 buildCompanyReviewInfoCardWidgets(CompanyCreateInfo::fromCompanyReviewInfo(info))};
}

QCoro::Task<bool> CompanyReviewDetailPage::cancelCall() { return _model->cancelCreateCompany(infoId()); }

QCoro::Task<void> CompanyReviewDetailPage::resubmit() {
    if (!_model->info())
        co_return;
    // A local copy, so nothing after the close depends on the page or its model.
    const CompanyCreateInfo info = CompanyCreateInfo::fromCompanyReviewInfo(*_model->info());
    DialogHelper::close(this, QVariant::fromValue(info));
    // Whoever opened the window (the history or a notice), the address book's form takes it.
    AddressBookPage::resubmitCreation(info);
}
