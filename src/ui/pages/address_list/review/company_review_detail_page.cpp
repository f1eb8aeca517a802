#include "ui/pages/address_list/review/company_review_detail_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/review/company_review_info_widget.h"
#include "ui/pages/address_list/review/review_confirm.h"
#include "ui/pages/address_list/review/review_status_card.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/address_list/company_review_detail_model.h"

#include <QVBoxLayout>

CompanyReviewDetailPage::CompanyReviewDetailPage(QString infoId, QWidget *parent)
    : QWidget(parent), _infoId(std::move(infoId)), _model(new CompanyReviewDetailModel(this)),
      _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("CompanyReviewDetailPage"));
    setStyleSheet(QStringLiteral("CompanyReviewDetailPage{background:#F5F5F5;}"));
    setAttribute(Qt::WA_StyledBackground);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(_model, &BaseModel::changed, this, &CompanyReviewDetailPage::rebuild);
    rebuild();
    (void)_model->getReviewInfo(_infoId);
}

CompanyReviewDetailPage::~CompanyReviewDetailPage() { _model->dispose(); }

void CompanyReviewDetailPage::rebuild() {
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    _action = nullptr;
    QWidget *body = nullptr;
    if (_model->isBusy()) {
        body = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        body = new ViewStateErrorWidget(_model->viewStateError(), [this] { (void)_model->getReviewInfo(_infoId); }, this);
    } else if (!_model->info()) {
        body = new QWidget(this);
    } else {
        const auto &info = *_model->info();
        const auto status = info.reviewStatus();
        QList<QWidget *> children;
        if (status) {
            auto *statusWrap = new QWidget;
            auto *sw = new QVBoxLayout(statusWrap);
            sw->setContentsMargins(14, 12, 14, 0);
            sw->addWidget(reviewcard::buildStatusCard(*status, {info.createTime, info.reviewTime, info.cancelTime},
                                                      statusWrap));
            children << statusWrap;
            if (*status == CompanyReviewStatus::rejected)
                children << reviewcard::buildReasonCard(info.refuseReason);
            children << buildCompanyReviewInfoCardWidgets(CompanyCreateInfo::fromCompanyReviewInfo(info));
            auto *gap = new QWidget;
            gap->setFixedHeight(20);
            children << gap;
            if (const auto text = reviewcard::actionText(*status)) {
                const bool cancelling = *status == CompanyReviewStatus::underReview;
                _action = new AppBottomButton(*text, [this, cancelling] {
                    if (cancelling)
                        (void)cancel();
                    else
                        resubmit();
                });
            }
        }
        body = new MyScrollView(children, {}, _action, this);
    }
    _body = body;
    _layout->addWidget(body);
}

QCoro::Task<void> CompanyReviewDetailPage::cancel() {
    if (_running)
        co_return;
    _running = true;
    QPointer<CompanyReviewDetailPage> self(this);
    const bool confirmed = co_await reviewcard::confirmCancel(this);
    if (!self)
        co_return;
    if (!confirmed) {
        _running = false;
        co_return;
    }
    if (_action)
        _action->setEnabledState(false);
    bool done = false;
    {
        LoadingOverlay::Hold busy;
        done = co_await _model->cancelCreateCompany(_infoId);
    }
    if (!self)
        co_return;
    _running = false;
    // A refused cancellation keeps the window open with its button: the error toast said why.
    if (!done) {
        if (_action)
            _action->setEnabledState(true);
        co_return;
    }
    DialogHelper::close(this);
}

void CompanyReviewDetailPage::resubmit() {
    if (!_model->info())
        return;
    DialogHelper::close(this, QVariant::fromValue(CompanyCreateInfo::fromCompanyReviewInfo(*_model->info())));
}
