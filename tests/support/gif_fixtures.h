#pragma once
// GIFs made in the test, record by record: a screen and its colours, frames of any indices, LZW
// written as an encoder writes it or as the encoders that avoid compressing write it. Shared by the
// decoder's tests and its benchmark.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QColor>
#include <QSize>
#include <algorithm>

namespace giffixtures {

inline QByteArray le16(int v) {
    const char bytes[] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
    return QByteArray(bytes, 2);
}

// Bits for a palette of `colours`: the table holds 2^bits entries.
inline int bitsFor(qsizetype colours) {
    int bits = 1;
    while ((qsizetype(1) << bits) < colours)
        ++bits;
    return bits;
}

inline QByteArray colourTable(const QList<QRgb> &colours) {
    QByteArray out;
    for (qsizetype i = 0; i < (qsizetype(1) << bitsFor(colours.size())); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    return out;
}

// Data in sub-blocks of up to 255 bytes, and the empty block that ends them.
inline QByteArray subBlocks(const QByteArray &data) {
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    return out + '\0';
}

// Codes packed from the low bit up, each as wide as the decoder will read it: the width grows when
// the decoder's table reaches the next power of two (it adds an entry at each code but the first
// after a clear), up to 12 bits, and starts over at a clear code.
class CodeWriter {
public:
    explicit CodeWriter(int codeSize) : _codeSize(codeSize), _clear(1 << codeSize), _width(codeSize + 1) { put(_clear); }
    int clear() const { return _clear; }
    void put(int code) {
        _bits |= quint32(code) << _count;
        for (_count += _width; _count >= 8; _count -= 8, _bits >>= 8)
            _out += char(_bits & 0xFF);
        if (code == _clear) {
            _width = _codeSize + 1;
            _decoderNext = _clear + 2;
            _first = true;
            return;
        }
        if (!_first && _decoderNext < 4096)
            ++_decoderNext;
        _first = false;
        if (_decoderNext >= 1 << _width && _width < 12)
            ++_width;
    }
    QByteArray finish() {
        put(_clear + 1); // the end
        if (_count > 0)
            _out += char(_bits & 0xFF);
        return _out;
    }

private:
    int _codeSize, _clear, _width = 0, _decoderNext = 0;
    bool _first = true;
    quint32 _bits = 0;
    int _count = 0;
    QByteArray _out;
};

// LZW as an encoder writes it: the longest string already in the table, then that string and the
// next index as a new entry; a clear code when the table is full.
inline QByteArray lzw(const QList<uchar> &indices, int codeSize) {
    CodeWriter out(codeSize);
    QHash<quint32, int> table; // (string's code << 8 | next index) -> code
    int next = out.clear() + 2, prefix = -1;
    for (const uchar index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const quint32 key = quint32(prefix) << 8 | index;
        if (const auto it = table.constFind(key); it != table.cend()) {
            prefix = *it;
            continue;
        }
        out.put(prefix);
        if (next < 4096) {
            table.insert(key, next++);
        } else {
            out.put(out.clear());
            table.clear();
            next = out.clear() + 2;
        }
        prefix = index;
    }
    if (prefix >= 0)
        out.put(prefix);
    return out.finish();
}

// LZW as the encoders that avoid compressing write it: every index its own code, and a clear code
// before the table would widen the codes (every second code with four colours).
inline QByteArray uncompressed(const QList<uchar> &indices, int codeSize) {
    CodeWriter out(codeSize);
    int run = 0;
    for (const uchar index : indices) {
        if (run == out.clear() - 2) {
            out.put(out.clear());
            run = 0;
        }
        out.put(index);
        ++run;
    }
    return out.finish();
}

struct Frame {
    Frame(QRect rect, QList<uchar> indices = {}) : rect(rect), indices(std::move(indices)) {}
    QRect rect;
    QList<uchar> indices; // row by row, top to bottom
    int transparent = -1;
    bool interlaced = false;
    bool compressed = true;
    QList<QRgb> local; // its own colours; empty: the screen's
};

// Rows in the order an interlaced frame sends them.
inline QList<uchar> interlacedOrder(const Frame &frame) {
    QList<uchar> out;
    const int w = frame.rect.width(), h = frame.rect.height();
    for (const auto &[first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < h; y += step)
            out += frame.indices.mid(qsizetype(y) * w, w);
    return out;
}

inline QByteArray frameRecords(const Frame &frame, const QList<QRgb> &global) {
    QByteArray out;
    if (frame.transparent >= 0)
        out += QByteArray("\x21\xF9\x04\x01\0\0", 6) + char(frame.transparent) + '\0';
    const QList<QRgb> &colours = frame.local.isEmpty() ? global : frame.local;
    const int bits = bitsFor(colours.size());
    out += '\x2C' + le16(frame.rect.x()) + le16(frame.rect.y()) + le16(frame.rect.width()) +
           le16(frame.rect.height()) +
           char((frame.local.isEmpty() ? 0 : 0x80 | (bits - 1)) | (frame.interlaced ? 0x40 : 0));
    if (!frame.local.isEmpty())
        out += colourTable(frame.local);
    const int codeSize = std::max(2, bits);
    const QList<uchar> &sent = frame.interlaced ? interlacedOrder(frame) : frame.indices;
    return out + char(codeSize) + subBlocks(frame.compressed ? lzw(sent, codeSize) : uncompressed(sent, codeSize));
}

inline QByteArray screenRecords(QSize screen, const QList<QRgb> &global) {
    const QByteArray head = "GIF89a" + le16(screen.width()) + le16(screen.height());
    if (global.isEmpty())
        return head + QByteArray(3, '\0');
    return head + char(0xF0 | (bitsFor(global.size()) - 1)) + '\0' + '\0' + colourTable(global);
}

inline QByteArray gif(QSize screen, const QList<QRgb> &global, const QList<Frame> &frames) {
    QByteArray out = screenRecords(screen, global);
    for (const Frame &frame : frames)
        out += frameRecords(frame, global);
    return out + '\x3B';
}

// A frame of one index.
inline Frame plain(QRect rect, uchar index) {
    return {rect, QList<uchar>(qsizetype(rect.width()) * rect.height(), index)};
}

// A frame whose index at (x, y) is index(x, y).
template <typename Index>
inline Frame drawn(QRect rect, Index index, bool interlaced = false) {
    Frame frame(rect);
    frame.indices.reserve(qsizetype(rect.width()) * rect.height());
    frame.interlaced = interlaced;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            frame.indices += uchar(index(x, y));
    return frame;
}

// A GIF of one pixel whose frame's data is `bytes` of clear codes of `codeSize` bits and one (the
// narrowest a code may be): each code makes the decoder start its table over, none makes a pixel.
inline QByteArray clearCodes(int codeSize, qint64 bytes) {
    // Eight clear codes of (codeSize + 1) bits fill whole bytes.
    QByteArray period;
    quint64 bits = 0;
    int count = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= quint64(1 << codeSize) << count;
        for (count += codeSize + 1; count >= 8; count -= 8, bits >>= 8)
            period += char(bits & 0xFF);
    }
    const QByteArray data = period.repeated(std::max<qint64>(1, bytes / period.size()));
    QByteArray blocks;
    blocks.reserve(data.size() + data.size() / 255 + 2);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        blocks += char(n);
        blocks.append(data.constData() + at, n);
    }
    blocks += '\0';
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return screenRecords({1, 1}, colours) + '\x2C' + le16(0) + le16(0) + le16(1) + le16(1) + '\0' + char(codeSize) +
           blocks + '\x3B';
}

// The clear codes clearCodes(codeSize, bytes) holds.
inline qint64 clearCodeCount(int codeSize, qint64 bytes) {
    return std::max<qint64>(1, bytes / (codeSize + 1)) * 8;
}

} // namespace giffixtures
