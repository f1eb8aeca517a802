#pragma once
// News ("推荐") and notices ("公告"): a list model over the platform's items, 20 to a page, and the
// one item a detail view shows, with its read report and its like.
#include "model/entity/information_info.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

enum class InformationType { recommend, notice };

class InformationModel : public BaseRefreshListModel<InformationInfo> {
    Q_OBJECT
public:
    using BaseRefreshListModel<InformationInfo>::BaseRefreshListModel;

    InformationType type() const { return _type; }
    void setType(InformationType t) { _type = t; }
    // The list filter sent for a kind: "1" for notices, null for news.
    static std::optional<QString> filterOf(InformationType t);

    const std::optional<InformationInfo> &info() const { return _info; }
    void setInfo(const InformationInfo &info);

    // Reloads the item by its id; the reply replaces it, then the model notifies. A failure leaves
    // the item as it was, silently. An answer for an item no longer shown is dropped. Completes
    // with true when the item was replaced.
    QCoro::Task<bool> information();
    // The newest notice of an organisation, for the home page's dialog; a failure (none to be had
    // included) is thrown to the caller.
    QCoro::Task<InformationInfo> newestNotice(QString companyId);
    // Tells the platform the item was read; not awaited, silent on failure.
    void readInformation();
    // Sends the opposite like state, then reloads the item. A failure sets the error, shows its
    // message as a toast and gives false.
    QCoro::Task<bool> praise();

protected:
    QCoro::Task<QList<InformationInfo>> loadData(int pageNum) override;

private:
    InformationType _type = InformationType::recommend;
    std::optional<InformationInfo> _info;
    std::uint64_t _infoGeneration = 0;
};
