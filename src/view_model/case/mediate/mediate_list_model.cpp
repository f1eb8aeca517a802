/*
 * Turns the selected organisation and one of two mutually exclusive filters into paged requests,
 * and receives the checked rows in one batch. loadData writes status, organisation and keyword
 * into the active filter, sends it for the rows and, on page 1, starts loadFilterOptions beside
 * that request. _optionsGeneration ties an options answer to the load that asked for it, and every
 * coroutine that needs the model after a wait goes through a QPointer. The mediatetext functions
 * hold no state and only format values.
 */
#include "view_model/case/mediate/mediate_list_model.h"

#include "net/service/mediate_service.h"
#include "util/json.h"

#include <QPointer>

MediateListModel::MediateListModel(CaseStatus status, CompanyGetter company, QObject *parent)
    : BaseRefreshListSearchModel<MediateInfo>(parent), _status(status), _company(std::move(company)) {}

void MediateListModel::onSingleFilter(const CaseSearchCondition &condition) {
    _chip = condition;
    // loadData takes the dialog's condition first, so a dialog choice left in place would hide the
    // new chip.
    _dialog.reset();
}

void MediateListModel::onMultipleFilter(const CaseSearchCondition &condition) {
    _dialog = condition;
    _chip.reset();
}

void MediateListModel::setSelect(const MediateInfo &row, bool value) {
    for (auto &item : _list) {
        if (item.mediateId == row.mediateId) {
            item.selected = value;
            break;
        }
    }
    notifyListeners();
}

bool MediateListModel::hasChecked() const {
    return std::any_of(_list.cbegin(), _list.cend(), [](const MediateInfo &m) { return m.selected; });
}

QCoro::Task<bool> MediateListModel::mediateReceiving() {
    QStringList ids;
    for (const auto &item : _list) {
        if (item.selected)
            ids << item.mediateId;
    }
    if (ids.isEmpty()) {
        showErrorToast({}, QStringLiteral("未勾选案件"));
        co_return false;
    }
    const auto company = _company ? _company() : std::nullopt;
    // Without an organisation both stay empty and the request still goes out with the ids alone.
    std::optional<QString> id, name;
    if (company) {
        id = company->id;
        name = company->companyName;
    }
    // The model may be destroyed during the wait. Only the toast needs it afterwards, and the
    // result is returned either way.
    QPointer<MediateListModel> self(this);
    try {
        co_await mediateService().mediateReceiving(ids, id, name);
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

QCoro::Task<CaseSearchCondition> MediateListModel::_getFilterCondition(QString lawyerCoId) {
    const CaseStatus status = _status; // the model may be gone when the answer comes
    auto condition = co_await mediateService().getFilterCondition(lawyerCoId, caseStatusCode(status));
    if (status == CaseStatus::pending)
        condition.mediateStatusList.clear();
    condition.caseStatus = status;
    co_return condition;
}

QCoro::Task<void> MediateListModel::loadFilterOptions(QString companyId, std::optional<CaseSearchCondition> previous,
                                                      std::uint64_t generation) {
    QPointer<MediateListModel> self(this);
    try {
        auto options = co_await _getFilterCondition(companyId);
        // With generation 1 still waiting, a reload raises the counter to 2, so the first answer
        // finds 2 != 1 and stops. The null test must come first because the comparison reads a
        // member.
        if (!self || self->_optionsGeneration != generation)
            co_return;
        options.merge(previous);
        self->_filterOptions = std::move(options);
        self->notifyListeners();
    } catch (...) {
        // The chip bar keeps the options it has.
    }
}

QCoro::Task<QList<MediateInfo>> MediateListModel::loadData(int pageNum, QString keyword) {
    const auto company = _company ? _company() : std::nullopt;
    if (!company || company->id.isEmpty()) {
        // Raising the counter also voids an options answer still on its way, which would otherwise
        // refill what is cleared here.
        ++_optionsGeneration;
        _filterOptions.reset();
        co_return QList<MediateInfo>();
    }
    if (pageNum == 1) {
        _pageOneKeyword = keyword;
        // Copied before the empty default below is set, so a first load without a filter passes
        // none.
        const auto previous = _chip ? _chip : _dialog;
        (void)loadFilterOptions(company->id, previous, ++_optionsGeneration);
    } else {
        keyword = _pageOneKeyword; // every page belongs to the query of its page 1
    }
    if (!_dialog && !_chip)
        _chip = CaseSearchCondition();
    // A reference, so the stored filter itself is updated. It is turned into JSON before the wait,
    // and nothing reads it afterwards.
    CaseSearchCondition &condition = _dialog ? *_dialog : *_chip;
    condition.caseStatus = _status;
    condition.lawyerCoId = company->id;
    condition.likeStr = keyword;
    const auto example = condition.toMediateJson();
    // Only the request is awaited: the model may be gone when it answers.
    const auto page = co_await mediateService().filterMediateInfo(pageNum, example);
    co_return page.content;
}

namespace mediatetext {
QString decimal(double value) { return jsonutil::decimalQString(value); }

// Moves the decimal point two places within the text: "0.07" splits into "0" and "07", joins to
// "007", loses its leading zeros and gives "7.0"; "0.125" gives "12.5". The text must contain a
// point, because the split relies on it.
QString percent(double ratio) {
    QString text = jsonutil::decimalQString(ratio);
    if (text.isEmpty())
        return text;
    QString sign;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = text.left(dot);
    QString fraction = text.mid(dot + 1);
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    whole += fraction.left(2);
    fraction = fraction.mid(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.isEmpty())
        fraction = QStringLiteral("0");
    // A negative value whose digits are all zero reads "0.0", without a minus sign.
    if (whole == u"0" && fraction == u"0")
        sign.clear();
    return sign + whole + QLatin1Char('.') + fraction;
}

QString feeLine(const std::optional<double> &incentiveAmount) {
    if (!incentiveAmount)
        return QStringLiteral("调解费：0元");
    return QStringLiteral("风险提成比例：") + percent(*incentiveAmount) + QStringLiteral("%");
}

bool canUpdate(const MediateInfo &row) {
    return row.reviewStatus != CaseReviewStatus::underReview && row.mediationStatus != MediateStatus::mediated &&
           row.mediationStatus != MediateStatus::compromise;
}
} // namespace mediatetext
