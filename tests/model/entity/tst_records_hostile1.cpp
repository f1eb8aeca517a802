#include <QtTest>

#include "model/entity/account_info.h"
#include "model/entity/address_info.h"
#include "model/entity/case_annex.h"
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_doc_template_info.h"
#include "model/entity/case_index_info.h"
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"
#include "model/entity/company_review_info.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/information_info.h"
#include "model/entity/message_info.h"
#include "model/entity/record_fixture.h"

#include <functional>
#include <limits>

// Every record reader of this group fed hostile values under every key any of them reads, at the
// top level and inside their nested records. Each read must end in a record or in a JSON type or
// format error: never another exception, a crash or an out-of-bounds read (the suite also runs
// under the address and undefined-behaviour sanitizers).

namespace {

using Run = std::function<void(const json::object &)>;

// Every key the readers of this group take.
const char *const kKeys[] = {
    // the organisation record nested in an address-book item
    "applyCount", "enterTime", "totalPeople", "adminPhone",
    "address", "adminIdCard", "adminIdCardExpireDate", "adminName", "adminPhone", "adminType", "advice", "amount",
    "amountOfAppointment", "announceFee", "announceRemark", "announceTime", "answer", "applierName", "applyAmount",
    "applyDate", "applyPerson", "applyPersonMobile", "applyPersonName", "applyRecordId", "applyStatus",
    "applyTime", "applyTimeLine", "approvalTime", "approveRemark", "approveStatus", "areaEntityList", "areaId",
    "areaIds", "areaName", "areaServiceCode", "arriveTime", "articleAddress", "assetPackageInfo", "assetPkgId",
    "assignedNum", "authorName", "authorTime", "averageDisposalAmount", "batchCase", "batchId", "batchName",
    "batchNo", "batchTrial", "birthday", "brand", "businessRecordId", "businessType", "cancelTime",
    "cardImageAfterUrl", "cardImageFrontUrl", "caseApplyDate", "caseAvgPrice", "caseCommission",
    "caseExecutionEntity", "caseExecutionNo", "caseId", "caseInfoList", "caseLitigationNo", "caseNo", "caseNum",
    "casePreNo", "caseReceivingDate", "caseReviewDate", "caseReviewStatus", "caseStage", "catalogId",
    "certificateId", "certificationImageUrl", "chargeDuty", "child", "children", "city", "cityId", "claimableFlag",
    "closeCaseStatus", "code", "codeImage", "command", "company", "companyDescription", "companyId", "companyName",
    "companyNature", "contact", "content", "contractFileId", "contractTemplateFileId", "contractTemplateFileName",
    "contractTemplateFileSuffix", "contractTemplateFileUrl", "corporateAddress", "corporateBirthday",
    "corporateIdCard", "corporateIdCardExpireDate", "corporateName", "corporatePhone", "corporateSex", "county",
    "countyId", "courtAddress", "courtFilingFee", "courtName", "createId", "createTime", "createUserId",
    "createUserName", "creditorAddress", "creditorLegalPerson", "creditorLegalPersonPosition",
    "creditorLegalPersonTel", "creditorName", "debtorDomicileArea", "debtorDtoList", "debtorName",
    "defendantPresent", "delegationEndTime", "description", "detailEleInfos", "deviceId", "devicePlatform",
    "disabled", "dismissSuitDate", "dismissSuitReason", "disposalLawyerId", "disposalMode", "districtId",
    "division", "ecId", "editable", "empList", "employeeId", "employeeName", "end", "establishmentDate",
    "evidenceDetails", "executionEndDate", "executionFilingFee", "executionRepaymentAmount",
    "executionRepaymentDate", "expiryDate", "extras", "fileId", "fileIds", "fileName", "fileSize", "fileSuffix",
    "fileUrl", "forumCompetent", "guaranteeAddress", "guaranteeCompanyName", "guaranteeContractNo",
    "guaranteeCreditCode", "guaranteeLegalPersonMobile", "guaranteeLegalPersonName", "guaranteeName",
    "guaranteeTelephone", "guarantorAddress", "guarantorBirthday", "guarantorIdCard", "guarantorName",
    "guarantorNation", "guarantorPhone", "guarantorSex", "handleFlag", "hasUpdate", "headImg", "headImgUrl", "id",
    "imgCode", "imgUrl", "incentiveAmountStr", "infoId", "isAnnounced", "isAppeal", "isComplete", "isDetail",
    "isForce", "isHideMobile", "isLike", "isOver", "isQualificationCertification", "isRead",
    "isRealNameAuthentication", "isRepayment", "isRequire", "isReviewing", "isSelect", "isTemplate", "isUpload",
    "issAuthority", "issDate", "joinId", "judgeName", "judgeNumber", "judgmentAmount", "judgmentAnnounceFee",
    "judgmentAnnounceRemark", "judgmentAnnounceTime", "judgmentDate", "judgmentEffectiveDate", "judgmentResult",
    "jurisdictions", "lawsuitRejectedDate", "lawsuitRejectedReason", "lawyerCoId", "lawyerCoName", "lawyerId",
    "lawyerIdCard", "lawyerName", "lawyerPhone", "legalPerson", "level", "likes", "litigationAnnexList",
    "litigationEntity", "litigationStatus", "loginTime", "loseTheLawsuitReason", "mediateIndexList", "mediation",
    "mediationAmount", "mediationDate", "mobile", "model", "modifyTime", "modifyUserId", "modifyUserName", "name",
    "nation", "navUrl", "need", "nickName", "nodes", "nolleProsequiDate", "nolleProsequiReason", "onlineCase",
    "operateCode", "operateName", "operateNote", "operationCode", "operationName", "operationTime", "operator",
    "operatorId", "options", "orderReceivingStatus", "parentCode", "parentId", "partACoName", "partyACoName",
    "path", "personLimit", "pkgMaxSize", "pkgName", "pkgSize", "preMediateDate", "projectEvidenceId",
    "projectEvidenceSampleFile", "projectId", "province", "provinceId", "qnrId", "queId", "reSubmit", "readFlag",
    "readeNum", "receiveTime", "receiverId", "receiverName", "recordFlag", "refuseExecuteDate",
    "refuseExecuteReason", "refuseReason", "registCode", "rejectionReason", "repaymentInfo", "repaymentInfoEntity",
    "reply", "reportMonth", "reportNum", "reportYear", "reviewRecordId", "reviewStatus", "reviewTime", "role",
    "sampleFileId", "sampleFileName", "sampleFileSuffix", "sampleFileUrl", "score", "sellerFullName",
    "sendCaseTime", "sendType", "senderId", "senderName", "serviceAreas", "serviceAreasName", "settlementDate",
    "sex", "socialCreditCode", "sort", "startExecution", "status", "subCases", "subtype", "sueAmount",
    "taskDefinitionKey", "taskId", "telephone", "text", "title", "titleName", "todoCompanyAnnexList", "todoEdit",
    "totalNewEmployee", "trialSessionsDate", "trialSessionsResult", "type", "typeCode", "version", "waitReceive",
};

struct Nested {
    const char *key;
    const char *base; // a valid nested record, to which the hostile key is added
    bool list;
};

struct Reader {
    const char *name;
    const char *base; // the smallest object the reader accepts
    std::vector<Nested> nested;
    Run run;
};

QByteArray deepJsonText(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

json::value deepValue(int depth) {
    json::value v = json::object();
    for (int i = 0; i < depth; ++i) {
        json::object wrap;
        wrap["a"] = std::move(v);
        v = std::move(wrap);
    }
    return v;
}

std::vector<json::value> hostileValues() {
    // One value of each troublesome kind, plus the code texts that mean something to some table.
    std::vector<json::value> values{
        nullptr, true, 0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), 1.5,
        1e308, "", "abc", "1", "4.1", "12.5", "0x7fffffffffffffffffff", "NaN", "a^*^b.c,^*^,.", "\xF0\xA0\x80\x8B", "{",
        "{\"extras\":\"{\\\"infoId\\\":5}\"}", json::array(), json::array{nullptr, 1, "x"}, json::object(),
        json::object{{"extras", json::array()}},
    };
    values.emplace_back(std::string(3000, 'x'));
    values.emplace_back(std::string("a\0b", 3));
    values.emplace_back(json::string(deepJsonText(2000).constData()));
    values.push_back(deepValue(100));
    json::array deepList;
    json::array *level = &deepList;
    for (int i = 0; i < 100; ++i) {
        level->emplace_back(json::array());
        level = &level->back().as_array();
    }
    values.emplace_back(std::move(deepList));
    return values;
}

QString describe(const json::value &v) {
    const std::string s = json::serialize(v);
    return QString::fromStdString(s.size() > 80 ? s.substr(0, 80) + "..." : s);
}

// Reads once; any exception but the two JSON errors fails the test with the input.
bool readsSafely(const Reader &reader, const json::object &input, QString *failure) {
    try {
        reader.run(input);
        return true;
    } catch (const JsonTypeError &) {
        return true;
    } catch (const JsonFormatError &) {
        return true;
    } catch (const std::exception &e) {
        *failure = QString::fromUtf8(e.what());
    } catch (...) {
        *failure = QStringLiteral("unknown exception");
    }
    return false;
}

template <typename T>
void touch(const T &) {}

const std::vector<Reader> &readers() {
    static const std::vector<Reader> all{
        {"FileUploadInfo", "{}", {}, [](const json::object &o) {
             const auto f = FileUploadInfo::fromJson(o);
             touch(f.toJson());
             touch(CaseAnnex(f, CaseAnnexType(25), CaseAnnexSubtype(40)).toJson());
             touch(CommonAnnex::fromUploadInfo(f, AnnexType(9)).toJson());
         }},
        {"DocOcrInfo", "{}", {}, [](const json::object &o) { touch(DocOcrInfo::fromJson(o)); }},
        {"CommonAnnex", "{}", {}, [](const json::object &o) {
             const auto a = CommonAnnex::fromJson(o);
             touch(a.toJson());
             touch(a.toFileUploadInfo().toJson());
         }},
        {"AddressInfo", "{}", {{"nodes", "{}", true}}, [](const json::object &o) {
             const auto a = AddressInfo::fromJson(o);
             touch(a.toJson());
             for (const auto &ids : AddressIds::build({a, a}))
                 touch(ids.toJson());
         }},
        {"AddressListItem", "{'company':{'id':'C'}}",
         {{"empList", "{'id':'E','role':'0','ecId':'C'}", true}, {"company", "{'id':'C'}", false}},
         [](const json::object &o) { touch(AddressListItem::fromJson(o).toJson()); }},
        {"Emp", "{'id':'E','role':'0','ecId':'C'}", {}, [](const json::object &o) { touch(Emp::fromJson(o).toJson()); }},
        {"EmpApplyItem", "{}", {}, [](const json::object &o) { touch(EmpApplyItem::fromJson(o).toJson()); }},
        {"CompanyMember", "{'employeeId':'E','employeeName':'N'}", {}, [](const json::object &o) { touch(CompanyMember::fromJson(o)); }},
        {"OrganizationItem", "{'id':'O'}", {}, [](const json::object &o) { touch(OrganizationItem::fromJson(o).toJson()); }},
        {"CompanyReviewInfo", "{}", {}, [](const json::object &o) {
             const auto r = CompanyReviewInfo::fromJson(o);
             touch(getCompanyReviewStatusLabel(r.reviewStatus()));
         }},
        {"CompanyReviewInfoDetail", "{}", {{"todoCompanyAnnexList", "{}", true}, {"areaEntityList", "{}", true}},
         [](const json::object &o) {
             const auto d = CompanyReviewInfoDetail::fromJson(o);
             touch(d.toJson());
             touch(CompanyCreateInfo::fromCompanyReviewInfo(d).toJson());
         }},
        {"CompanyJoinReviewInfoDetail", "{}", {}, [](const json::object &o) {
             touch(CompanyJoinReviewInfoDetail::fromJson(o).reviewStatus());
         }},
        {"ImageCodeInfo", "{'codeImage':'c','imgCode':'i','id':'d'}", {},
         [](const json::object &o) { touch(ImageCodeInfo::fromJson(o).toJson()); }},
        {"RecentLoginDevice", "{}", {}, [](const json::object &o) { touch(RecentLoginDevice::fromJson(o).toJson()); }},
        {"CertificationInfo", "{}", {}, [](const json::object &o) { touch(CertificationInfo::fromJson(o)); }},
        {"BusinessLicenseInfo", "{}", {}, [](const json::object &o) { touch(BusinessLicenseInfo::fromJson(o)); }},
        {"IDCardInfo", "{}", {}, [](const json::object &o) { touch(IDCardInfo::fromJson(o)); }},
        {"HelpItemInfo", "{'title':'t'}", {}, [](const json::object &o) { touch(HelpItemInfo::fromJson(o).toJson()); }},
        {"HelpFeedbackInfo", "{'advice':'a'}", {}, [](const json::object &o) { touch(HelpFeedbackInfo::fromJson(o).toJson()); }},
        {"QuestionnaireInfo", "{'id':'Q','isUpload':true}", {{"child", "{'id':'C'}", true}, {"options", "{}", true}},
         [](const json::object &o) {
             const auto q = QuestionnaireInfo::fromJson(o);
             touch(q.answerDesc());
             for (const auto &f : q.fileInfoList())
                 touch(f.toJson());
         }},
        {"QuestionnaireOption", "{}", {}, [](const json::object &o) { touch(QuestionnaireOption::fromJson(o)); }},
        {"AppRemoteVersionInfo", "{}", {}, [](const json::object &o) { touch(AppRemoteVersionInfo::fromJson(o)); }},
        {"MessageInfo", "{}", {{"content", "{}", false}}, [](const json::object &o) {
             const auto m = MessageInfo::fromJson(o);
             touch(m.title());
             touch(getMessageCommandDesc(m.command));
             // The extras getters may refuse a non-text entry, as a type error.
             for (const auto &getter : {std::function<void()>([&] { touch(m.infoId()); }),
                                        std::function<void()>([&] { touch(m.reviewRecordId()); }),
                                        std::function<void()>([&] { touch(m.disposalMode()); })}) {
                 try {
                     getter();
                 } catch (const JsonTypeError &) {
                 }
             }
         }},
        {"MessageInfoResponse", "{}", {{"content", "{}", true}},
         [](const json::object &o) { touch(MessageInfoResponse::fromJson(o)); }},
        {"NewestDynamic", "{'applierName':'张','applyAmount':1}", {},
         [](const json::object &o) { touch(NewestDynamic::fromJson(o).hintApplierName()); }},
        {"InformationInfo", "{'id':'N'}", {}, [](const json::object &o) { touch(InformationInfo::fromJson(o).toJson()); }},
        {"BannerInfo", "{'fileId':'F','articleAddress':'A'}", {}, [](const json::object &o) { touch(BannerInfo::fromJson(o)); }},
        {"CooperationScrollPanel", "{}", {}, [](const json::object &o) { touch(CooperationScrollPanel::fromJson(o).toJson()); }},
        {"CooperationCase", "{}", {}, [](const json::object &o) { touch(CooperationCase::fromJson(o).toJson()); }},
        {"CaseLitigationDealTimeLine", "{}",
         {{"fileIds", "{}", true}, {"litigationEntity", "{}", false}, {"caseExecutionEntity", "{}", false},
          {"repaymentInfoEntity", "{}", false}},
         [](const json::object &o) {
             const auto t = CaseLitigationDealTimeLine::fromJson(o);
             touch(t.getStatusDesc());
             touch(t.getStatusOperationDesc());
             if (t.litigationEntity)
                 touch(t.litigationEntity->toJson());
         }},
        {"CaseDealProcess", "{}", {}, [](const json::object &o) {
             for (LitigationStatus s : CaseDealProcess::fromJson(o).taskDefinitionKey)
                 touch(getLitigationStatusOperationDescription(s));
         }},
        {"CaseReviewLitigationInfo", "{}", {{"fileIds", "{}", true}},
         [](const json::object &o) { touch(CaseReviewLitigationInfo::fromJson(o).toJson()); }},
        {"CaseReviewExecutionInfo", "{}", {{"fileIds", "{}", true}},
         [](const json::object &o) { touch(CaseReviewExecutionInfo::fromJson(o)); }},
        {"CaseInfo", "{}", {}, [](const json::object &o) { touch(disPlayDesc(CaseInfo::fromJson(o).litigationStatus)); }},
        {"CaseInfoDetail", "{}",
         {{"subCases", "{}", true}, {"debtorDtoList", "{}", true}, {"detailEleInfos", "{}", false}, {"repaymentInfo", "{}", false}},
         [](const json::object &o) { touch(CaseInfoDetail::fromJson(o)); }},
        {"CaseAssetPackageInfo", "{}",
         {{"caseInfoList", "{}", true}, {"mediateIndexList", "{}", true}, {"projectEvidenceSampleFile", "{}", false}},
         [](const json::object &o) { touch(getCaseApplyStatusCode(CaseAssetPackageInfo::fromJson(o).applyStatus)); }},
        {"CaseDocSample", "{}", {}, [](const json::object &o) { touch(CaseDocSample::fromJson(o)); }},
        {"CaseApplyTimeLine", "{}", {}, [](const json::object &o) { touch(CaseApplyTimeLine::fromJson(o)); }},
        {"CaseApplyReceiveDetail", "{}", {{"applyTimeLine", "{}", true}, {"assetPackageInfo", "{}", false}},
         [](const json::object &o) { touch(CaseApplyReceiveDetail::fromJson(o)); }},
        {"CaseIndexInfo", "{}", {}, [](const json::object &o) { touch(CaseIndexInfo::fromJson(o)); }},
        {"CaseIndexNotify", "{}", {}, [](const json::object &o) { touch(CaseIndexNotify::fromJson(o)); }},
        {"MediationDistributionInfo", "{'waitReceive':1,'mediation':2,'division':3,'end':4}", {},
         [](const json::object &o) { touch(MediationDistributionInfo::fromJson(o).toJson()); }},
        {"CaseDocTemplateInfo", "{}", {{"evidenceDetails", "{}", true}}, [](const json::object &o) {
             for (const auto &d : CaseDocTemplateInfo::fromJson(o).evidenceDetails)
                 touch(d.fileName());
         }},
        {"CaseDocTemplateDetail", "{}", {}, [](const json::object &o) {
             const auto d = CaseDocTemplateDetail::fromJson(o);
             touch(d.docName());
             touch(d.fileName());
         }},
    };
    return all;
}

} // namespace

class TestRecordsHostile1 : public QObject {
    Q_OBJECT
private slots:
    void everyKeyEveryValue_data() {
        QTest::addColumn<int>("reader");
        for (int i = 0; i < int(readers().size()); ++i)
            QTest::newRow(readers()[std::size_t(i)].name) << i;
    }
    void everyKeyEveryValue() {
        QFETCH(int, reader);
        const Reader &r = readers()[std::size_t(reader)];
        const json::object base = fixture::obj(r.base);
        QString failure;
        // The untouched base must read.
        QVERIFY(readsSafely(r, base, &failure));
        r.run(base);
        const std::vector<json::value> values = hostileValues();
        json::object input = base;
        for (const char *key : kKeys) {
            const json::value *original = base.if_contains(key);
            for (const json::value &v : values) {
                input[key] = v;
                if (!readsSafely(r, input, &failure))
                    QFAIL(qPrintable(QString("%1 under \"%2\": %3 (%4)").arg(failure, key, describe(v), r.name)));
            }
            if (original)
                input[key] = *original;
            else
                input.erase(key);
        }
        // One value of each kind inside each nested record, alone in a list or as the object itself.
        const std::vector<json::value> kinds{nullptr, true, -1, std::numeric_limits<std::uint64_t>::max(), 1e308, "",
                                             "1", "{", json::array{1}, json::object{{"extras", 1}}};
        for (const Nested &n : r.nested) {
            const json::object nestedBase = fixture::obj(n.base);
            json::object outer = base;
            for (const char *key : kKeys) {
                for (const json::value &v : kinds) {
                    json::object inner = nestedBase;
                    inner[key] = v;
                    outer[n.key] = n.list ? json::value(json::array{std::move(inner)}) : json::value(std::move(inner));
                    if (!readsSafely(r, outer, &failure))
                        QFAIL(qPrintable(QString("%1 under \"%2\".\"%3\": %4 (%5)").arg(failure, n.key, key, describe(v), r.name)));
                }
            }
        }
    }

    // Recursive records refuse trees deeper than any real one instead of exhausting the stack, and
    // read real depths normally.
    void deepTrees_data() {
        QTest::addColumn<QByteArray>("childKey");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("reads");
        QTest::newRow("area tree of 40") << QByteArray("nodes") << 40 << true;
        QTest::newRow("area tree of 5000") << QByteArray("nodes") << 5000 << false;
        QTest::newRow("questionnaire of 40") << QByteArray("child") << 40 << true;
        QTest::newRow("questionnaire of 5000") << QByteArray("child") << 5000 << false;
    }
    void deepTrees() {
        QFETCH(QByteArray, childKey);
        QFETCH(int, depth);
        QFETCH(bool, reads);
        json::object node{{"id", "leaf"}};
        for (int i = 0; i < depth; ++i) {
            json::object parent{{"id", "n"}};
            parent[childKey.toStdString()] = json::array{std::move(node)};
            node = std::move(parent);
        }
        const auto read = [&] {
            if (childKey == "nodes")
                touch(AddressInfo::fromJson(node));
            else
                touch(QuestionnaireInfo::fromJson(node));
        };
        if (reads)
            read();
        else
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, read());
        // Tear the tree down level by level, so the test itself never recurses 5000 deep.
        while (auto *children = node.if_contains(childKey.toStdString())) {
            if (!children->is_array() || children->as_array().empty())
                break;
            json::object next = std::move(children->as_array()[0].as_object());
            node = std::move(next);
        }
    }

    // Readers that take any JSON value, and code lookups with out-of-range values.
    void valuesAndCodes() {
        QString failure;
        for (const json::value &v : hostileValues()) {
            try {
                touch(CertificationInfo::fromJson(v));
            } catch (const JsonTypeError &) {
            }
            if (const auto *s = v.if_string()) {
                const QString code = jsonutil::toQString(*s);
                touch(getLitigationStatus(code));
                touch(getCaseApplyStatus(code));
                touch(getCompanyReviewStatus(code));
                touch(getMessageCommand(code));
                touch(getAnnexType(code));
                touch(CaseDealProcess::parse(code));
            }
        }
        for (int i : {-1000, -1, 5, 20, 29, 31, 1000}) {
            touch(getLitigationStatusDescription(LitigationStatus(i)));
            touch(getCaseAnnexTypeCode(CaseAnnexType(i)));
            touch(getCaseAnnexSubtypeCode(CaseAnnexSubtype(i)));
            touch(getMessageCommandDesc(MessageCommand(i)));
            touch(getCompanyReviewStatusLabel(CompanyReviewStatus(i)));
            touch(getCaseApplyStatusCode(CaseApplyStatus(i)));
            touch(getAnnexTypeCode(AnnexType(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordsHostile1)
#include "tst_records_hostile1.moc"
