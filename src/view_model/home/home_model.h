#pragma once
// The home page's data: the newest service notices (the only load that moves the view state), the
// banners, the selected organisation's earnings and case counters (or, for an external mediation
// organisation, its case statistics), the newest news and the cooperation panel's lines.
//
// Every load is numbered; an answer is kept only while no newer load of its kind has started. When
// the selected organisation changes, the figures of the previous one are cleared at once and every
// answer still on its way for it is dropped, so one organisation's figures never show under another.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "model/entity/case_index_info.h"
#include "model/entity/case_status_info.h"
#include "model/entity/information_info.h"
#include "model/entity/message_info.h"
#include "view_model/base/base_model.h"

class HomeModel : public BaseModel {
    Q_OBJECT
public:
    static constexpr int kNoticePageSize = 4;
    static constexpr int kInformationPageSize = 8;

    explicit HomeModel(QObject *parent = nullptr);

    const QList<MessageInfo> &noticeList() const { return _noticeList; }
    const QList<BannerInfo> &bannerList() const { return _bannerList; }
    const QList<InformationInfo> &informationList() const { return _informationList; }
    const QList<CooperationScrollPanel> &scrollPanelList() const { return _scrollPanelList; }
    const PageCaseStatusInfo &pageCaseStatusInfo() const { return _pageCaseStatusInfo; }
    const std::optional<MediationDistributionInfo> &mediationDistributionInfo() const {
        return _mediationDistributionInfo;
    }
    double monthAmount() const { return _monthAmount; }
    double totalAmount() const { return _totalAmount; }
    bool noticeLoaded() const { return _noticeLoaded; }

    // The whole load; completes when the notice load has finished, the other loads run on.
    QCoro::Task<void> initData();
    QCoro::Task<void> loadNotice();
    QCoro::Task<void> loadAmount();
    QCoro::Task<void> loadCaseStatus();
    QCoro::Task<void> loadInformation();
    QCoro::Task<void> loadBanners();
    QCoro::Task<void> loadCooperationScrollPanel();
    QCoro::Task<void> loadMediationCaseStat();

    // The text a failed notice load shows as a toast once notices are on screen.
    static QString toastTextFor(const std::optional<ViewStateError> &error);

private:
    enum Load { notice, banner, amount, caseStatus, information, scrollPanel, mediation, loadKinds };
    std::uint64_t begin(Load kind) { return ++_generation[kind]; }
    bool current(Load kind, std::uint64_t generation) const { return _generation[kind] == generation; }
    // Clears the earnings, counters and statistics when the selected organisation is not the one
    // they were loaded for, and drops the answers still on their way for that one.
    void followSelectedOrganisation();

    QList<MessageInfo> _noticeList;
    QList<BannerInfo> _bannerList;
    QList<InformationInfo> _informationList;
    QList<CooperationScrollPanel> _scrollPanelList;
    PageCaseStatusInfo _pageCaseStatusInfo;
    std::optional<MediationDistributionInfo> _mediationDistributionInfo;
    double _monthAmount = 0.0;
    double _totalAmount = 0.0;
    bool _noticeLoaded = false;

    std::array<std::uint64_t, loadKinds> _generation{};
    std::uint64_t _initRun = 0; // the newest initData
    std::optional<QString> _figuresOwner; // the organisation id the figures belong to ("" for none)
};
