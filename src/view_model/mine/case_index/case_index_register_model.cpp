/*
 * Pages through case-index registrations, and converts one between the stored record, the form's
 * texts and the save request. A form is filled by CaseIndexForm::from, edited, tested with check
 * and turned into a request, which saveCaseIndex sends. The option lists tie both directions
 * together: a code read from a record and a code sent are both positions in the same list.
 */
#include "view_model/mine/case_index/case_index_register_model.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include "net/service/address_service.h"
#include "net/service/case_service.h"

namespace caseindex {
// The position is the stored code, so "10-15号" is "1". Reordering these texts or inserting one
// before the end would change the meaning of codes already saved.
const QStringList &sendCaseTimeOptions() {
    static const QStringList options{QStringLiteral("10号"), QStringLiteral("10-15号"), QStringLiteral("15-20号")};
    return options;
}

// Shared by batchCase and batchTrial, so a change here affects both fields.
const QStringList &batchOptions() {
    static const QStringList options{QStringLiteral("否"), QStringLiteral("25件以内"), QStringLiteral("25-50件"),
                                     QStringLiteral("50-100件"), QStringLiteral("100件以上")};
    return options;
}

const QStringList &onlineCaseOptions() {
    static const QStringList options{QStringLiteral("是"), QStringLiteral("否")};
    return options;
}

// With three options, code "2" gives the third text and "3" gives an empty one. At most nine
// digits are accepted, which keeps toInt() within the range of int.
QString optionForCode(const QStringList &options, const std::optional<QString> &code) {
    // Only plain digits name a position: "1.5", "-1", " 2" or "" name none.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!code || !digits.match(*code).hasMatch())
        return {};
    const int index = code->toInt();
    return index < options.size() ? options.at(index) : QString();
}

QString codeForOption(const QStringList &options, const QString &text) {
    const auto index = options.indexOf(text);
    return index < 0 ? QString() : QString::number(index);
}
} // namespace caseindex

CaseIndexForm CaseIndexForm::from(const CaseIndexInfo &record) {
    CaseIndexForm f;
    // An address needs both province and city; otherwise the area stays empty and check() asks for
    // one. A missing county merely shortens the text.
    if (record.province && record.city) {
        f.area = *record.province + QLatin1Char('-') + *record.city;
        if (record.county)
            f.area += QLatin1Char('-') + *record.county;
    }
    // A count of 0 is shown as an empty field, so check() asks for a number.
    if (record.reportNum != 0)
        f.count = QString::number(record.reportNum);
    f.sendCaseTime = caseindex::optionForCode(caseindex::sendCaseTimeOptions(), record.sendCaseTime);
    f.batchCase = caseindex::optionForCode(caseindex::batchOptions(), record.batchCase);
    if (record.onlineCase)
        f.onlineCase = *record.onlineCase ? QStringLiteral("是") : QStringLiteral("否");
    f.batchTrial = caseindex::optionForCode(caseindex::batchOptions(), record.batchTrial);
    return f;
}

void CaseIndexForm::chooseAreas(const QList<AddressInfo> &path) {
    if (path.isEmpty())
        return;
    // The picked path and its text are set together, because check() reads area while request()
    // reads selectedAreas.
    selectedAreas = path;
    QStringList names;
    for (const AddressInfo &a : path)
        names << a.text.value_or(QString());
    area = names.join(QLatin1Char('-'));
}

std::optional<QString> CaseIndexForm::check() const {
    if (area.isEmpty())
        return QStringLiteral("请选择接单地址");
    if (count.isEmpty())
        return QStringLiteral("请输入可立案件数");
    // toLongLong() also gives 0 for text that is not a number, so such text is stopped here along
    // with "0" and "000".
    if (count.toLongLong() == 0)
        return QStringLiteral("可立案件数不能为0");
    if (sendCaseTime.isEmpty())
        return QStringLiteral("请选择送案时间");
    if (batchCase.isEmpty())
        return QStringLiteral("请选择是否能批量立案");
    if (onlineCase.isEmpty())
        return QStringLiteral("请选择是否能线上立案");
    if (batchTrial.isEmpty())
        return QStringLiteral("请选择是否能批量审理");
    return std::nullopt;
}

CaseIndexSaveRequest CaseIndexForm::request(const CaseIndexInfo &record) const {
    CaseIndexSaveRequest r;
    r.id = record.id;
    if (selectedAreas.isEmpty()) {
        // Nothing picked here: the record's own regions go back, a missing county as null.
        r.province = AddressInfo(record.provinceId, record.province, {}, false);
        r.city = AddressInfo(record.cityId, record.city, {}, false);
        r.county = AddressInfo(record.countyId, record.county, {}, false);
    } else {
        // value() gives a default AddressInfo where the path is too short, so a path of one region
        // leaves the city blank instead of reading out of range.
        r.province = selectedAreas.value(0);
        r.city = selectedAreas.value(1);
        // A path of two regions leaves the county unset; the record's old county is not carried
        // over to the newly picked area.
        if (selectedAreas.size() > 2)
            r.county = selectedAreas.at(2);
    }
    r.reportYear = record.reportYear;
    r.reportMonth = record.reportMonth;
    r.reportNum = count.toLongLong();
    r.sendCaseTime = caseindex::codeForOption(caseindex::sendCaseTimeOptions(), sendCaseTime);
    r.batchCase = caseindex::codeForOption(caseindex::batchOptions(), batchCase);
    // Any other text, even an empty one, becomes false, which is why check() has to pass first.
    r.onlineCase = onlineCase == u"是";
    r.batchTrial = caseindex::codeForOption(caseindex::batchOptions(), batchTrial);
    return r;
}

CaseIndexRegisterModel::CaseIndexRegisterModel(Getter yearGetter, Getter monthGetter, QObject *parent)
    : BaseRefreshListModel<CaseIndexInfo>(parent), _yearGetter(std::move(yearGetter)),
      _monthGetter(std::move(monthGetter)) {}

QCoro::Task<QList<CaseIndexInfo>> CaseIndexRegisterModel::loadData(int pageNum) {
    // The month is read as the request leaves; a reply for an earlier choice is dropped by the
    // paging (a newer refresh supersedes it).
    const int year = _yearGetter ? _yearGetter() : 0;
    // A getter that was not supplied counts as 0.
    const int month = _monthGetter ? _monthGetter() : 0;
    co_return co_await caseService().getCaseIndexList(pageNum, month, year);
}

QList<AddressInfo> CaseIndexRegisterModel::removeDuplicates(const QList<AddressInfo> &areas) {
    QList<AddressInfo> out;
    QSet<QString> seen;
    for (const AddressInfo &a : areas) {
        const QString id = a.id.value_or(QString());
        if (seen.contains(id))
            continue;
        seen.insert(id);
        out << a;
    }
    return out;
}

QCoro::Task<QList<AddressInfo>> CaseIndexRegisterModel::getOwnArea() {
    // An empty result does not count as stored, so the next call asks again.
    if (!_ownAreas.isEmpty())
        co_return removeDuplicates(_ownAreas);
    QPointer<CaseIndexRegisterModel> self(this);
    const QList<AddressInfo> areas = co_await addressService().getOwnArea();
    // If the model is gone, the regions are still returned to the caller, just not stored. They
    // are stored as received, and duplicates are removed on each return.
    if (self)
        self->_ownAreas = areas;
    co_return removeDuplicates(areas);
}

QCoro::Task<bool> CaseIndexRegisterModel::saveCaseIndex(CaseIndexSaveRequest r) {
    QPointer<CaseIndexRegisterModel> self(this);
    // Starts as null, so a successful save also clears the error left by an earlier failure.
    std::exception_ptr failure;
    try {
        co_await caseService().saveCaseIndex(r.batchCase, r.batchTrial, r.city, r.county, r.id, r.onlineCase,
                                             r.province, r.reportMonth, r.reportNum, r.reportYear, r.sendCaseTime);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->_lastSaveError = failure;
    co_return !failure;
}
