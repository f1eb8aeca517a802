#include "model/entity/case_todo_info.h"
#include "model/entity/record_reading.h"

using namespace recordjson;

CaseTodoInfo CaseTodoInfo::fromJson(const json::object &o) {
    CaseTodoInfo r;
    r.id = optText(o, "id");
    r.caseId = optText(o, "caseId");
    r.caseNo = optText(o, "caseNo");
    r.creditorName = optText(o, "creditorName");
    // A stage code of any other kind is no code: the row then shows its own stage name.
    const auto *stage = jsonutil::member(o, "caseStage").if_string();
    if (stage && !stage->empty())
        r.stageName = getLitigationStatusDescription(getLitigationStatus(jsonutil::toQString(*stage)));
    else
        r.stageName = optText(o, "stageName");
    r.debtorName = optText(o, "debtorName");
    r.debtorDomicileArea = optText(o, "debtorDomicileArea");
    r.disposalAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "disposalAmount"));
    r.paymentAmount = JsonTransformUtil::parseDouble(jsonutil::member(o, "paymentAmount"));
    r.processNumber = readLitigationStageCounts(jsonutil::member(o, "processNumber"));
    r.caseLitigationNo = optText(o, "caseLitigationNo");
    r.startTime = optText(o, "startTime");
    r.waitTime = optText(o, "waitTime");
    r.paymentType = optText(o, "paymentType");
    return r;
}

qint64 CaseTodoInfo::waitTimeNumber() const {
    if (!waitTime)
        return 0;
    const qsizetype day = waitTime->indexOf(QStringLiteral("天"));
    const QString number = (day < 0 ? *waitTime : waitTime->left(day)).trimmed();
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    return ok ? n : 0;
}
