#pragma once
// The signed-in user's organisations and the one he works in, application-wide. The list as last
// loaded and the selected id are remembered per mobile number, so the choice survives a restart
// and a change of user. Pages listen and reload when it notifies, which it does only when the list
// or the selection changed.
#include "model/entity/company.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

class CompanySelectModel : public BaseModel {
    Q_OBJECT
public:
    explicit CompanySelectModel(QObject *parent = nullptr);

    // The application's model, made on first use and kept until the process ends.
    static CompanySelectModel &instance();

    // The selected organisation, for code without access to the model.
    static const std::optional<Company> &sCompany() { return s_company; }

    const QList<Company> &companies() const { return _companies; }
    const std::optional<Company> &selectedCompany() const { return _selectedCompany; }
    // Whether the last list given to setSelectedCompanies equalled the one it replaced.
    bool listUnchanged() const { return _listUnchanged; }

    // Shows the list stored for the user's mobile number at once (without notifying), then the
    // server's. Every failure is swallowed: the stored list and selection stay.
    QCoro::Task<void> preLoad();
    // Loads the server's list. A failure shows the error toast and keeps list and selection.
    QCoro::Task<void> loadData();
    // Whether a preload or a load is waiting for the server's list.
    bool isLoading() const { return _loadsInFlight > 0; }

    // Replaces the list (stored for the mobile number) and settles the selection: the current one,
    // else the stored one, else the first organisation, none for an empty list.
    void setSelectedCompanies(const QList<Company> &list, bool notify = true);
    // Selects an organisation (see checkValid) and stores its id; nothing happens when it is
    // already selected and the last list was unchanged.
    void upSelectedCompany(const std::optional<Company> &company, bool notify = true);
    // The organisation selecting `company` yields: none for none or an empty list; the first of
    // the list when its id is not in the list; else `company` itself.
    std::optional<Company> checkValid(const std::optional<Company> &company) const;
    // Forgets list and selection in memory without notifying (the stored keys stay). Loads still
    // in flight are dropped when they end, so a former user's list never comes back.
    void reset();

    // Equality of organisations and lists: StringUtils::objEquals (the same record or JSON text).
    static bool sameCompany(const std::optional<Company> &a, const std::optional<Company> &b);
    static bool sameCompanies(const QList<Company> &a, const QList<Company> &b);

signals:
    // A preload or a load has ended, well or not (after its notification, if the list changed).
    void loadEnded();

private:
    // The element of list whose id is the stored selected id.
    std::optional<Company> _lastSelected(const QList<Company> &list) const;
    void storeSelectedId(const QString &id);

    QList<Company> _companies;
    std::optional<Company> _selectedCompany;
    bool _listUnchanged = false;
    std::uint64_t _lastLoad = 0; // the newest load, or reset
    int _loadsInFlight = 0;

    static inline std::optional<Company> s_company;
};

// Whether the selected organisation is an external mediation organisation (false without one).
bool isExternalMediation();
// ... and the user is staff in it.
bool isExternalMediationStaff();
