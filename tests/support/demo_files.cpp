// The demo's file store: what the user uploads is kept for the run under a new file id and served at
// that id's preview and download addresses, so a new avatar or attachment shows what was picked. The
// pictures of the illustrated article are served from the same store, drawn when first asked for.
#include "demo_platform.h"
#include "demo_pictures.h"

#include "platform_server.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const QString kPreview = QStringLiteral("/file-service/file/preview/");
const QString kDownload = QStringLiteral("/file-service/file/downLoad/");
const QString kUploadPrefix = QStringLiteral("demo-upload-");
// A long demo session keeps this much at most; the oldest uploads make room for new ones.
constexpr qint64 kMaxKept = 256LL * 1024 * 1024;

} // namespace

void DemoPlatform::serveFiles() {
    _files.clear();
    _uploadOrder.clear();
    _uploadedBytes = 0;
    _nextUpload = 1;
    _server->setHandler("POST", QStringLiteral("/file-service/file/upload"),
                        [this](const RecordedRequest &r) { return uploaded(r, "file", false); });
    _server->setHandler("POST", QStringLiteral("/file-service/file/multiUpload"),
                        [this](const RecordedRequest &r) { return uploaded(r, "files", true); });
    const auto serve = [this](const RecordedRequest &r) { return storedFile(r); };
    for (const QString &where : {kPreview, kDownload})
        _server->setHandler("GET", where + kUploadPrefix + QLatin1Char('*'), serve);
    for (const QString &id : demopictures::articleIds())
        _server->setHandler("GET", kPreview + id, serve);
}

PlatformReply DemoPlatform::uploaded(const RecordedRequest &request, const QByteArray &field, bool several) {
    json::array records;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const RecordedRequest::Part &part : request.multipartParts()) {
        if (part.name != field || !part.fileName)
            continue;
        const QString name = QString::fromUtf8(*part.fileName);
        const QString id = kUploadPrefix + QString::number(_nextUpload++);
        const QByteArray type = QMimeDatabase().mimeTypeForFileNameAndData(name, part.data).name().toLatin1();
        while (!_uploadOrder.isEmpty() && _uploadedBytes + part.data.size() > kMaxKept)
            _uploadedBytes -= _files.take(_uploadOrder.takeFirst()).bytes.size();
        _files.insert(id, {type, part.data});
        _uploadOrder.append(id);
        _uploadedBytes += part.data.size();
        json::object record;
        record["fileId"] = jsonutil::fromQString(id);
        record["fileName"] = jsonutil::fromQString(name);
        record["fileSuffix"] = jsonutil::fromQString(QFileInfo(name).suffix().toLower());
        record["fileSize"] = part.data.size();
        record["fileUrl"] = jsonutil::fromQString(baseUrl() + kPreview + id);
        record["createTime"] = jsonutil::fromQString(now);
        records.push_back(std::move(record));
        if (!several)
            break;
    }
    if (records.empty())
        return PlatformReply::envelope(nullptr, 500, QStringLiteral("未收到上传的文件"));
    return PlatformReply::envelope(several ? json::value(std::move(records)) : records.front());
}

PlatformReply DemoPlatform::storedFile(const RecordedRequest &request) {
    const QString id = request.path.section(QLatin1Char('/'), -1);
    auto found = _files.constFind(id);
    if (found == _files.cend() && demopictures::articleIds().contains(id)) {
        demopictures::Picture drawn = demopictures::articlePicture(id);
        found = _files.insert(id, {drawn.contentType, drawn.bytes});
    }
    if (found == _files.cend())
        return PlatformReply::raw(404, "text/plain; charset=utf-8", QByteArrayLiteral("no such file"));
    return PlatformReply::raw(200, found->contentType, found->bytes);
}
