/*
 * Works out whether a law firm member still has to be reminded of missing details. load() runs
 * three requests together and derives three flags from their answers; isShown() combines these
 * with the type of the selected organisation. It runs on construction and again whenever the main
 * window turns to tab 1.
 */
#include "view_model/case/dialog/receive_order_notify_model.h"

#include "net/service/bank_card_service.h"
#include "net/service/user_service.h"
#include "manager/sp_helper.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/user_model.h"

#include <QCoroCore>
#include <qcoro/qcorotask.h>

CertificationStatus certificationStatusOf(const std::optional<CertificationInfo> &info) {
    return certification::fromCode(info ? std::optional<QString>(info->status) : std::nullopt);
}

ReceiveOrderNotifyModel::ReceiveOrderNotifyModel(TabModel *tabModel, CompanySelectModel *companies, QObject *parent)
    : QObject(parent), _tabModel(tabModel), _companies(companies) {
    if (_tabModel) {
        QPointer<ReceiveOrderNotifyModel> self(this);
        // The guarded pointer keeps a late callback from reaching a destroyed model. The handle is
        // stored because the destructor needs it to unregister.
        _tabListener = std::make_shared<TabModel::Listener>([self](int index) {
            if (self && index == 1)
                (void)self->load();
        });
        _tabModel->addPageChangedListener(_tabListener);
    }
    (void)load();
}

ReceiveOrderNotifyModel::~ReceiveOrderNotifyModel() {
    if (_tabModel && _tabListener)
        _tabModel->removePageChangedListener(_tabListener);
}

bool ReceiveOrderNotifyModel::isLawFirm() const {
    const auto *c = _companies ? &_companies->selectedCompany() : nullptr;
    return c && *c && (*c)->companyType() == CompanyType::lawFirm;
}

bool ReceiveOrderNotifyModel::isShown() const {
    // The flags start as true, so the notice stays hidden until a first load has succeeded.
    return isLawFirm() && !(_serviceArea && _qualification && _bankCard);
}

ReceiveOrderNotifyModel::QualificationPage ReceiveOrderNotifyModel::qualificationPage() const {
    // Any known certification status leads to the status page; only without one does real-name
    // authentication choose between licence and identity card.
    if (certificationStatusOf(_certification) != CertificationStatus::unKnown)
        return QualificationPage::status;
    const auto user = SpHelper::getUserInfo();
    return user && user->isRealNameAuthentication == QLatin1String("1") ? QualificationPage::licence
                                                                         : QualificationPage::idCard;
}

QCoro::Task<void> ReceiveOrderNotifyModel::load() {
    if (!isLawFirm())
        co_return;
    QPointer<ReceiveOrderNotifyModel> self(this);
    const auto generation = ++_generation;
    // Taken before the waits, so the cards are compared with the organisation this load was
    // started for. isLawFirm() above has made sure one is selected.
    const QString companyId = _companies->selectedCompany()->id;
    // The three run together; the answer is taken only when all three succeeded.
    auto cards = bankCardService().bankCardList();
    auto certification = userService().getCertification();
    auto refreshed = UserModel::instance().refreshUser();
    // Every task is awaited, also after another failed, so none outlives this frame unawaited.
    QList<BankCardInfo> cardList;
    CertificationInfo info;
    bool failed = false;
    try {
        cardList = co_await std::move(cards);
    } catch (...) {
        failed = true;
    }
    try {
        info = co_await std::move(certification);
    } catch (...) {
        failed = true;
    }
    (void)co_await std::move(refreshed); // a failed refresh keeps the stored user, which is read below
    if (failed)
        co_return;
    // Checked only after all three awaits, and before any member is written.
    if (!self || generation != _generation)
        co_return;
    _certification = info;
    _qualification = certificationStatusOf(info) == CertificationStatus::succeed;
    const auto user = SpHelper::getUserInfo();
    _serviceArea = user && user->serviceAreasName && !user->serviceAreasName->isEmpty();
    bool personal = false, organisation = false;
    // Both kinds are needed: one card of type "1" and one whose companyId is the selected
    // organisation. A card of another organisation counts for neither.
    for (const auto &card : cardList) {
        if (card.type == QLatin1String("1"))
            personal = true;
        else if (card.companyId && *card.companyId == companyId)
            organisation = true;
    }
    _bankCard = personal && organisation;
    emit changed();
}
