/*
 * Loads the home page's data through separate requests that store their answers in members of
 * their own. initData first settles which organisation the figures belong to, waits for the
 * notices, then starts the other loads without awaiting them. Each load takes a number from begin
 * before its request and checks it with current after the wait, so an overtaken answer is
 * discarded. The notice load reports failures through the view state; the others swallow them and
 * keep the data they have.
 */
#include "view_model/home/home_model.h"

#include <QPointer>

#include "net/service/case_service.h"
#include "net/service/case_status_service.h"
#include "net/service/expenditure_service.h"
#include "net/service/information_service.h"
#include "net/service/message_service.h"
#include "net/service/system_service.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

namespace {
std::optional<QString> selectedCompanyId() {
    const auto &company = CompanySelectModel::sCompany();
    return company ? std::optional<QString>(company->id) : std::nullopt;
}
} // namespace

HomeModel::HomeModel(QObject *parent) : BaseModel(parent), _pageCaseStatusInfo(convertPageCaseStatus()) {}

// With message and errorMessage both "timeout" the general text is returned; a non-blank message
// that differs from errorMessage is returned as it stands.
QString HomeModel::toastTextFor(const std::optional<ViewStateError> &error) {
    // An error without a text of its own for the user (only the technical one stands in for it)
    // still tells the user that something went wrong.
    if (!error || error->message.trimmed().isEmpty() || error->message == error->errorMessage)
        return QStringLiteral("出现未知错误");
    return error->message;
}

void HomeModel::followSelectedOrganisation() {
    // No selection becomes the empty string, which keeps it apart from an unset _figuresOwner,
    // meaning that no owner has been recorded yet.
    const QString owner = selectedCompanyId().value_or(QString());
    if (_figuresOwner && *_figuresOwner == owner)
        return;
    const bool hadOwner = _figuresOwner.has_value();
    _figuresOwner = owner;
    // The first run only records the owner, as no previous organisation's figures need clearing.
    if (!hadOwner)
        return;
    // Taking new numbers without sending a request invalidates the loads under way: if an amount
    // load holds 3, begin moves the counter to 4 and current(amount, 3) turns false.
    begin(amount);
    begin(caseStatus);
    begin(mediation);
    _monthAmount = 0.0;
    _totalAmount = 0.0;
    _pageCaseStatusInfo = convertPageCaseStatus();
    _mediationDistributionInfo.reset();
    notifyListeners();
}

QCoro::Task<void> HomeModel::initData() {
    QPointer<HomeModel> self(this);
    // If initData is called again during the notice wait, _initRun goes from 1 to 2 and the first
    // run stops after the wait, so the remaining requests are not sent twice.
    const auto run = ++_initRun;
    followSelectedOrganisation();
    co_await loadNotice();
    // A newer run has taken over: it sends the remaining requests for what is selected now.
    if (!self || self->isDisposed() || self->_initRun != run)
        co_return;
    (void)loadBanners();
    if (isExternalMediation()) {
        if (CompanySelectModel::sCompany())
            (void)loadMediationCaseStat();
    } else {
        (void)loadAmount();
        (void)loadCaseStatus();
    }
    (void)loadInformation();
    (void)loadCooperationScrollPanel();
}

QCoro::Task<void> HomeModel::loadNotice() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(notice);
    // The busy state is set only until the first success; a later refresh waits without it.
    if (!_noticeLoaded)
        setBusy();
    try {
        QList<MessageInfo> list = co_await messageService().getMessages(1, kNoticePageSize);
        if (!self || !self->current(notice, generation))
            co_return;
        self->_noticeList = std::move(list);
        self->_noticeLoaded = true;
        self->setIdle();
    } catch (...) {
        const auto e = std::current_exception();
        // The failure of an overtaken load is dropped like its answer, so it cannot replace the
        // state set by the newer one.
        if (!self || !self->current(notice, generation))
            co_return;
        // This has to come before the toast, whose text is taken from viewStateError.
        self->setError(e);
        if (self->_noticeLoaded)
            MyToast::show(toastTextFor(self->viewStateError()));
    }
}

QCoro::Task<void> HomeModel::loadAmount() {
    QPointer<HomeModel> self(this);
    // The number is taken before the organisation is checked, so a call without a selection still
    // invalidates an amount load under way.
    const auto generation = begin(amount);
    const auto companyId = selectedCompanyId();
    if (!companyId)
        co_return;
    try {
        const double month = co_await expenditureService().getPaymentAmount(companyId);
        if (!self || !self->current(amount, generation))
            co_return;
        self->_monthAmount = month;
        const double total = co_await expenditureService().getAllPaymentAmount(companyId);
        // The second request is another wait in which the model can go away or a newer load can
        // start, hence the repeated check.
        if (!self || !self->current(amount, generation))
            co_return;
        self->_totalAmount = total;
        self->notifyListeners();
    } catch (...) {
        // Quiet: the figures stay as they were.
    }
}

QCoro::Task<void> HomeModel::loadCaseStatus() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(caseStatus);
    const auto companyId = selectedCompanyId();
    if (!companyId)
        co_return;
    try {
        const CaseStatusInfo info = co_await caseStatusService().getCaseInfoByEmployee(companyId);
        if (!self || !self->current(caseStatus, generation))
            co_return;
        self->_pageCaseStatusInfo = convertPageCaseStatus(info);
        self->notifyListeners();
    } catch (...) {
    }
}

QCoro::Task<void> HomeModel::loadMediationCaseStat() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(mediation);
    const auto companyId = selectedCompanyId();
    if (!companyId)
        co_return;
    try {
        MediationDistributionInfo info = co_await caseService().getMediationByCompanyId(*companyId);
        if (!self || !self->current(mediation, generation))
            co_return;
        self->_mediationDistributionInfo = std::move(info);
        self->notifyListeners();
    } catch (...) {
    }
}

QCoro::Task<void> HomeModel::loadInformation() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(information);
    try {
        QList<InformationInfo> list = co_await informationService().getInformationList(1, kInformationPageSize);
        if (!self || !self->current(information, generation))
            co_return;
        self->_informationList = std::move(list);
        self->notifyListeners();
    } catch (...) {
    }
}

QCoro::Task<void> HomeModel::loadBanners() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(banner);
    try {
        QList<BannerInfo> list = co_await systemService().getHomeBanner();
        if (!self || !self->current(banner, generation))
            co_return;
        self->_bannerList = std::move(list);
        self->notifyListeners();
    } catch (...) {
    }
}

QCoro::Task<void> HomeModel::loadCooperationScrollPanel() {
    QPointer<HomeModel> self(this);
    const auto generation = begin(scrollPanel);
    try {
        QList<CooperationScrollPanel> list = co_await systemService().cooperationScrollPanel();
        if (!self || !self->current(scrollPanel, generation))
            co_return;
        // The list is replaced as a whole and only on success; an exception skips this line and
        // the old entries stay.
        self->_scrollPanelList = std::move(list);
        self->notifyListeners();
    } catch (...) {
    }
}
