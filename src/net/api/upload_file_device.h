#pragma once
// The body of a file part in a multipart upload. Its length is fixed when it is opened: Qt's
// multipart device asks a part's length again while sending, and a file that shrinks meanwhile
// (cut short, replaced, deleted on a network drive) would make it read outside its buffers. A file
// that ends early instead fails the read, so the transfer breaks off with an error.
#include <QFile>
#include <QIODevice>

class UploadFileDevice : public QIODevice {
public:
    explicit UploadFileDevice(const QString &path, QObject *parent = nullptr);
    // Opens the file for reading and fixes its length; false when it cannot be read.
    bool openForUpload();

    bool isSequential() const override { return false; }
    qint64 size() const override { return _size; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile _file;
    qint64 _size = 0;
};
