#pragma once
// What the litigation service's tests and the progress model's tests send in a report: one
// attachment, one repayment record, and the report body built around them.
#include "model/entity/case_annex.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"
#include "service_call_table.h"
#include "util/json.h"

#include <QByteArray>
#include <QList>

namespace litigationfixture {
using namespace Qt::StringLiterals;
using servicetest::j;

inline QList<CaseAnnex> annexes() {
    FileUploadInfo file;
    file.id = u"f1"_s;
    file.fileName = u"受理通知书.pdf"_s;
    file.fileSuffix = u"pdf"_s;
    file.fileSize = 100;
    return {CaseAnnex(file, CaseAnnexType::registerCase, CaseAnnexSubtype::acceptanceNotice)};
}

inline RepaymentInfo repayment() {
    RepaymentInfo r;
    r.caseNo = u"n1"_s;
    r.agreedRepaymentAmount = qint64(5000);
    r.agreedRepaymentDate = u"2024-06-01"_s;
    return r;
}

inline QByteArray annexJson() { return "[" + jsonutil::serialize(annexes().first().toJson()) + "]"; }
inline QByteArray repaymentJson() { return jsonutil::serialize(repayment().toJson()); }

// A report's body: the text before the repayment record, the record, the text up to the annexes,
// the annexes and the closing brace.
inline QByteArray body(const char *head, const char *middle = nullptr) {
    QByteArray b = j(head);
    if (middle)
        b += repaymentJson() + j(middle);
    return b + annexJson() + "}";
}
} // namespace litigationfixture
