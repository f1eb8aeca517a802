/*
 * Draws the article's illustrations with QPainter and hands them out encoded by id. articlePicture
 * picks the drawing function for an id and passes the resulting QImage to encoded for JPEG or PNG,
 * or to gifOf, which writes the GIF bytes itself. Nothing is cached, so each call draws and
 * encodes again. The grain and the dots come from random generators with fixed seeds, so repeated
 * calls place them alike.
 */
#include "demo_pictures.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <array>

namespace demopictures {
namespace {

const QString kPhoto = QStringLiteral("demo-article-photo");
const QString kChart = QStringLiteral("demo-article-chart");
const QString kMap = QStringLiteral("demo-article-map");
const QString kLong = QStringLiteral("demo-article-long");

// Sizes are in pixels, not points, so the text fits the fixed rectangles below whatever the
// screen's resolution is.
QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// QBuffer writes straight into bytes, so the array is filled when save returns. A quality of -1
// asks Qt for the format's default.
QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A meeting hall at dusk: gradients and a little grain, so that it is compressed as a photograph is.
QImage photo() {
    QImage image(960, 540, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 540);
    sky.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
    sky.setColorAt(0.55, QColor(0xF0, 0xA2, 0x5C));
    sky.setColorAt(1, QColor(0x5A, 0x3A, 0x2E));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(QPointF(700, 300), 120);
    sun.setColorAt(0, QColor(255, 240, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(image.rect(), sun);
    // Hills and the hall's outline.
    QPainterPath hills(QPointF(0, 400));
    hills.cubicTo(200, 320, 380, 430, 560, 360);
    hills.cubicTo(720, 300, 860, 380, 960, 350);
    hills.lineTo(960, 540);
    hills.lineTo(0, 540);
    p.fillPath(hills, QColor(0x33, 0x3D, 0x2E));
    p.fillRect(QRect(300, 330, 360, 150), QColor(0x24, 0x24, 0x2A));
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(320 + i * 42, 360, 26, 40), QColor(0xFF, 0xD8, 0x8A));
    // Grain.
    QRandomGenerator grain(7);
    // One offset from -8 to 8 is drawn per pixel and added to red, green and blue alike, so the
    // grain changes brightness rather than hue. Without qBound, 250 + 8 = 258 would wrap to 2 in
    // qRgb and leave a dark channel.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = int(grain.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
        }
    }
    p.setPen(Qt::white);
    p.setFont(font(30, true));
    p.drawText(QRect(0, 470, 960, 50), Qt::AlignCenter, QStringLiteral("协作网络启动会 · 杭州"));
    return image;
}

// New organisations per month, as bars.
QImage chart() {
    QImage image(720, 420, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 235));
    p.setPen(QPen(QColor(0xDD, 0xE3, 0xEE), 2));
    p.drawRoundedRect(QRectF(1, 1, 718, 418), 18, 18);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(font(24, true));
    p.drawText(QRect(0, 18, 720, 40), Qt::AlignCenter, QStringLiteral("近六个月新增合作机构（家）"));
    const std::array<int, 6> counts{12, 18, 15, 26, 31, 42};
    const QStringList months{QStringLiteral("7月"), QStringLiteral("8月"), QStringLiteral("9月"),
                             QStringLiteral("10月"), QStringLiteral("11月"), QStringLiteral("12月")};
    const int base = 360, top = 90, left = 70, step = 100;
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
    p.drawLine(left - 10, base, 680, base);
    p.setFont(font(18));
    for (int i = 0; i < int(counts.size()); ++i) {
        // Bars scale to 45, a little above the largest count, so they stay below top: 270 * 42 /
        // 45 = 252 puts that bar's top at y 108 and its number at y 80, clear of the title, which
        // ends at 58.
        const int h = (base - top) * counts[size_t(i)] / 45;
        const QRect bar(left + i * step, base - h, 56, h);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, QColor(0x3D, 0x8B, 0xFD));
        fill.setColorAt(1, QColor(0x1F, 0x5F, 0xD6));
        p.fillRect(bar, fill);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRect(bar.left() - 20, bar.top() - 28, 96, 24), Qt::AlignCenter, QString::number(counts[size_t(i)]));
        p.drawText(QRect(bar.left() - 20, base + 8, 96, 26), Qt::AlignCenter, months[i]);
    }
    return image;
}

// Provinces as dots on a plain ground: few colours, as a GIF holds them.
QImage map() {
    QImage image(600, 360, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xF4, 0xFB));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    // The ranges below keep the dots off both captions: centres lie between y 70 and 299, so with
    // a radius of 9 they reach from 61 to 308, between the title ending at 54 and the legend
    // starting at 320.
    QRandomGenerator place(28);
    for (int i = 0; i < 34; ++i) {
        const QPoint at(60 + int(place.bounded(480)), 70 + int(place.bounded(230)));
        // The first 28 dots are green and the other 6 grey; the 28 has to agree with the number
        // written in the title.
        p.setBrush(i < 28 ? QColor(0x1F, 0x8A, 0x4C) : QColor(0xBB, 0xBB, 0xBB));
        p.drawEllipse(at, 9, 9);
    }
    p.setPen(QColor(0x22, 0x22, 0x22));
    p.setFont(font(26, true));
    p.drawText(QRect(0, 14, 600, 40), Qt::AlignCenter, QStringLiteral("已覆盖 28 个省份"));
    p.setFont(font(16));
    p.drawText(QRect(0, 320, 600, 30), Qt::AlignCenter, QStringLiteral("绿色：已有合作机构　灰色：筹建中"));
    return image;
}

// The collaboration road as one tall picture, a step to a card.
QImage longPicture() {
    const QStringList steps{
        QStringLiteral("申领资产包"), QStringLiteral("签署委托合同"), QStringLiteral("案件分配到律师"),
        QStringLiteral("立案与送达"),  QStringLiteral("开庭与判决"),   QStringLiteral("执行与回款"),
        QStringLiteral("上传凭证审核"), QStringLiteral("结算佣金")};
    const int width = 750, card = 640, head = 360;
    // The height follows the list of steps: 360 + 8 * 640 + 200 = 5680 pixels, so one more step
    // adds one card.
    QImage image(width, head + int(steps.size()) * card + 200, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF7, 0xFA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width, head);
    band.setColorAt(0, QColor(0x1F, 0x5F, 0xD6));
    band.setColorAt(1, QColor(0x3D, 0xB8, 0xFD));
    p.fillRect(QRect(0, 0, width, head), band);
    p.setPen(Qt::white);
    p.setFont(font(44, true));
    p.drawText(QRect(0, 110, width, 70), Qt::AlignCenter, QStringLiteral("一图读懂"));
    p.setFont(font(32));
    p.drawText(QRect(0, 190, width, 60), Qt::AlignCenter, QStringLiteral("新版案件协作流程"));
    for (int i = 0; i < steps.size(); ++i) {
        const QRect box(40, head + i * card + 40, width - 80, card - 80);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 24, 24);
        p.setBrush(QColor(0x1F, 0x5F, 0xD6));
        p.drawEllipse(QPoint(width / 2, box.top() + 120), 70, 70);
        p.setPen(Qt::white);
        p.setFont(font(64, true));
        p.drawText(QRect(width / 2 - 70, box.top() + 50, 140, 140), Qt::AlignCenter, QString::number(i + 1));
        p.setPen(QColor(0x22, 0x22, 0x22));
        p.setFont(font(40, true));
        p.drawText(QRect(box.left(), box.top() + 230, box.width(), 60), Qt::AlignCenter, steps[i]);
        p.setPen(QColor(0x88, 0x88, 0x88));
        p.setFont(font(26));
        p.drawText(QRect(box.left() + 40, box.top() + 320, box.width() - 80, 160), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("在客户端的案件页完成这一步，平台审核后进入下一步。"));
        // The connector leads to the next card, so the last step has none. From the first box,
        // which ends at y 959, it runs from 963 to 1035, and the second box starts at 1040.
        if (i + 1 < steps.size()) {
            p.setPen(QPen(QColor(0x3D, 0x8B, 0xFD), 8));
            p.drawLine(width / 2, box.bottom() + 4, width / 2, box.bottom() + 76);
        }
    }
    return image;
}

// GIF stores its 16-bit numbers low byte first: 600 is 0x0258 and goes out as 58 02.
void appendLittleEndian16(QByteArray &out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

QStringList articleIds() { return {kPhoto, kChart, kMap, kLong}; }

Picture articlePicture(const QString &id) {
    if (id == kPhoto)
        return {"image/jpeg", encoded(photo(), "JPEG", 85)};
    if (id == kChart)
        return {"image/png", encoded(chart(), "PNG")};
    // Qt reads GIF but has no writer for it, so this picture goes through gifOf instead of
    // encoded.
    if (id == kMap)
        return {"image/gif", gifOf(map())};
    if (id == kLong)
        return {"image/jpeg", encoded(longPicture(), "JPEG", 80)};
    return {};
}

QByteArray gifOf(const QImage &image) {
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> colours = indexed.colorTable();
    // The header promises 256 table entries, while the converted image may use fewer; without the
    // black padding a decoder would take the bytes that follow for colours.
    colours.resize(256, qRgb(0, 0, 0));
    QByteArray out("GIF89a");
    appendLittleEndian16(out, indexed.width());
    appendLittleEndian16(out, indexed.height());
    out.append(char(0xF7)); // a global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (const QRgb c : colours) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, indexed.width());
    appendLittleEndian16(out, indexed.height());
    out.append('\0');
    // The pixels as literal 9-bit codes, with a clear code before the table would widen the codes:
    // larger than compressed data, but every decoder reads it.
    constexpr int kMinCodeSize = 8, kClear = 256, kEnd = 257, kRun = 250;
    out.append(char(kMinCodeSize));
    QByteArray data;
    // Codes are packed from the low bit up, and held counts the bits still waiting in bits. At
    // most 7 remain after a put, so the next 9-bit code makes 16 at most. The first code, 256,
    // sends out a zero byte and leaves a single 1 bit held.
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        held += 9;
        while (held >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    int run = 0;
    put(kClear);
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            // A decoder adds one table entry for each code after the first that follows a clear,
            // starting at 258. After 250 pixels that is 249 entries, up to 506, still short of
            // 512, where codes would become 10 bits wide.
            if (run == kRun) {
                put(kClear);
                run = 0;
            }
            put(line[x]);
            ++run;
        }
    }
    put(kEnd);
    if (held > 0)
        data.append(char(bits & 0xFF));
    // GIF data travels in blocks led by a one-byte length, hence the limit of 255. The zero byte
    // after the loop is the empty block that ends the data.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

} // namespace demopictures
