#include "model/entity/address_info.h"

#include "model/entity/field_reader.h"

#include <utility>

using namespace fieldread;

AddressInfo::AddressInfo(std::optional<QString> id_, std::optional<QString> text_, QList<AddressInfo> nodes_,
                         bool isSelect_)
    : id(std::move(id_)), text(std::move(text_)), nodes(std::move(nodes_)), isSelect(isSelect_) {}

AddressInfo AddressInfo::fromJson(const json::object &o) { return fromJson(o, 0); }

AddressInfo AddressInfo::fromJson(const json::object &o, int depth) {
    if (depth > kMaxRecordDepth)
        throw JsonFormatError("area tree nested too deeply");
    AddressInfo a;
    a.id = optText(o, "id");
    a.text = optText(o, "text");
    a.isSelect = flag(o, "isSelect");
    a.nodes = recordList<AddressInfo>(o, "nodes", [depth](const json::object &child) { return fromJson(child, depth + 1); });
    return a;
}

json::object AddressInfo::toJson() const {
    json::object o;
    o["id"] = fieldread::text(id);
    o["text"] = fieldread::text(text);
    json::array children;
    children.reserve(std::size_t(nodes.size()));
    for (const AddressInfo &n : nodes)
        children.push_back(n.toJson());
    o["nodes"] = std::move(children);
    o["isSelect"] = isSelect;
    return o;
}

QList<AddressIds> AddressIds::build(const QList<AddressInfo> &nodes) {
    QList<AddressIds> out;
    out.reserve(nodes.size());
    for (const AddressInfo &province : nodes) {
        AddressIds ids;
        ids.provinceId = province.id;
        ids.addressInfo = province;
        if (!province.nodes.isEmpty()) {
            const AddressInfo &city = province.nodes.first();
            ids.cityId = city.id;
            ids.addressInfo = city;
            if (!city.nodes.isEmpty()) {
                ids.districtId = city.nodes.first().id;
                ids.addressInfo = city.nodes.first();
            }
        }
        out.append(std::move(ids));
    }
    return out;
}

json::object AddressIds::toJson() const {
    json::object o;
    o["provinceId"] = text(provinceId);
    o["cityId"] = text(cityId);
    o["districtId"] = text(districtId);
    return o;
}

Emp Emp::fromJson(const json::object &o) {
    Emp e;
    e.employeeName = optText(o, "employeeName");
    e.id = reqText(o, "id");
    e.role = reqText(o, "role");
    e.mobile = optText(o, "mobile");
    e.status = optText(o, "status");
    e.headImgUrl = optText(o, "headImgUrl");
    e.ecId = reqText(o, "ecId");
    e.isHideMobile = optText(o, "isHideMobile");
    e.orderReceivingStatus = textOr(o, "orderReceivingStatus", QStringLiteral("1"));
    e.isQualificationCertification = equalsOne(o, "isQualificationCertification");
    e.isRealNameAuthentication = equalsOne(o, "isRealNameAuthentication");
    e.description = textOr(o, "description");
    return e;
}

json::object Emp::toJson() const {
    json::object o;
    o["employeeName"] = text(employeeName);
    o["id"] = text(id);
    o["role"] = text(role);
    o["mobile"] = text(mobile);
    o["status"] = text(status);
    o["headImgUrl"] = text(headImgUrl);
    o["ecId"] = text(ecId);
    o["orderReceivingStatus"] = text(orderReceivingStatus);
    o["isQualificationCertification"] = isQualificationCertification;
    o["isRealNameAuthentication"] = isRealNameAuthentication;
    o["isHideMobile"] = text(isHideMobile);
    return o;
}

AddressListItem AddressListItem::fromJson(const json::object &o) {
    AddressListItem a;
    a.companyId = optText(o, "companyId");
    a.role = optText(o, "role");
    a.businessType = optText(o, "businessType");
    a.status = optText(o, "status");
    a.totalNewEmployee = lenientInt(o, "totalNewEmployee");
    const json::object *company = optObject(o, "company");
    if (!company)
        typeError("company", "an object (required)");
    a.company = Company::fromJson(*company);
    a.empList = recordList<Emp>(o, "empList");
    for (Emp &e : a.empList)
        e.myRole = a.role;
    return a;
}

json::object AddressListItem::toJson() const {
    json::object o;
    o["companyId"] = text(companyId);
    o["role"] = text(role);
    o["businessType"] = text(businessType);
    o["status"] = text(status);
    json::array members;
    members.reserve(std::size_t(empList.size()));
    for (const Emp &e : empList)
        members.push_back(e.toJson());
    o["empList"] = std::move(members);
    o["totalNewEmployee"] = totalNewEmployee;
    o["company"] = company.toJson();
    return o;
}

EmpApplyItem EmpApplyItem::fromJson(const json::object &o) {
    EmpApplyItem e;
    e.id = optText(o, "id");
    e.headImg = optText(o, "headImg");
    e.employeeId = optText(o, "employeeId");
    e.employeeName = optText(o, "employeeName");
    e.mobile = optText(o, "mobile");
    return e;
}

json::object EmpApplyItem::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["employeeId"] = text(employeeId);
    o["employeeName"] = text(employeeName);
    o["mobile"] = text(mobile);
    o["headImg"] = text(headImg);
    return o;
}

CompanyMember CompanyMember::fromJson(const json::object &o) {
    CompanyMember m;
    m.employeeId = reqText(o, "employeeId");
    m.employeeName = reqText(o, "employeeName");
    return m;
}

OrganizationItem OrganizationItem::fromJson(const json::object &o) {
    OrganizationItem i;
    i.id = reqText(o, "id");
    i.businessType = optText(o, "businessType");
    i.companyName = optText(o, "companyName");
    return i;
}

json::object OrganizationItem::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["companyName"] = text(companyName);
    o["businessType"] = text(businessType);
    return o;
}
