#pragma once
// The court-attached mediation lists of the case tab ("待接单", "处置中", "已完成"): the rows of the
// organisation selected now, page by page, narrowed by a status chip or by the filter dialog and,
// on the later tabs, by the debtor's name; and the batch receipt of the checked rows.
//
// Every page-1 load asks for the rows and the filter options at once. Each answer of an overtaken
// page-1 load is dropped, so a slow earlier answer never replaces the options of a newer one; later
// pages keep the keyword of the page-1 load they continue.
#include "model/entity/case_search_condition.h"
#include "model/entity/case_status.h"
#include "model/entity/company.h"
#include "model/entity/mediate_info.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <QMetaType>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class MediateListModel : public BaseRefreshListSearchModel<MediateInfo> {
    Q_OBJECT
public:
    using CompanyGetter = std::function<std::optional<Company>()>;

    MediateListModel(CaseStatus status, CompanyGetter company, QObject *parent = nullptr);

    CaseStatus status() const { return _status; }
    // What the chip bar and the filter dialog offer; none before the first answer.
    const std::optional<CaseSearchCondition> &filterOptions() const { return _filterOptions; }
    const std::optional<CaseSearchCondition> &chipCondition() const { return _chip; }
    const std::optional<CaseSearchCondition> &dialogCondition() const { return _dialog; }

    // A status chip (all: an empty condition). Does not reload.
    void onSingleFilter(const CaseSearchCondition &condition);
    // The filter dialog's choice. Does not reload.
    void onMultipleFilter(const CaseSearchCondition &condition);
    void clearMultipleSearchCondition() { _dialog.reset(); }

    // Checks or unchecks the listed row with the same mediation id; notifies either way.
    void setSelect(const MediateInfo &row, bool value);
    bool hasChecked() const;
    // Receives the checked rows for the selected organisation; false (with its toast) when none is
    // checked or the platform refused.
    QCoro::Task<bool> mediateReceiving();

protected:
    QCoro::Task<QList<MediateInfo>> loadData(int pageNum, QString keyword) override;

private:
    QCoro::Task<void> loadFilterOptions(QString companyId, std::optional<CaseSearchCondition> previous,
                                        std::uint64_t generation);
    QCoro::Task<CaseSearchCondition> _getFilterCondition(QString lawyerCoId);

    CaseStatus _status;
    CompanyGetter _company;
    std::optional<CaseSearchCondition> _filterOptions;
    std::optional<CaseSearchCondition> _chip;
    std::optional<CaseSearchCondition> _dialog;
    QString _pageOneKeyword;
    std::uint64_t _optionsGeneration = 0;
};

// The card's texts: a decimal with at least one digit after the point ("12000.0"), the fee line
// ("调解费：0元" or "风险提成比例：20.0%"), and whether "更新" is open for the row.
namespace mediatetext {
QString decimal(double value);
// The ratio as a percentage, shifted in decimal so that 0.07 reads "7.0", never "7.000000000000001".
QString percent(double ratio);
QString feeLine(const std::optional<double> &incentiveAmount);
bool canUpdate(const MediateInfo &row);
} // namespace mediatetext

Q_DECLARE_METATYPE(MediateInfo)
