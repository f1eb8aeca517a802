// One input is one picture's bytes, decoded for one of the targets the client uses, within the quick
// lane's budget or the full one (chosen by the input's length, so that each picture meets each of them
// across a run). Any crash, any sanitizer report, an
// allocation above -malloc_limit_mb, a run above -timeout or a result that breaks the decoder's
// promises is a finding.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>

#include "util/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace picturedecode;
    static const PictureTarget targets[] = {
        {QSize(248, 140), Qt::KeepAspectRatioByExpanding}, // a news thumbnail
        {QSize(1200, 800), Qt::KeepAspectRatio},           // a preview
        {QSize(44, 44), Qt::IgnoreAspectRatio},            // an attachment's thumbnail, filled
        {QSize(), Qt::KeepAspectRatio},                    // the picture's own size
    };
    // The full budget and the quick lane's share: counted work, the same in every build.
    static const Budget budgets[] = {Budget::full(), Budget::quick()};
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Budget &budget = budgets[size / 4 % 2];
    const Result result = decodeWithin(bytes, targets[size % 4], budget);
    const QImage &image = result.image;
    if ((result.status == Status::decoded) == image.isNull())
        __builtin_trap(); // an image exactly when decoded
    if ((result.status == Status::decoded) != (result.why == Refusal::none))
        __builtin_trap(); // a reason exactly when not
    const bool smaller = budget.work < Budget::full().work || budget.memoryBytes < Budget::full().memoryBytes;
    if ((result.why == Refusal::cost || result.why == Refusal::clock) &&
        (result.status == Status::overBudget) != smaller)
        __builtin_trap(); // past a smaller budget than the full one handed on, past the full one refused
    if (!image.isNull() && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        __builtin_trap(); // the decoders hand back these two formats only
    if (qint64(image.width()) * image.height() > kMaxPixels)
        __builtin_trap();
    if (result.peakBytes > budget.memoryBytes || result.charged > budget.work + 1)
        __builtin_trap(); // nothing past the budget: the input is held, pages are charged before they are touched
    return 0;
}
