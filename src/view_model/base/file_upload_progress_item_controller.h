#pragma once
// One attachment on its way to the platform: uploads a picked file the moment it is made, optionally
// sends it to text recognition at the same time, and keeps progress, outcome and results. The tile
// that shows it listens to updated(); when the tile goes, the transfer goes on unheard.
#include "model/entity/file_upload_info.h"
#include "util/k_file_picker.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class FileUploadProgressItemController : public QObject {
    Q_OBJECT
public:
    // Starts the upload at once.
    explicit FileUploadProgressItemController(KFile file, bool recognise = false, QObject *parent = nullptr);

    const KFile &file() const { return _file; }
    bool recognise() const { return _recognise; }
    double progress() const { return _progress; }        // 0..1 of the multipart body sent
    bool failed() const { return _failed; }               // the last attempt ended in an error
    bool isUploading() const { return _running; }         // an attempt is under way
    bool isFinished() const { return _uploadInfo.has_value(); }
    const std::optional<FileUploadInfo> &uploadInfo() const { return _uploadInfo; }
    const std::optional<DocOcrInfo> &ocrInfo() const { return _ocrInfo; }

    // The failed veil's tap: a new attempt. Ignored while an attempt runs or once finished.
    void retry();

signals:
    // false for progress and failure, true for the successful end.
    void updated(bool done);

private:
    QCoro::Task<void> uploadFile();

    KFile _file;
    bool _recognise;
    double _progress = 0;
    bool _failed = false;
    bool _running = false;
    std::optional<FileUploadInfo> _uploadInfo;
    std::optional<DocOcrInfo> _ocrInfo;
};
