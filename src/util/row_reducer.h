#pragma once
// A picture reduced to the size it is shown at while its rows arrive from the decoder, so that the
// picture is never held whole at its own size: each pixel of the part kept (the clip) is added to
// the cell of the reduced image that covers it, and each cell becomes the average of its pixels (a
// box filter), in premultiplied alpha.
//
// Rows come top to bottom, in one pass or in several (an interlaced picture sends a sparse grid of
// the whole picture first, then the pixels between), each pass's rows in order. A row gives every
// `step`-th pixel from column `x0`. Pixels are 8-bit B, G, R, A in memory.
//
// Memory: the reduced image, plus the running sums of one row of cells while a single pass
// arrives (none at the clip's own size, where each pixel goes straight to its place). An
// interlaced picture may add to any cell in each pass: where the sums of every cell fit in
// kExactSumBytes they are kept for the whole picture (each cell exact); a larger reduced image
// takes each pass's share of a cell into the image as the pass leaves the cell's rows, so that it
// costs no more than the image itself, its rounding then off by a level or two at most.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

#include "util/picture_codec.h"

namespace picturedecode::codec {

class RowReducer {
public:
    static constexpr qint64 kExactSumBytes = 4LL * 1024 * 1024;

    // `clip`: the part of the picture kept, in its own pixels; `scaled`: the size it is reduced to
    // (never larger than the clip); `alpha`: whether the rows' alpha may be below 255 (otherwise it
    // is not read and the image is opaque); `passes`: whether rows come in more than one pass;
    // `covered`: whether the rows give every pixel of the picture (else the rest is clear).
    // The image and the sums are held on `meter`. False when the image cannot be allocated, or
    // would pass the meter's budget.
    bool start(const QRect &clip, QSize scaled, bool alpha, bool passes, Meter &meter, bool covered = true) {
        if (clip.isEmpty() || scaled.isEmpty())
            return false;
        _clip = clip;
        _scaled = scaled.boundedTo(clip.size());
        _alpha = alpha;
        const int sw = _scaled.width(), sh = _scaled.height();
        _colStart.resize(size_t(sw) + 1);
        for (int i = 0; i <= sw; ++i)
            _colStart[size_t(i)] = clip.x() + int(qint64(i) * clip.width() / sw);
        _rowStart.resize(size_t(sh) + 1);
        for (int j = 0; j <= sh; ++j)
            _rowStart[size_t(j)] = clip.y() + int(qint64(j) * clip.height() / sh);
        // At the clip's own size each pixel is its own cell, written as it comes.
        _identity = _scaled == clip.size();
        _opaque = covered;
        _exact = !_identity && passes && qint64(sw) * sh * 4 * qint64(sizeof(quint64)) <= kExactSumBytes;
        const size_t sums = _identity ? 0 : size_t(sw) * 4 * (_exact ? size_t(sh) : 1);
        if (!meter.hold(qint64(sums * sizeof(quint64))))
            return false;
        _sums.assign(sums, 0);
        _band = -1;
        _image = codec::newImage(_scaled, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, meter);
        if (_image.isNull())
            return false;
        if (!_identity || !covered) // sums are added to it; else every pixel is written once
            _image.fill(alpha ? 0u : 0xFF000000u);
        return true;
    }

    // The rows of the picture the image takes pixels from: [firstRow(), endRow()).
    int firstRow() const { return _clip.y(); }
    int endRow() const { return _clip.y() + _clip.height(); }
    bool wantsRow(int y) const { return y >= firstRow() && y < endRow(); }
    // The cells a row's pixels are summed into and taken into the image from: a row of the reduced
    // image (none at the clip's own size, where each pixel goes straight to its place).
    qint64 cellsPerRow() const { return _identity ? 0 : _scaled.width(); }

    void addRow(int y, const uchar *bgra, int x0, int step, int count) {
        if (!wantsRow(y) || count <= 0)
            return;
        if (_identity) {
            copyRow(y, bgra, x0, step, count);
            return;
        }
        const int j = int(std::upper_bound(_rowStart.begin(), _rowStart.end(), y) - _rowStart.begin()) - 1;
        quint64 *sums = _sums.data();
        if (_exact) {
            sums += size_t(j) * size_t(_scaled.width()) * 4;
        } else if (j != _band) {
            flushBand();
            _band = j;
        }
        const int left = _clip.x(), end = _clip.x() + _clip.width();
        int k = x0 >= left ? 0 : (left - x0 + step - 1) / step;
        int x = x0 + k * step;
        if (x >= end)
            return;
        const int *colStart = _colStart.data();
        int i = int(std::upper_bound(colStart, colStart + _colStart.size(), x) - colStart) - 1;
        int next = colStart[i + 1];
        for (; k < count && x < end; ++k, x += step) {
            while (x >= next)
                next = colStart[++i + 1];
            const uchar *p = bgra + 4 * size_t(k);
            quint64 *cell = sums + 4 * size_t(i);
            if (!_alpha) {
                cell[0] += p[0];
                cell[1] += p[1];
                cell[2] += p[2];
                continue;
            }
            // One formula for every alpha, clear and opaque included (it gives 0 and the colour itself):
            // branches on it cost a mispredicted one a pixel where clear and opaque pixels come at random.
            const uint a = p[3];
            cell[0] += premultiplied(p[0], a);
            cell[1] += premultiplied(p[1], a);
            cell[2] += premultiplied(p[2], a);
            cell[3] += a;
        }
    }

    // The reduced image: Format_RGB32, or Format_ARGB32_Premultiplied where a pixel of it is not
    // opaque.
    QImage finish() {
        if (_image.isNull())
            return {};
        if (_identity) {
            // Nothing is pending, and every pixel was premultiplied exactly.
            if (_alpha && _opaque)
                _image.reinterpretAsFormat(QImage::Format_RGB32);
            return std::move(_image);
        }
        if (_exact) {
            for (int j = 0; j < _scaled.height(); ++j)
                flushRow(j, _sums.data() + size_t(j) * size_t(_scaled.width()) * 4);
        } else {
            flushBand();
        }
        _sums = {};
        if (!_alpha)
            return std::move(_image);
        bool opaque = true;
        const int width = _image.width(), height = _image.height();
        for (int j = 0; j < height; ++j) {
            auto *line = reinterpret_cast<QRgb *>(_image.scanLine(j));
            for (int i = 0; i < width; ++i) {
                const uint a = qAlpha(line[i]);
                opaque = opaque && a == 255;
                // A cell summed in several passes may round a colour above its alpha.
                if (a < 255)
                    line[i] = qRgba(std::min<uint>(qRed(line[i]), a), std::min<uint>(qGreen(line[i]), a),
                                    std::min<uint>(qBlue(line[i]), a), a);
            }
        }
        if (opaque)
            _image.reinterpretAsFormat(QImage::Format_RGB32);
        return std::move(_image);
    }

private:
    // A colour sample times its alpha, rounded to the nearest (at 255 the sample itself, at 0 nothing).
    static uint premultiplied(uint sample, uint alpha) { return (sample * alpha + 127) / 255; }

    // The row's pixels in the clip straight into the image, premultiplied.
    void copyRow(int y, const uchar *bgra, int x0, int step, int count) {
        const int left = _clip.x(), end = _clip.x() + _clip.width();
        int k = x0 >= left ? 0 : (left - x0 + step - 1) / step;
        auto *line = reinterpret_cast<QRgb *>(_image.scanLine(y - _clip.y()));
        for (int x = x0 + k * step; k < count && x < end; ++k, x += step) {
            const uchar *p = bgra + 4 * size_t(k);
            const uint a = _alpha ? p[3] : 255;
            _opaque &= a == 255;
            line[x - left] = qRgba(premultiplied(p[2], a), premultiplied(p[1], a), premultiplied(p[0], a), a);
        }
    }

    void flushBand() {
        if (_band < 0)
            return;
        flushRow(_band, _sums.data());
        std::memset(_sums.data(), 0, _sums.size() * sizeof(quint64));
        _band = -1;
    }

    // Adds the sums of row j's cells, each over its whole area, to the image.
    void flushRow(int j, const quint64 *sums) {
        const quint64 rows = quint64(_rowStart[size_t(j) + 1] - _rowStart[size_t(j)]);
        const int *colStart = _colStart.data();
        auto *line = reinterpret_cast<QRgb *>(_image.scanLine(j));
        const int width = _scaled.width();
        for (int i = 0; i < width; ++i) {
            const quint64 *cell = sums + 4 * size_t(i);
            if (!(cell[0] | cell[1] | cell[2] | cell[3]))
                continue;
            const quint64 area = rows * quint64(colStart[i + 1] - colStart[i]);
            // Each channel's share of the cell added to what earlier passes left there, B to A
            // from the low byte up.
            QRgb pixel = line[i];
            for (int c = 0; c < (_alpha ? 4 : 3); ++c) {
                const quint64 had = pixel >> (8 * c) & 0xFF;
                const quint64 share = area == 1 ? cell[c] : (cell[c] + area / 2) / area;
                const quint64 now = std::min<quint64>(255, had + share);
                pixel = (pixel & ~(0xFFu << (8 * c))) | QRgb(now) << (8 * c);
            }
            line[i] = pixel;
        }
    }

    QRect _clip;
    QSize _scaled;
    bool _alpha = false;
    bool _exact = false;
    bool _identity = false;
    bool _opaque = true; // every pixel written straight so far, and no pixel left clear
    std::vector<int> _colStart, _rowStart;
    // B, G, R, A sums of each cell: of every row of cells (exact), or of the row `_band`.
    std::vector<quint64> _sums;
    int _band = -1;
    QImage _image;
};

} // namespace picturedecode::codec
