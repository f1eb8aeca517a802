#include "net/api/upload_file_device.h"

#include <algorithm>

UploadFileDevice::UploadFileDevice(const QString &path, QObject *parent) : QIODevice(parent), _file(path) {}

bool UploadFileDevice::openForUpload() {
    if (!_file.open(QIODevice::ReadOnly))
        return false;
    _size = _file.size();
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool UploadFileDevice::seek(qint64 pos) {
    if (pos < 0 || pos > _size || !_file.seek(pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 UploadFileDevice::readData(char *data, qint64 maxSize) {
    const qint64 left = _size - pos();
    if (left <= 0)
        return 0; // the whole fixed length has been read
    const qint64 got = _file.read(data, std::min(maxSize, left));
    if (got <= 0) {
        setErrorString(QStringLiteral("The file ended before its length when it was opened"));
        return -1;
    }
    return got;
}
