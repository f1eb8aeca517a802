/*
 * Turns a case record into the titled label and value lists that its page shows. The add helpers
 * turn one optional field into at most one cell, and buildLitigationInfoSections collects the
 * cells by section and passes them to push, which drops an empty section. The order of the calls
 * is the order of the result. Nothing is stored between calls, and the record is only read.
 */
#include "view_model/case/litigation/litigation_info_sections.h"

#include "util/json.h"
#include "util/mask_util.h"
#include "util/string_utils.h"

namespace {

using Cells = QList<QPair<QString, QString>>;

// A missing value gives no cell, but a present empty string gives a cell with empty text. The
// label must be null-terminated UTF-16, as u"" literals are, because fromUtf16 is given no length.
void addIf(Cells &cells, const char16_t *label, const std::optional<QString> &value) {
    if (value)
        cells.append({QString::fromUtf16(label), *value});
}
// Identity-card numbers are shown masked; the full number stays in the record.
void addMaskedIf(Cells &cells, const char16_t *label, const std::optional<QString> &value) {
    if (value)
        cells.append({QString::fromUtf16(label), maskutil::mask(*value)});
}
void addSexIf(Cells &cells, const std::optional<QString> &value) {
    if (value)
        cells.append({QStringLiteral("性别："), litigationSexText(*value)});
}
void addBirthdayIf(Cells &cells, const std::optional<QString> &value) {
    // An unreadable date still shows its (empty) cell.
    if (value)
        cells.append({QStringLiteral("出生年月："), StringUtils::getYMDDay(value)});
}
// Writes a JSON value as display text: null becomes an empty string, while arrays and objects fall
// to the default and appear as serialized JSON.
QString valueText(const json::value &v) {
    switch (v.kind()) {
    case json::kind::null: return {};
    case json::kind::string: return jsonutil::toQString(v.get_string());
    case json::kind::int64: return QString::number(v.get_int64());
    case json::kind::uint64: return QString::number(v.get_uint64());
    case json::kind::double_: return jsonutil::decimalQString(v.get_double());
    case json::kind::bool_: return v.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString::fromUtf8(jsonutil::serialize(v));
    }
}

} // namespace

QString litigationSexText(const QString &code) {
    if (code == u"1")
        return QStringLiteral("男");
    if (code == u"2")
        return QStringLiteral("女");
    return code;
}

QList<LitigationInfoSection> buildLitigationInfoSections(const CaseInfoDetail &info) {
    QList<LitigationInfoSection> out;
    // The cells are moved in, so a caller must not use its list again after the push.
    auto push = [&out](QString title, Cells cells) {
        if (!cells.isEmpty())
            out.append({std::move(title), std::move(cells)});
    };
    Cells creditor;
    addIf(creditor, u"公司名称：", info.creditorName);
    addIf(creditor, u"公司地址：", info.creditorAddress);
    addIf(creditor, u"法人代表：", info.creditorLegalPerson);
    addIf(creditor, u"法人代表职务：", info.creditorLegalPersonPosition);
    addIf(creditor, u"联系方式：", info.creditorLegalPersonTel);
    push(QStringLiteral("债权方"), std::move(creditor));

    for (qsizetype i = 0; i < info.debtorDtoList.size(); ++i) {
        const Debtor &d = info.debtorDtoList.at(i);
        Cells cells;
        addIf(cells, u"姓名：", d.debtorName);
        addSexIf(cells, d.debtorSex);
        addIf(cells, u"民族：", d.debtorNation);
        addBirthdayIf(cells, d.debtorBirthday);
        addMaskedIf(cells, u"身份证号：", d.debtorIdCard);
        addIf(cells, u"身份证地址：", d.debtorAddressIdCard);
        addIf(cells, u"居住地址：", d.debtorAddress);
        addIf(cells, u"联系方式：", d.debtorPhone);
        addIf(cells, u"管辖地：", d.debtorDomicile);
        // Numbered by place in the list: the first debtor has no number, the second is "债务人2". The
        // number does not shift when an earlier debtor has no cells and so no section.
        push(i == 0 ? QStringLiteral("债务人") : QStringLiteral("债务人") + QString::number(i + 1), std::move(cells));
    }

    Cells guarantor;
    addIf(guarantor, u"姓名：", info.guarantorName);
    addSexIf(guarantor, info.guarantorSex);
    addBirthdayIf(guarantor, info.guarantorBirthday);
    addIf(guarantor, u"民族：", info.guarantorNation);
    addMaskedIf(guarantor, u"身份证号：", info.guarantorIdCard);
    addIf(guarantor, u"身份证地址：", info.guarantorAddress);
    addIf(guarantor, u"联系方式：", info.guarantorPhone);
    addIf(guarantor, u"担保公司名称：", info.guaranteeCompanyName);
    addIf(guarantor, u"企业信用代码：", info.guaranteeCreditCode);
    addIf(guarantor, u"担保合同号：", info.guaranteeContractNo);
    addIf(guarantor, u"法人代表人姓名：", info.guaranteeLegalPersonName);
    addIf(guarantor, u"法人代表人电话：", info.guaranteeLegalPersonMobile);
    addIf(guarantor, u"担保公司地址：", info.guaranteeAddress);
    addIf(guarantor, u"担保公司电话：", info.guaranteeTelephone);
    push(QStringLiteral("担保人"), std::move(guarantor));

    if (info.detailEleInfos) {
        Cells debt;
        for (const auto &entry : *info.detailEleInfos) {
            // The key is a string view, so its length is passed along with the pointer.
            const QString key = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
            if (key.startsWith(u"债务人"))
                continue;
            // "担保日期" stays among the debt items, while a key such as "担保人" is skipped.
            if (key.startsWith(u"担保") && key != u"担保日期")
                continue;
            // A null item still gets its cell, with empty text, unlike a missing field in addIf().
            debt.append({key + QStringLiteral("："), valueText(entry.value())});
        }
        push(QStringLiteral("债务信息"), std::move(debt));
    }
    return out;
}
