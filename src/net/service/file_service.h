#pragma once
// Files between the client and the platform's file store: uploads, text recognition, previews as
// bytes, downloads into a local file, deletion, and what an image view needs to load a preview.
#include "model/entity/file_upload_info.h"
#include "net/api/http_request.h"
#include "net/api/http_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class FileService {
public:
    // One "file" part; progress is (bytes of the whole multipart body written, its total length).
    QCoro::Task<FileUploadInfo> upload(QString localPath, ProgressCallback onSendProgress = {}) const;
    // One "files" part per path, in order; one unreadable path fails the call before any request.
    QCoro::Task<QList<FileUploadInfo>> multiUpload(QStringList localPaths) const;
    QCoro::Task<DocOcrInfo> ocrFile(QString localPath) const;

    // The stored file's bytes; an envelope error from the server fails the call.
    QCoro::Task<std::optional<QByteArray>> previewFile(std::optional<QString> fileId) const;
    // A PDF rendering of a stored Word document.
    QCoro::Task<std::optional<QByteArray>> word2PdfPreview(std::optional<QString> fileId) const;
    // A PDF rendering of the Word document filled in for a case.
    QCoro::Task<std::optional<QByteArray>> previewCaseDoc(std::optional<QString> caseId,
                                                          std::optional<QString> fileId) const;

    // Writes the stored file to targetPath (folders created). A failed transfer leaves no partial
    // file; a file already at the target stays as it was.
    QCoro::Task<HttpResponse> downloadFile(std::optional<QString> fileId, QString targetPath) const;

    // No request: the preview address of a stored file and the header to send with it.
    QString previewFileUrl(const QString &fileId) const;
    QMap<QString, QString> previewFileHeader() const;

    // Never fails: an error is written to the debug console. No id, no request.
    QCoro::Task<void> deleteFile(std::optional<QString> fileId) const;
};

FileService &fileService();
