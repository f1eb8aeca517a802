#pragma once
// The home banners, the lines of the home page's scroll panel and the showcase cases.
#include "model/entity/information_info.h"

#include <QCoroTask>
#include <QList>

class SystemService {
public:
    QCoro::Task<QList<BannerInfo>> getHomeBanner() const;
    QCoro::Task<QList<CooperationScrollPanel>> cooperationScrollPanel() const;
    // A null data gives an empty list; a data that is no object fails.
    QCoro::Task<QList<CooperationCase>> cooperationCaseInfo(int pageNumber) const;
};

SystemService &systemService();
