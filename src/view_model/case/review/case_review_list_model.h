#pragma once
// The submitted progress reports of one case section with their review state: paged, filtered by
// review state, searched by the case tab's search text, and counted per review state for the chips.
#include "model/entity/case_review_info.h"
#include "model/entity/case_review_item_data.h"
#include "model/entity/company.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/case/case_list_status.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <cstdint>
#include <functional>
#include <optional>

class CaseReviewListModel : public BaseRefreshListSearchModel<CaseReviewItemData> {
    Q_OBJECT
public:
    using CompanyGetter = std::function<std::optional<Company>()>;

    // `company` is read at every load; without it the application-wide organisation choice is used.
    explicit CaseReviewListModel(CaseHandleType handleType, CompanyGetter company = {}, QObject *parent = nullptr);

    CaseHandleType handleType() const { return _handleType; }
    const QList<CaseReviewCountInfo> &counts() const { return _counts; }
    std::optional<CaseReviewStatus> filterValue() const { return _filter; }
    // Stored for the next load; loads nothing itself.
    void setFilterValue(std::optional<CaseReviewStatus> filter) { _filter = filter; }

    // The chip text of a state: "全部(n)" for none (the sum of all counts), else the state's text and
    // its count.
    QString chipText(std::optional<CaseReviewStatus> status) const;

    // "案件状态：", "调解结果：" or "提交类型：".
    static QString handleTypeLabel(CaseHandleType type);

protected:
    QCoro::Task<QList<CaseReviewItemData>> loadData(int pageNum, QString keyword) override;

private:
    QCoro::Task<void> loadCounts(QString companyId, std::optional<QString> role);
    QCoro::Task<QList<CaseReviewCountInfo>> fetchCounts(QString companyId, std::optional<QString> role);

    CaseHandleType _handleType;
    CompanyGetter _company;
    QList<CaseReviewCountInfo> _counts;
    std::optional<CaseReviewStatus> _filter;
    std::uint64_t _countGeneration = 0;
};
