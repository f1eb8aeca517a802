#pragma once
// News and notices: the pages, one item, the organisation's newest notice, read and like marks.
#include "model/entity/information_info.h"
#include "net/api/http_response.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class InformationService {
public:
    // type: "1" notices, null news; sent also when null. data must be a list.
    QCoro::Task<QList<InformationInfo>> getInformationList(int pageNumber, int pageSize,
                                                           std::optional<QString> type = std::nullopt) const;
    QCoro::Task<InformationInfo> information(std::optional<QString> id) const;
    // companyId is the empty text when no organisation is selected.
    QCoro::Task<InformationInfo> noticeInformation(QString companyId) const;
    QCoro::Task<HttpResponse> readInformation(std::optional<QString> id) const;
    // value: the like state the item shall have.
    QCoro::Task<HttpResponse> praiseInformation(bool value, std::optional<QString> id) const;
};

InformationService &informationService();
