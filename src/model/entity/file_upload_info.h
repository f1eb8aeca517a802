#pragma once
// Files as the platform's file service stores them: the upload answer, the text recognition of a
// court document, and the certificate files of an organisation.
#include "util/json.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// A stored file. Pages build one from an id alone (an invoice picture) or an id and a suffix (a
// case attachment); every field left out stays null, the size included.
struct FileUploadInfo {
    std::optional<QString> id;
    std::optional<QString> fileName;
    std::optional<QString> fileSuffix; // extension without the dot
    std::optional<QString> fileUrl;
    std::optional<std::int64_t> fileSize;
    std::optional<QString> createTime;

    // The id comes from "fileId", or from "id" when "fileId" is absent or null. A read size is
    // never null (0 when absent).
    static FileUploadInfo fromJson(const json::object &o);
    // Writes the id under "id" (never "fileId"), so a written file reads back with the same id.
    json::object toJson() const;

    bool operator==(const FileUploadInfo &) const = default;
};

// Files named in one text, as the platform takes them: entries joined by "," (or ";"), which it
// splits again, an entry sometimes "<id>^*^<name>". A name is written so that it stays one entry;
// an id cannot be rewritten, so one that would split (or read back as another id) is refused
// wherever files are listed, before anything is sent.
namespace filelist {
// The name with every "," and ";" in its full-width form ("，", "；").
QString entryName(QString name);
// Whether an id stays one entry: false for one holding ",", ";" or "^*^".
bool isListableId(const std::optional<QString> &id);
// Whether every file's id does.
bool areListable(const QList<FileUploadInfo> &files);
// The toast of a file whose id cannot be listed.
QString unlistableIdText();
} // namespace filelist

// The recognition of an uploaded court document, used to prefill case number, amount and date.
struct DocOcrInfo {
    std::optional<QString> caseNo;
    std::optional<double> amount; // anything that is not a number or a numeric text reads as null
    std::optional<QString> arriveTime;

    static DocOcrInfo fromJson(const json::object &o);
};

// Kind of an organisation's certificate file, sent as "typeCode".
enum class AnnexType { businessLicense, corporateIdCardFront, corporateIdCardBack };

// The wire code of a type; null for none.
std::optional<QString> getAnnexTypeCode(std::optional<AnnexType> type);
// The type of a code; null for a code outside the table and for none.
std::optional<AnnexType> getAnnexType(const std::optional<QString> &code);

// A file attached to an organisation (licence, identity card of the person in charge) or to an
// asset package.
struct CommonAnnex {
    std::optional<QString> caseId;
    std::optional<QString> createTime;
    std::optional<QString> fileId;
    std::optional<QString> fileName;
    std::optional<std::int64_t> fileSize;
    std::optional<QString> fileSuffix;
    std::optional<QString> fileUrl;
    std::optional<QString> id;
    std::optional<AnnexType> typeCode;
    std::optional<QString> modifyTime;
    std::optional<QString> modifyUserId;
    std::optional<QString> modifyUserName;

    static CommonAnnex fromJson(const json::object &o);
    // A certificate built from a fresh upload: the upload's time goes into modifyTime, createTime
    // stays null.
    static CommonAnnex fromUploadInfo(const FileUploadInfo &info, std::optional<AnnexType> type);
    json::object toJson() const;
    FileUploadInfo toFileUploadInfo() const;

    bool operator==(const CommonAnnex &) const = default;
};
