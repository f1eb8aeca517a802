#include "net/service/file_service.h"

#include "net/api/api.h"
#include "net/api/http_environment.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"
#include "util/helper/sp_helper.h"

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
    auto pending1 = fileClient().postMultipart(QStringLiteral("/file-service/file/upload"), std::move(form),
                                            std::move(onSendProgress));
    HttpResponse reply =
        co_await std::move(pending1);
    co_return serviceframe::record<FileUploadInfo>(reply);
}

QCoro::Task<QList<FileUploadInfo>> FileService::multiUpload(QStringList localPaths) const {
    MultipartForm form;
    for (const QString &path : localPaths)
        form.addFile(QStringLiteral("files"), path);
    auto pending2 = fileClient().postMultipart(QStringLiteral("/file-service/file/multiUpload"), std::move(form));
    HttpResponse reply =
        co_await std::move(pending2);
    co_return serviceframe::lenientList<FileUploadInfo>(std::move(reply));
}

QCoro::Task<DocOcrInfo> FileService::ocrFile(QString localPath) const {
    MultipartForm form;
    form.addFile(QStringLiteral("file"), localPath);
    auto pending3 = fileClient().postMultipart(QStringLiteral("/msg-service/ocr/pdfIdentify"), std::move(form));
    HttpResponse reply = co_await std::move(pending3);
    co_return serviceframe::record<DocOcrInfo>(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::previewFile(std::optional<QString> fileId) const {
    const QString path = QStringLiteral("/file-service/file/preview/") + servicepath::segment(fileId, "file id");
    auto pending4 = fileClient().get(path, {}, bytesOptions());
    HttpResponse reply = co_await std::move(pending4);
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::word2PdfPreview(std::optional<QString> fileId) const {
    const QString path =
        QStringLiteral("/file-service/fileConverter/word2PdfPreview/") + servicepath::segment(fileId, "file id");
    auto pending5 = fileClient().get(path, {}, bytesOptions());
    HttpResponse reply = co_await std::move(pending5);
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<std::optional<QByteArray>> FileService::previewCaseDoc(std::optional<QString> caseId,
                                                                   std::optional<QString> fileId) const {
    json::object body;
    body["fileId"] = jsonutil::toJson(fileId);
    body["caseId"] = jsonutil::toJson(caseId);
    auto pending6 = fileClient().post(QStringLiteral("/file-service/word/preview"), json::value(std::move(body)), {},
                                   bytesOptions());
    HttpResponse reply =
        co_await std::move(pending6);
    co_return servicepath::checkedBytes(reply);
}

QCoro::Task<HttpResponse> FileService::downloadFile(std::optional<QString> fileId, QString targetPath) const {
    const QString url =
        baseUrl() + QStringLiteral("/file-service/file/downLoad/") + servicepath::segment(fileId, "file id");
    auto pending7 = fileClient().download(url, std::move(targetPath));
    co_return co_await std::move(pending7);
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
        auto pending8 = apiClient().get(path);
        co_await std::move(pending8);
    } catch (...) {
        // The attachment is already gone from the form; a file left on the server is not the user's concern.
        qDebug().noquote() << errorText(std::current_exception());
    }
}

FileService &fileService() {
    static FileService *instance = new FileService;
    return *instance;
}
