#pragma once
// The user's own applications to create or join an organisation, their review state, and the
// form data of creating or resubmitting an organisation.
#include "model/entity/company.h"
#include "model/entity/file_upload_info.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

enum class CompanyReviewStatus { underReview, passed, rejected, cancelled, revoked };

// Exact comparison; a code outside the table, and none, give null.
std::optional<CompanyReviewStatus> getCompanyReviewStatus(const std::optional<QString> &code);
std::optional<QString> getCompanyReviewStatusCode(std::optional<CompanyReviewStatus> status);
// The review list's label; a null state is shown as under review.
QString getCompanyReviewStatusLabel(std::optional<CompanyReviewStatus> status);

// One of the user's applications. With a createId it is a creation, without one a join.
struct CompanyReviewInfo {
    std::optional<QString> createId;
    std::optional<QString> joinId;
    std::optional<QString> companyName;
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    static CompanyReviewInfo fromJson(const json::object &o);
    // A join is judged by approveStatus, a creation by status.
    std::optional<CompanyReviewStatus> reviewStatus() const;
};

// An application to create an organisation, in full.
struct CompanyReviewInfoDetail {
    std::optional<QString> id;
    std::optional<QString> socialCreditCode;
    std::optional<QString> companyName;
    std::optional<QString> nickName;
    std::optional<QString> address;
    std::optional<QString> contact;
    std::optional<QString> telephone;
    std::optional<QString> applyPerson;
    std::optional<QString> applyTime;
    std::optional<QString> reviewTime;
    std::optional<QString> cancelTime;
    std::optional<QString> status;
    std::optional<QString> areaServiceCode;
    std::optional<QString> businessType;
    std::int64_t personLimit = 0;
    std::optional<QString> isHideMobile;
    std::optional<QString> areaIds;
    std::optional<QString> serviceAreas;
    std::optional<QString> serviceAreasName;
    std::optional<QString> companyDescription;
    std::optional<QString> refuseReason;
    std::optional<QString> chargeDuty;
    std::optional<QString> companyNature;
    std::optional<QString> createUserId;
    std::optional<QString> createUserName;
    std::optional<QString> createTime;
    std::optional<QString> modifyTime;
    std::optional<QString> adminType;
    std::optional<QString> corporateName;
    std::optional<QString> corporatePhone;
    std::optional<QString> corporateIdCard;
    std::optional<QString> corporateIdCardExpireDate;
    std::optional<QString> adminName;
    std::optional<QString> adminPhone;
    std::optional<QString> adminIdCard;
    std::optional<QString> adminIdCardExpireDate;
    std::optional<QString> recordFlag;
    std::optional<QString> applyPersonMobile;
    std::optional<QString> applyPersonName;
    std::optional<QString> reSubmit;
    std::optional<QString> todoEdit;
    QList<CommonAnnex> todoCompanyAnnexList;
    json::array areaEntityList; // as sent, elements left raw

    static CompanyReviewInfoDetail fromJson(const json::object &o);
    std::optional<CompanyReviewStatus> reviewStatus() const { return getCompanyReviewStatus(status); }
    // Every field in order except cancelTime.
    json::object toJson() const;
};

// An application to join an organisation, in full.
struct CompanyJoinReviewInfoDetail {
    std::optional<QString> companyId;
    std::optional<QString> createTime;
    std::optional<QString> approveStatus;
    std::optional<QString> approvalTime;
    std::optional<QString> cancelTime;
    std::optional<QString> approveRemark;

    static CompanyJoinReviewInfoDetail fromJson(const json::object &o);
    std::optional<CompanyReviewStatus> reviewStatus() const { return getCompanyReviewStatus(approveStatus); }
};

// The form data of creating an organisation or resubmitting a refused application.
struct CompanyCreateInfo {
    std::optional<QString> socialCreditCode;
    std::optional<QString> companyName;
    std::optional<QString> nickName;
    std::optional<CompanyType> companyType;
    std::optional<QString> address;
    std::optional<QString> serviceAreasName;
    std::optional<QString> serviceAreas;
    std::optional<QString> corporateName;
    std::optional<QString> corporatePhone;
    std::optional<QString> corporateIdCard;
    std::optional<QString> corporateIdCardExpireDate;
    std::optional<QString> corporateSex;
    std::optional<QString> corporateAddress;
    std::optional<QString> corporateBirthday;
    QList<CommonAnnex> todoCompanyAnnexList;
    bool reSubmit = false;

    // A resubmission of an application: its certificates are taken over as they are.
    static CompanyCreateInfo fromCompanyReviewInfo(const CompanyReviewInfoDetail &detail);
    // "1", "2" or "4.1"; the empty text when no type is set.
    QString businessType() const;
    // The body of the create-organisation request; "personLimit" is always -1.
    json::object toJson() const;
};
