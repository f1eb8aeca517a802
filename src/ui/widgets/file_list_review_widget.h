#pragma once
// The read-only thumbnails of a record's attachments; a tap opens the viewer at that file.
#include "model/entity/file_upload_info.h"

#include <QList>
#include <QWidget>

class FileListReviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit FileListReviewWidget(const QList<FileUploadInfo> &files, QWidget *parent = nullptr);
    // The thumbnails in order (for tests and keyboard order).
    QList<QWidget *> thumbnails() const { return _thumbs; }

private:
    QList<QWidget *> _thumbs;
};
