#pragma once
// Whether a law firm's member still lacks his service areas, his qualification or his bank
// accounts: the case tab stays covered by the notice until all three are in place.
#include "model/entity/account_info.h"
#include "view_model/mine/view_data/certification_status.h"
#include "view_model/root/tab_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>

class CompanySelectModel;

CertificationStatus certificationStatusOf(const std::optional<CertificationInfo> &info);

class ReceiveOrderNotifyModel : public QObject {
    Q_OBJECT
public:
    // Which page the "资质认证" row opens.
    enum class QualificationPage { licence, idCard, status };

    // Loads at once and each time the main window switches to the case tab.
    ReceiveOrderNotifyModel(TabModel *tabModel, CompanySelectModel *companies, QObject *parent = nullptr);
    ~ReceiveOrderNotifyModel() override;

    bool serviceAreaDone() const { return _serviceArea; }
    bool qualificationDone() const { return _qualification; }
    bool bankCardDone() const { return _bankCard; }
    const std::optional<CertificationInfo> &certification() const { return _certification; }
    // Shown: a law firm is selected and one of the three is missing.
    bool isShown() const;
    QualificationPage qualificationPage() const;

    // Bank accounts, qualification and the user's profile, together. A failure changes nothing; the
    // answer of a load that a newer one overtook is dropped.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    bool isLawFirm() const;
    QPointer<TabModel> _tabModel;
    QPointer<CompanySelectModel> _companies;
    TabModel::ListenerHandle _tabListener;
    bool _serviceArea = true;
    bool _qualification = true;
    bool _bankCard = true;
    std::optional<CertificationInfo> _certification;
    std::uint64_t _generation = 0;
};
