/*
 * Supplies the service paths and the canned address-book JSON for tests that include it. book() is
 * the entry point: it builds each company and its members with the small builders, and
 * organisation() wraps them in the outer record, repeating some company fields there. Nothing is
 * shared or cached, so every call returns a fresh value that a test may alter. Everything is
 * inline, so several test sources can include the header.
 */
#pragma once
// The signed-in lawyer's address book as the tests' platform answers it: a law firm where he is the
// super administrator, a mediation organisation where he is staff and an external mediation
// organisation where he is an administrator, each with members of every role.
#include "util/json.h"

#include <QString>

namespace addressfixture {

// book() repeats this id and the mobile below as literals in the user's own member rows. Change
// both places together, or the signed-in user no longer matches a member.
inline const QString kUserId = QStringLiteral("u-me");
inline const QString kUserMobile = QStringLiteral("13800138000");

inline const QString kBook = QStringLiteral("/user-service/employeeAppI/getAppEmployeeCompanyList");
inline const QString kCompanyInfo = QStringLiteral("/user-service/todoCompany/searchCreateCompanyInfoById");
inline const QString kApplyNum = QStringLiteral("/user-service/employeeAppI/countNewEmployee");
inline const QString kEdit = QStringLiteral("/user-service/companyI/companyEditApp");
inline const QString kHide = QStringLiteral("/user-service/companyI/updateIsHideMobile");
inline const QString kApplies = QStringLiteral("/user-service/employeeAppI/getTodoEmpByComId");
inline const QString kDecide = QStringLiteral("/user-service/todoEmployeeAppI/todoApproveEmployee");
inline const QString kResign = QStringLiteral("/user-service/employeeAppI/leaveAndDelete");
inline const QString kSetAdmin = QStringLiteral("/user-service/employeeAppI/setAdmin");
inline const QString kJoin = QStringLiteral("/user-service/todoEmployeeAppI/saveApplyInfo");

// The parameters are all plain strings, so the compiler won't notice two swapped ones. ecId
// belongs to the membership and not to the person: the signed-in user has ec-1, ec-5 and ec-7 in
// his three organisations. hide is "0" unless given, and one member of the law firm passes "1".
inline json::object member(const char *id, const char *name, const char *role, const char *mobile, const char *ecId,
                           const char *hide = "0") {
    return json::object{{"id", id},         {"employeeName", name}, {"role", role},
                        {"mobile", mobile}, {"ecId", ecId},         {"isHideMobile", hide},
                        {"headImgUrl", nullptr}, {"orderReceivingStatus", "1"}, {"description", "擅长金融借款纠纷"}};
}

// role is the signed-in user's own role in this company and should equal the role in his member
// row: "-1", "1" and "0" in book(). people is a separate number that nothing here derives from the
// member list, so adding a member means raising it too. The remaining fields are the same for
// every company.
inline json::object company(const char *id, const char *name, const char *type, const char *role, int people) {
    return json::object{{"id", id},
                        {"companyName", name},
                        {"nickName", nullptr},
                        {"businessType", type},
                        {"role", role},
                        {"totalPeople", people},
                        {"corporateName", "周明"},
                        {"corporatePhone", "13900001111"},
                        {"corporateIdCard", "330102198001011234"},
                        {"corporateIdCardExpireDate", "2035-06-30 00:00:00"},
                        {"adminName", "陈律"},
                        {"adminIdCard", "330102199002022345"},
                        {"adminIdCardExpireDate", "2031-01-15"},
                        {"socialCreditCode", "91330100MA2ABCDE1X"},
                        {"serviceAreas", "330000,330100"},
                        {"serviceAreasName", "浙江省,杭州市"},
                        {"isHideMobile", "0"},
                        {"companyDescription", "专注金融不良资产处置"}};
}

inline json::object organisation(json::object company, json::array members) {
    // These three are copied out before the company is moved into the result below; read after the
    // move, they could come from an emptied object. The outer record therefore agrees with the
    // company inside it.
    const json::value role = company.at("role");
    const json::value type = company.at("businessType");
    const json::value id = company.at("id");
    return json::object{{"companyId", id}, {"role", role},         {"businessType", type},
                        {"status", "1"},  {"totalNewEmployee", 0}, {"company", std::move(company)},
                        {"empList", std::move(members)}};
}

// The law firm (super administrator), the mediation organisation (staff), the external mediation
// organisation (administrator).
inline json::array book() {
    // Role "-1" is the super administrator, "0" an administrator and "1" staff. The head counts 3,
    // 2 and 3 match the member lists.
    return json::array{
        organisation(company("co-firm", "杭州明衡律师事务所", "2", "-1", 3),
                     json::array{member("u-me", "陈律", "-1", "13800138000", "ec-1"),
                                 member("u-wang", "王律师", "0", "13700001111", "ec-2"),
                                 member("u-li", "李助理", "1", "13600002222", "ec-3", "1")}),
        organisation(company("co-med", "西湖区人民调解委员会", "1", "1", 2),
                     json::array{member("u-zhao", "赵主任", "-1", "13500003333", "ec-4"),
                                 member("u-me", "陈律", "1", "13800138000", "ec-5")}),
        organisation(company("co-ext", "钱塘商事调解中心", "4.1", "0", 3),
                     json::array{member("u-qian", "钱主任", "-1", "13400004444", "ec-6"),
                                 member("u-me", "陈律", "0", "13800138000", "ec-7"),
                                 member("u-sun", "孙调解员", "1", "13300005555", "ec-8")}),
    };
}

} // namespace addressfixture
