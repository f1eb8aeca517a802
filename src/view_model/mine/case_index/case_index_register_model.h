#pragma once
// A law firm's monthly case-index registrations: the registrations of the month a page has chosen,
// loaded 20 a page, the firm's own regions for the form, the form's texts with their checks, and
// saving one registration.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "model/entity/address_info.h"
#include "model/entity/case_index_info.h"
#include "view_model/base/base_refresh_list_model.h"

namespace caseindex {
// The fixed choices of the form. A choice travels as its position in its list, as decimal text;
// the on-line filing answer ("是" / "否") travels as a boolean.
const QStringList &sendCaseTimeOptions(); // 送案时间
const QStringList &batchOptions();        // 是否能批量立案, 是否能批量审理
const QStringList &onlineCaseOptions();   // 是否能线上立案

// The option a stored code names; empty when the code is absent, is not a whole number or lies
// outside the list (the form then shows the field unchosen and asks for a choice before saving).
QString optionForCode(const QStringList &options, const std::optional<QString> &code);
// The code of a chosen text: its position as decimal text; empty for a text the list lacks.
QString codeForOption(const QStringList &options, const QString &text);
} // namespace caseindex

// What one save sends (the body's keys in their order on the wire).
struct CaseIndexSaveRequest {
    std::optional<QString> id; // none: a new registration
    AddressInfo province;
    AddressInfo city;
    std::optional<AddressInfo> county; // none: "county" and "countyId" go as null
    std::int64_t reportYear = 0;
    std::int64_t reportMonth = 0;
    std::int64_t reportNum = 0;
    QString sendCaseTime;
    QString batchCase;
    bool onlineCase = false;
    QString batchTrial;
};

// The texts of the registration form, one per field, and the regions picked in it.
struct CaseIndexForm {
    static constexpr int kCountMaxLength = 5;

    QString area;
    QString count;
    QString sendCaseTime;
    QString batchCase;
    QString onlineCase;
    QString batchTrial;
    QList<AddressInfo> selectedAreas; // empty until regions are picked in this form

    // The texts a record opens with.
    static CaseIndexForm from(const CaseIndexInfo &record);
    // Takes a picked region path (nothing happens for an empty one).
    void chooseAreas(const QList<AddressInfo> &path);
    // The text of the first check that fails, in the form's order; none when the form may be saved.
    std::optional<QString> check() const;
    // What saving the form for `record` sends; only meaningful once check() passed.
    CaseIndexSaveRequest request(const CaseIndexInfo &record) const;
};

class CaseIndexRegisterModel : public BaseRefreshListModel<CaseIndexInfo> {
    Q_OBJECT
public:
    using Getter = std::function<int()>;

    // Every load asks for the year and month the getters give at the moment it is sent.
    CaseIndexRegisterModel(Getter yearGetter, Getter monthGetter, QObject *parent = nullptr);

    const QList<AddressInfo> &ownAreas() const { return _ownAreas; }
    // The signed-in user's regions without duplicates; asked for once, then answered from memory.
    // A failed request throws and leaves the stored regions as they were.
    QCoro::Task<QList<AddressInfo>> getOwnArea();
    // The first region of each id, in the order the ids first appear (a missing id counts as "").
    static QList<AddressInfo> removeDuplicates(const QList<AddressInfo> &areas);

    // True when the platform took the registration; shows nothing itself. The error of the last
    // failed save is kept for the form's message.
    QCoro::Task<bool> saveCaseIndex(CaseIndexSaveRequest request);
    std::exception_ptr lastSaveError() const { return _lastSaveError; }

protected:
    QCoro::Task<QList<CaseIndexInfo>> loadData(int pageNum) override;

private:
    Getter _yearGetter;
    Getter _monthGetter;
    QList<AddressInfo> _ownAreas;
    std::exception_ptr _lastSaveError;
};
