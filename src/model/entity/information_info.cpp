/*
 * Builds the home page's records from parsed JSON objects and turns some of them back into JSON.
 * Each fromJson fills a fresh struct key by key through the fieldread helpers. The field's type
 * decides how a missing value shows: an optional stays empty, while a plain field gets a default
 * or is demanded by its reader. The toJson methods write the same keys that their fromJson reads.
 */
#include "model/entity/information_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

NewestDynamic NewestDynamic::fromJson(const json::object &o) {
    NewestDynamic d;
    d.applierName = reqText(o, "applierName");
    const auto amount = optNumber(o, "applyAmount");
    // Tests for presence, not for value, so an amount of 0 is accepted. The dereference below
    // relies on typeError not returning.
    if (!amount)
        typeError("applyAmount", "a number (required)");
    d.applyAmount = *amount;
    return d;
}

QString NewestDynamic::hintApplierName() const {
    // The first character as a whole code point, so a name that starts outside the basic plane
    // is not cut in half.
    const qsizetype first = applierName.isEmpty() ? 0 : (applierName.at(0).isHighSurrogate() && applierName.size() > 1 ? 2 : 1);
    // The count is in UTF-16 units: "Anna" gives "A**", a leading surrogate pair keeps both its
    // units, and a lone high surrogate counts as one.
    return applierName.left(first) + QStringLiteral("**");
}

InformationInfo InformationInfo::fromJson(const json::object &o) {
    InformationInfo i;
    i.id = reqText(o, "id");
    i.type = textOr(o, "type");
    i.title = textOr(o, "title");
    i.content = textOr(o, "content");
    // An absent count becomes 0 here, so toJson later writes 0 and the absence is not restored.
    i.readeNum = optWholeNumber(o, "readeNum").value_or(0);
    i.likes = optWholeNumber(o, "likes").value_or(0);
    i.imgUrl = textOr(o, "imgUrl");
    i.isLike = flag(o, "isLike");
    i.isRead = flag(o, "isRead");
    i.createTime = textOr(o, "createTime");
    i.navUrl = textOr(o, "navUrl");
    return i;
}

json::object InformationInfo::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["type"] = text(type);
    o["title"] = text(title);
    o["content"] = text(content);
    o["readeNum"] = readeNum;
    o["likes"] = likes;
    o["imgUrl"] = text(imgUrl);
    o["isLike"] = isLike;
    o["isRead"] = isRead;
    o["createTime"] = text(createTime);
    o["navUrl"] = text(navUrl);
    return o;
}

BannerInfo BannerInfo::fromJson(const json::object &o) {
    BannerInfo b;
    b.fileId = reqText(o, "fileId");
    b.articleAddress = reqText(o, "articleAddress");
    return b;
}

CooperationScrollPanel CooperationScrollPanel::fromJson(const json::object &o) {
    CooperationScrollPanel p;
    p.content = optText(o, "content");
    p.createTime = optText(o, "createTime");
    p.createUserName = optText(o, "createUserName");
    return p;
}

json::object CooperationScrollPanel::toJson() const {
    json::object o;
    o["content"] = text(content);
    o["createTime"] = text(createTime);
    o["createUserName"] = text(createUserName);
    return o;
}

CooperationCase CooperationCase::fromJson(const json::object &o) {
    CooperationCase c;
    c.id = optText(o, "id");
    c.caseAvgPrice = optNumber(o, "caseAvgPrice");
    c.description = optText(o, "description");
    c.caseNum = optWholeNumber(o, "caseNum");
    c.createTime = optText(o, "createTime");
    c.createUserId = optText(o, "createUserId");
    c.createUserName = optText(o, "createUserName");
    c.debtorDomicileArea = optText(o, "debtorDomicileArea");
    c.partACoName = optText(o, "partACoName");
    return c;
}

json::object CooperationCase::toJson() const {
    json::object o;
    o["id"] = text(id);
    // Both branches are wrapped in json::value because the conditional needs one common type. An
    // empty price is written as null under its key, while a price of 0 stays 0.
    o["caseAvgPrice"] = caseAvgPrice ? json::value(*caseAvgPrice) : json::value(nullptr);
    o["description"] = text(description);
    o["caseNum"] = caseNum ? json::value(*caseNum) : json::value(nullptr);
    o["createTime"] = text(createTime);
    o["createUserId"] = text(createUserId);
    o["createUserName"] = text(createUserName);
    o["debtorDomicileArea"] = text(debtorDomicileArea);
    o["partACoName"] = text(partACoName);
    return o;
}
