#pragma once
// The home page's content: the newest-dynamics ticker, news and notices, the carousel, the
// cooperation panel and the showcase offers of cases.
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>

// A recent withdrawal application of the ticker.
struct NewestDynamic {
    QString applierName;
    double applyAmount = 0.0;

    static NewestDynamic fromJson(const json::object &o);
    // The first character followed by "**"; just "**" for an empty name.
    QString hintApplierName() const;
};

// A news item or notice. Built from a map holding only "id", every other field has its default;
// the notice page then loads the full item by that id.
struct InformationInfo {
    QString id;
    QString type = QString("");
    QString title = QString("");
    QString content = QString("");
    std::int64_t readeNum = 0; // so spelt on the wire
    std::int64_t likes = 0;
    QString imgUrl = QString("");
    bool isLike = false;
    bool isRead = false;
    QString createTime = QString("");
    QString navUrl = QString("");

    static InformationInfo fromJson(const json::object &o);
    json::object toJson() const;
};

// A picture of the home carousel.
struct BannerInfo {
    QString fileId;         // the picture
    QString articleAddress; // a web address, or a notice id

    static BannerInfo fromJson(const json::object &o);
};

// A line of the home page's cooperation panel.
struct CooperationScrollPanel {
    std::optional<QString> content;
    std::optional<QString> createTime;
    std::optional<QString> createUserName;

    static CooperationScrollPanel fromJson(const json::object &o);
    json::object toJson() const;
};

// A showcase offer of cases on the virtual-case page.
struct CooperationCase {
    std::optional<QString> id;
    std::optional<double> caseAvgPrice;
    std::optional<QString> description;
    std::optional<std::int64_t> caseNum;
    std::optional<QString> createTime;
    std::optional<QString> createUserId;
    std::optional<QString> createUserName;
    std::optional<QString> debtorDomicileArea;
    std::optional<QString> partACoName; // shown as the client

    static CooperationCase fromJson(const json::object &o);
    json::object toJson() const;
};
