#pragma once
// The address book: the region tree of service areas, the user's organisations with their members,
// join requests, case-handler colleagues and organisation search hits.
#include "model/entity/company.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// One node of the province / city / district tree.
struct AddressInfo {
    std::optional<QString> id;
    std::optional<QString> text; // the area's name
    QList<AddressInfo> nodes;    // the children
    bool isSelect = false;
    bool isExpanded = false; // view state of the area selector; never read or written

    AddressInfo() = default;
    AddressInfo(std::optional<QString> id, std::optional<QString> text, QList<AddressInfo> nodes, bool isSelect);

    // Throws JsonFormatError for a tree nested deeper than any real region tree.
    static AddressInfo fromJson(const json::object &o);
    json::object toJson() const;

private:
    static AddressInfo fromJson(const json::object &o, int depth);
};

// The ids of one chosen service area, as the profile update sends them.
struct AddressIds {
    std::optional<QString> provinceId;
    std::optional<QString> cityId;
    std::optional<QString> districtId;
    std::optional<AddressInfo> addressInfo; // the deepest node taken

    // One entry per top-level node; only the first child is taken at each level.
    static QList<AddressIds> build(const QList<AddressInfo> &nodes);
    json::object toJson() const;
};

// One member of an organisation.
struct Emp {
    std::optional<QString> employeeName;
    QString id;
    QString role; // "-1" super administrator, "0" administrator, anything else staff
    std::optional<QString> mobile;
    std::optional<QString> status;
    std::optional<QString> headImgUrl;
    std::optional<QString> isHideMobile;
    std::optional<QString> myRole; // the signed-in user's role in this member's organisation
    QString ecId;                  // the membership id, with which a member is made to leave
    QString orderReceivingStatus = QStringLiteral("1");
    bool isQualificationCertification = false;
    bool isRealNameAuthentication = false;
    QString description = QString("");

    static Emp fromJson(const json::object &o);
    // Neither description nor myRole is written.
    json::object toJson() const;
};

// One organisation of the user's address book.
struct AddressListItem {
    std::optional<QString> companyId;
    std::optional<QString> businessType;
    std::optional<QString> role; // the user's role in this organisation
    std::optional<QString> status;
    QList<Emp> empList; // each member carries role as myRole
    Company company; // required
    std::int64_t totalNewEmployee = 0;

    static AddressListItem fromJson(const json::object &o);
    json::object toJson() const;
};

// A pending request to join an organisation.
struct EmpApplyItem {
    std::optional<QString> id;
    std::optional<QString> employeeName;
    std::optional<QString> employeeId;
    std::optional<QString> mobile;
    std::optional<QString> headImg;

    static EmpApplyItem fromJson(const json::object &o);
    json::object toJson() const;
};

// A colleague offered as case handler.
struct CompanyMember {
    QString employeeId;
    QString employeeName;

    static CompanyMember fromJson(const json::object &o);
};

// An organisation search hit.
struct OrganizationItem {
    QString id;
    std::optional<QString> companyName;
    std::optional<QString> businessType;

    static OrganizationItem fromJson(const json::object &o);
    json::object toJson() const;
};
