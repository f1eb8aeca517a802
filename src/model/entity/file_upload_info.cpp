/*
 * Converts stored files, document recognition results and organisation certificates between JSON
 * and records, and guards the text form in which several files are listed. FileUploadInfo is the
 * plain file; CommonAnnex wraps the same data with a certificate type and can be built from it or
 * turned back into it. Certificate types pass through one code table in both directions. The
 * filelist helpers keep separators out of entries: names are rewritten, ids are only tested.
 */
#include "model/entity/file_upload_info.h"

#include "model/entity/field_reader.h"

#include <algorithm>
#include <array>

using namespace fieldread;

FileUploadInfo FileUploadInfo::fromJson(const json::object &o) {
    FileUploadInfo f;
    // "id" is consulted only when "fileId" is absent or null.
    f.id = optText(o, "fileId");
    // An empty "fileId" is still a value, so it is kept and "id" is not tried.
    if (!f.id)
        f.id = optText(o, "id");
    f.fileName = optText(o, "fileName");
    f.fileSuffix = optText(o, "fileSuffix");
    f.fileUrl = optText(o, "fileUrl");
    // An absent size becomes 0 here, whereas toJson writes an unset size as null. A file built
    // without a size therefore reads back with 0 and no longer compares equal.
    f.fileSize = lenientInt(o, "fileSize");
    f.createTime = optText(o, "createTime");
    return f;
}

json::object FileUploadInfo::toJson() const {
    json::object o;
    o["id"] = text(id);
    o["fileName"] = text(fileName);
    o["fileSuffix"] = text(fileSuffix);
    o["fileSize"] = fileSize ? json::value(*fileSize) : json::value(nullptr);
    o["fileUrl"] = text(fileUrl);
    o["createTime"] = text(createTime);
    return o;
}

DocOcrInfo DocOcrInfo::fromJson(const json::object &o) {
    DocOcrInfo d;
    d.caseNo = optText(o, "caseNo");
    d.amount = lenientDoubleOrNull(o, "amount");
    d.arriveTime = optText(o, "arriveTime");
    return d;
}

namespace {
struct AnnexTypeEntry {
    AnnexType value;
    const char *code;
};
// Both lookups below scan this table, so a new AnnexType needs a row here; without one its code
// would be written as null.
constexpr std::array<AnnexTypeEntry, 3> kAnnexTypes{{
    {AnnexType::businessLicense, "1111"},
    {AnnexType::corporateIdCardFront, "1211"},
    {AnnexType::corporateIdCardBack, "1221"},
}};

// The size is read only when present: a text must hold a whole number (else null), a number is
// truncated, any other kind fails.
std::optional<std::int64_t> annexFileSize(const json::object &o) {
    // Unlike FileUploadInfo::fromJson, this keeps an absent size null, so it stays distinct from a
    // real size of 0.
    const json::value &v = jsonutil::member(o, "fileSize");
    if (v.is_null())
        return std::nullopt;
    if (const auto *s = v.if_string())
        return JsonTransformUtil::textToInt(jsonutil::toQString(*s));
    return lenientInt(o, "fileSize");
}
} // namespace

std::optional<QString> getAnnexTypeCode(std::optional<AnnexType> type) {
    if (type)
        for (const auto &e : kAnnexTypes)
            if (e.value == *type)
                return QString::fromLatin1(e.code);
    return std::nullopt;
}

// The comparison is exact. An unlisted code gives no type, and a CommonAnnex read with one is
// written back with a null "typeCode".
std::optional<AnnexType> getAnnexType(const std::optional<QString> &code) {
    if (code)
        for (const auto &e : kAnnexTypes)
            if (*code == QLatin1String(e.code))
                return e.value;
    return std::nullopt;
}

// "fileId" and "id" stay separate here: the first names the stored file, and neither stands in for
// the other as in FileUploadInfo.
CommonAnnex CommonAnnex::fromJson(const json::object &o) {
    CommonAnnex a;
    a.caseId = optText(o, "caseId");
    a.createTime = optText(o, "createTime");
    a.fileId = optText(o, "fileId");
    a.fileName = optText(o, "fileName");
    a.fileSize = annexFileSize(o);
    a.fileSuffix = optText(o, "fileSuffix");
    a.fileUrl = optText(o, "fileUrl");
    a.id = optText(o, "id");
    a.typeCode = getAnnexType(optText(o, "typeCode"));
    a.modifyTime = optText(o, "modifyTime");
    a.modifyUserId = optText(o, "modifyUserId");
    a.modifyUserName = optText(o, "modifyUserName");
    return a;
}

CommonAnnex CommonAnnex::fromUploadInfo(const FileUploadInfo &info, std::optional<AnnexType> type) {
    CommonAnnex a;
    // The upload's id is the stored file's id, so it goes into fileId; the annex's own id and
    // caseId stay null.
    a.fileId = info.id;
    a.fileName = info.fileName;
    a.fileSize = info.fileSize;
    a.fileSuffix = info.fileSuffix;
    a.fileUrl = info.fileUrl;
    a.modifyTime = info.createTime;
    a.typeCode = type;
    return a;
}

json::object CommonAnnex::toJson() const {
    json::object o;
    o["caseId"] = text(caseId);
    o["createTime"] = text(createTime);
    o["fileId"] = text(fileId);
    o["fileName"] = text(fileName);
    o["fileSize"] = fileSize ? json::value(*fileSize) : json::value(nullptr);
    o["fileSuffix"] = text(fileSuffix);
    o["fileUrl"] = text(fileUrl);
    o["id"] = text(id);
    o["modifyTime"] = text(modifyTime);
    o["modifyUserId"] = text(modifyUserId);
    o["modifyUserName"] = text(modifyUserName);
    o["typeCode"] = text(getAnnexTypeCode(typeCode));
    return o;
}

// Takes the id from fileId, mirroring fromUploadInfo. The annex's own id, its case, its type and
// the modifier's data have no place in FileUploadInfo and are dropped.
FileUploadInfo CommonAnnex::toFileUploadInfo() const {
    FileUploadInfo f;
    f.id = fileId;
    f.fileName = fileName;
    f.fileSuffix = fileSuffix;
    f.fileUrl = fileUrl;
    f.fileSize = fileSize;
    f.createTime = createTime;
    return f;
}

namespace filelist {

// Works on its own copy, so the caller's name is unchanged. Each separator is swapped for one
// character: "a,b;c" becomes "a，b；c".
QString entryName(QString name) {
    name.replace(QLatin1Char(','), QChar(0xFF0C)); // "，"
    name.replace(QLatin1Char(';'), QChar(0xFF1B)); // "；"
    return name;
}

// A null or empty id passes. An id such as "a^*^b" is refused because it would read back as id "a"
// with name "b".
bool isListableId(const std::optional<QString> &id) {
    return !id || (!id->contains(QLatin1Char(',')) && !id->contains(QLatin1Char(';')) &&
                   !id->contains(QLatin1String("^*^")));
}

// One unlistable id rejects the whole list; an empty list passes.
bool areListable(const QList<FileUploadInfo> &files) {
    return std::all_of(files.cbegin(), files.cend(), [](const FileUploadInfo &f) { return isListableId(f.id); });
}

// Tells the user in Chinese that the file information is wrong and asks for a new upload.
QString unlistableIdText() { return QStringLiteral("文件信息有误，请重新上传"); }

} // namespace filelist
