/*
 * Pages through the information list and keeps one item for closer reading. setInfo must supply
 * that item first: without it information, readInformation and praise do nothing. information
 * refreshes the item from the service, and praise toggles the like and then refreshes through
 * information.
 */
#include "view_model/message/information_model.h"

#include "net/service/information_service.h"
#include "view_model/base/my_toast.h"

#include <QPointer>

std::optional<QString> InformationModel::filterOf(InformationType t) {
    return t == InformationType::notice ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

QCoro::Task<QList<InformationInfo>> InformationModel::loadData(int pageNum) {
    return informationService().getInformationList(pageNum, kPageSize, filterOf(_type));
}

void InformationModel::setInfo(const InformationInfo &info) {
    _info = info;
    // The new number makes an answer still on its way for the previous item fail the comparison in
    // information.
    ++_infoGeneration;
}

QCoro::Task<bool> InformationModel::information() {
    if (!_info)
        co_return false;
    QPointer<InformationModel> self(this);
    const auto generation = _infoGeneration;
    const QString id = _info->id;
    try {
        InformationInfo fresh = co_await informationService().information(id);
        if (!self || isDisposed() || _infoGeneration != generation)
            co_return false;
        _info = std::move(fresh);
        notifyListeners();
        co_return true;
    } catch (...) {
        // The item stays as shown.
    }
    co_return false;
}

QCoro::Task<InformationInfo> InformationModel::newestNotice(QString companyId) {
    co_return co_await informationService().noticeInformation(std::move(companyId));
}

void InformationModel::readInformation() {
    if (!_info)
        return;
    // The lambda captures nothing and takes the id by value, so the running coroutine needs
    // neither the closure nor this model.
    [](QString id) -> QCoro::Task<void> {
        try {
            co_await informationService().readInformation(id);
        } catch (...) {
            // A lost read report is not the user's concern.
        }
    }(_info->id);
}

QCoro::Task<bool> InformationModel::praise() {
    if (!_info)
        co_return false;
    QPointer<InformationModel> self(this);
    const auto generation = _infoGeneration;
    const InformationInfo item = *_info;
    std::exception_ptr failure;
    try {
        // The request carries the opposite of the present state: an item whose isLike is true is
        // sent with false.
        co_await informationService().praiseInformation(!item.isLike, item.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed())
        co_return false;
    if (failure) {
        setError(failure);
        MyToast::show(viewStateError() ? viewStateError()->message : QString());
        co_return false;
    }
    // If setInfo replaced the item during the wait, the refresh is skipped. The toggle itself has
    // succeeded, so the answer is true even when the refresh fails.
    if (_infoGeneration == generation)
        co_await information();
    co_return true;
}
