#include "net/service/file_service.h"

#include "net/api/api.h"
#include "net/api/http_environment.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"
#include "manager/sp_helper.h"

#include <QDebug>
#include <QUrl>

namespace {
// The address the clients themselves send to, so a full address never points elsewhere.
QString baseUrl() { return HttpEnvironment::current().baseUrl(); }

CallOptions bytesOptions() {
    CallOptions options;
    options.responseType = ResponseType::bytes;
    return options;
}
} // namespace

QCoro::Task<FileUploadInfo> FileService::upload(QString localPath, ProgressCallback onSendProgress) const {
    MultipartForm form;
    form.addFile(QStringLiteral("file"), localPath);
    HttpResponse reply = co_await fileClient().postMultipart(QStringLiteral("/file-service/file/upload"),
                                                             std::move(form), std::move(onSendProgress));
    co_return serviceframe::record<FileUploadInfo>(reply);
}

QCoro::Task<QList<FileUploadInfo>> FileService::multiUpload(QStringList localPaths) const {
    MultipartForm form;
    for (const QString &path : localPaths)
        form.addFile(QStringLiteral("files"), path);
    HttpResponse reply =
        co_await fileClient().postMultipart(QStringLiteral("/file-service/file/multiUpload"), std::move(form));
    co_return serviceframe::lenientList<FileUploadInfo>(std::move(reply));
}

QCoro::Task<DocOcrInfo> FileService::ocrFile(QString localPath) const {
    MultipartForm form;
    form.addFile(QStringLiteral("file"), localPath);
    HttpResponse reply =
        co_await fileClient().postMultipart(QStringLiteral("/msg-service/ocr/pdfIdentify"), std::move(form));
    co_return serviceframe::record<DocOcrInfo>(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::previewFile(std::optional<QString> fileId) const {
    const QString path = QStringLiteral("/file-service/file/preview/") + servicepath::segment(fileId, "file id");
    HttpResponse reply = co_await fileClient().get(path, {}, bytesOptions());
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::word2PdfPreview(std::optional<QString> fileId) const {
    const QString path =
        QStringLiteral("/file-service/fileConverter/word2PdfPreview/") + servicepath::segment(fileId, "file id");
    HttpResponse reply = co_await fileClient().get(path, {}, bytesOptions());
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::previewCaseDoc(std::optional<QString> caseId,
                                                                   std::optional<QString> fileId) const {
    json::object body;
    body["fileId"] = jsonutil::toJson(fileId);
    body["caseId"] = jsonutil::toJson(caseId);
    HttpResponse reply = co_await fileClient().post(QStringLiteral("/file-service/word/preview"),
                                                    json::value(std::move(body)), {}, bytesOptions());
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<HttpResponse> FileService::downloadFile(std::optional<QString> fileId, QString targetPath) const {
    const QString url =
        baseUrl() + QStringLiteral("/file-service/file/downLoad/") + servicepath::segment(fileId, "file id");
    co_return co_await fileClient().download(url, std::move(targetPath));
}

QString FileService::previewFileUrl(const QString &fileId) const {
    return baseUrl() + QStringLiteral("/file-service/file/preview/") +
           QString::fromLatin1(QUrl::toPercentEncoding(fileId));
}

QMap<QString, QString> FileService::previewFileHeader() const {
    return {{QStringLiteral("Authorization"), SpHelper::getUserToken()}};
}

QCoro::Task<void> FileService::deleteFile(std::optional<QString> fileId) const {
    if (!fileId)
        co_return;
    try {
        const QString path = QStringLiteral("/file-service/file/delete/") + servicepath::segment(fileId, "file id");
        co_await apiClient().get(path);
    } catch (...) {
        // The attachment is already gone from the form; a file left on the server is not the user's concern.
        qDebug().noquote() << errorText(std::current_exception());
    }
}

FileService &fileService() {
    static FileService *instance = new FileService;
    return *instance;
}
