#include "model/entity/case_review_litigation_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

CaseReviewLitigationInfo CaseReviewLitigationInfo::fromJson(const json::object &o) {
    CaseReviewLitigationInfo r;
    r.id = optText(o, "id");
    r.caseId = optText(o, "caseId");
    r.caseNo = optText(o, "caseNo");
    r.lawyerCoId = optText(o, "lawyerCoId");
    r.lawyerCoName = optText(o, "lawyerCoName");
    r.lawyerId = optText(o, "lawyerId");
    r.lawyerName = optText(o, "lawyerName");
    r.lawyerIdCard = optText(o, "lawyerIdCard");
    r.lawyerPhone = optText(o, "lawyerPhone");
    r.courtName = optText(o, "courtName");
    r.courtAddress = optText(o, "courtAddress");
    r.caseApplyDate = optText(o, "caseApplyDate");
    r.dismissSuitReason = optText(o, "dismissSuitReason");
    r.dismissSuitDate = optText(o, "dismissSuitDate");
    r.casePreNo = optText(o, "casePreNo");
    r.preMediateDate = optText(o, "preMediateDate");
    r.caseLitigationNo = optText(o, "caseLitigationNo");
    r.caseReceivingDate = optText(o, "caseReceivingDate");
    r.nolleProsequiReason = optText(o, "nolleProsequiReason");
    r.nolleProsequiDate = optText(o, "nolleProsequiDate");
    r.lawsuitRejectedReason = optText(o, "lawsuitRejectedReason");
    r.lawsuitRejectedDate = optText(o, "lawsuitRejectedDate");
    r.trialSessionsDate = optText(o, "trialSessionsDate");
    r.trialSessionsResult = optText(o, "trialSessionsResult");
    r.defendantPresent = flag(o, "defendantPresent");
    r.judgmentResult = isCode(o, "judgmentResult", "1");
    r.isAnnounced = flag(o, "isAnnounced");
    r.isAppeal = flag(o, "isAppeal");
    r.judgmentAmount = lenientDouble(o, "judgmentAmount");
    r.courtFilingFee = lenientDouble(o, "courtFilingFee");
    r.announceFee = lenientDouble(o, "announceFee");
    r.announceTime = optText(o, "announceTime");
    r.announceRemark = optText(o, "announceRemark");
    r.judgmentAnnounceFee = lenientDouble(o, "judgmentAnnounceFee");
    r.judgmentAnnounceTime = optText(o, "judgmentAnnounceTime");
    r.judgmentAnnounceRemark = optText(o, "judgmentAnnounceRemark");
    r.judgeName = optText(o, "judgeName");
    r.judgmentDate = optText(o, "judgmentDate");
    r.judgmentEffectiveDate = optText(o, "judgmentEffectiveDate");
    r.createTime = optText(o, "createTime");
    r.modifyUserId = optText(o, "modifyUserId");
    r.modifyUserName = optText(o, "modifyUserName");
    r.modifyTime = optText(o, "modifyTime");
    r.loseTheLawsuitReason = optText(o, "loseTheLawsuitReason");
    r.litigationAnnexList = optText(o, "litigationAnnexList");
    r.mediationDate = optText(o, "mediationDate");
    r.mediationAmount = lenientDouble(o, "mediationAmount");
    r.fileIds = recordList<FileUploadInfo>(o, "fileIds");
    return r;
}

json::object CaseReviewLitigationInfo::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["caseId"] = text(caseId);
    o["caseNo"] = text(caseNo);
    o["lawyerCoId"] = text(lawyerCoId);
    o["lawyerCoName"] = text(lawyerCoName);
    o["lawyerId"] = text(lawyerId);
    o["lawyerName"] = text(lawyerName);
    o["lawyerIdCard"] = text(lawyerIdCard);
    o["lawyerPhone"] = text(lawyerPhone);
    o["courtName"] = text(courtName);
    o["courtAddress"] = text(courtAddress);
    o["caseApplyDate"] = text(caseApplyDate);
    o["dismissSuitReason"] = text(dismissSuitReason);
    o["dismissSuitDate"] = text(dismissSuitDate);
    o["casePreNo"] = text(casePreNo);
    o["preMediateDate"] = text(preMediateDate);
    o["caseLitigationNo"] = text(caseLitigationNo);
    o["caseReceivingDate"] = text(caseReceivingDate);
    o["nolleProsequiReason"] = text(nolleProsequiReason);
    o["nolleProsequiDate"] = text(nolleProsequiDate);
    o["lawsuitRejectedReason"] = text(lawsuitRejectedReason);
    o["lawsuitRejectedDate"] = text(lawsuitRejectedDate);
    o["trialSessionsDate"] = text(trialSessionsDate);
    o["trialSessionsResult"] = text(trialSessionsResult);
    o["defendantPresent"] = defendantPresent;
    o["judgmentResult"] = judgmentResult ? "1" : "2";
    o["isAnnounced"] = isAnnounced;
    o["announceFee"] = announceFee;
    o["announceTime"] = text(announceTime);
    o["announceRemark"] = text(announceRemark);
    o["judgmentAnnounceFee"] = judgmentAnnounceFee;
    o["judgmentAnnounceTime"] = text(judgmentAnnounceTime);
    o["judgmentAnnounceRemark"] = text(judgmentAnnounceRemark);
    o["isAppeal"] = isAppeal;
    o["judgmentAmount"] = judgmentAmount;
    o["judgmentDate"] = text(judgmentDate);
    o["judgmentEffectiveDate"] = text(judgmentEffectiveDate);
    o["createTime"] = text(createTime);
    o["modifyUserId"] = text(modifyUserId);
    o["modifyUserName"] = text(modifyUserName);
    o["modifyTime"] = text(modifyTime);
    o["loseTheLawsuitReason"] = text(loseTheLawsuitReason);
    o["litigationAnnexList"] = text(litigationAnnexList);
    return o;
}
