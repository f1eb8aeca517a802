#pragma once
// STOMP 1.2 frames and their wire form: encoding, header escaping and a stream decoder that
// copes with several frames in one WebSocket message, one frame split over several messages
// and bare line feeds sent as heart-beats.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

using StompHeaders = QList<QPair<QByteArray, QByteArray>>;

struct StompFrame {
    QByteArray command;
    StompHeaders headers; // in wire order; a repeated name keeps every occurrence
    QByteArray body;

    // The first occurrence of a header wins, as STOMP 1.2 says for repeated names.
    std::optional<QByteArray> header(QByteArrayView name) const;
    QByteArray headerValue(QByteArrayView name) const { return header(name).value_or(QByteArray()); }

    bool operator==(const StompFrame &other) const = default;
};

namespace stomp {

// CONNECT and CONNECTED are written without escapes so that 1.0 peers can read them.
bool escapesHeaders(QByteArrayView command);

QByteArray escapeHeader(QByteArrayView raw);
// For header lines that have no escapes (CONNECT, CONNECTED, the WebSocket upgrade): drops CR,
// LF and NUL, which would end the line early and let a value inject lines of its own.
QByteArray withoutLineBreaks(QByteArrayView v);
// nullopt for an escape STOMP 1.2 does not define (a fatal protocol error by the standard).
std::optional<QByteArray> unescapeHeader(QByteArrayView escaped);

// The frame as it goes on the wire, NUL-terminated. Headers are written as given; in frames
// that cannot carry escapes, line breaks and NULs are dropped from names and values, since they
// would end the header early and let a value inject headers of its own.
QByteArray encode(const StompFrame &frame);

class Decoder {
public:
    struct Item {
        enum class Kind { Frame, HeartBeat, Malformed };
        Kind kind = Kind::Frame;
        StompFrame frame; // Frame only
        QString error;    // Malformed only
    };

    // A frame that grows past maxFrameSize without ending is dropped together with the rest of
    // the stream (see overflowed), so a peer cannot make the buffer grow without bound.
    explicit Decoder(qsizetype maxFrameSize = 1024 * 1024) : _maxFrameSize(maxFrameSize) {}

    // Appends the bytes and returns everything complete so far, in order. A malformed frame is
    // reported and skipped up to its terminating NUL; the frames after it still decode.
    QList<Item> feed(QByteArrayView data);

    // True once a frame outgrew the limit: the stream has no trustworthy frame boundary any more
    // and the connection should be dropped.
    bool overflowed() const { return _overflowed; }
    void reset();

private:
    enum class Step { Done, Incomplete };
    Step decodeOne(qsizetype &pos, QList<Item> &out);

    QByteArray _buffer;
    qsizetype _maxFrameSize;
    bool _overflowed = false;
};

} // namespace stomp
