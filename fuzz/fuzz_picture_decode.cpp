// One input is one picture's bytes, decoded for one of the targets the client uses (chosen by the
// input's length, so that each picture meets each of them across a run). Any crash, any sanitizer
// report, an allocation above -malloc_limit_mb or a run above -timeout is a finding.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

#include "util/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const PictureTarget targets[] = {
        {QSize(248, 140), Qt::KeepAspectRatioByExpanding}, // a news thumbnail
        {QSize(1200, 800), Qt::KeepAspectRatio},           // a preview
        {QSize(44, 44), Qt::IgnoreAspectRatio},            // an attachment's thumbnail, filled
        {QSize(), Qt::KeepAspectRatio},                    // the picture's own size
    };
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = picturedecode::decode(bytes, targets[size % 4]);
    if (!image.isNull() && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        __builtin_trap(); // the decoders hand back these two formats only
    if (qint64(image.width()) * image.height() > picturedecode::kMaxPixels)
        __builtin_trap();
    return 0;
}
