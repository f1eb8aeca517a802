#include "net/socket/stomp_frame.h"

std::optional<QByteArray> StompFrame::header(QByteArrayView name) const
{
    for (const auto &h : headers) {
        if (QByteArrayView(h.first) == name)
            return h.second;
    }
    return std::nullopt;
}

namespace stomp {

bool escapesHeaders(QByteArrayView command)
{
    return command != QByteArrayView("CONNECT") && command != QByteArrayView("CONNECTED");
}

QByteArray escapeHeader(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (char c : raw) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case ':': out += "\\c"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<QByteArray> unescapeHeader(QByteArrayView escaped)
{
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= escaped.size())
            return std::nullopt;
        switch (escaped[i]) {
        case '\\': out += '\\'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'c': out += ':'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

QByteArray withoutLineBreaks(QByteArrayView v)
{
    QByteArray out;
    out.reserve(v.size());
    for (char c : v) {
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    }
    return out;
}

namespace {
bool isCommand(QByteArrayView line)
{
    if (line.isEmpty())
        return false;
    for (char c : line) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

std::optional<qsizetype> parseLength(QByteArrayView v, qsizetype limit)
{
    if (v.isEmpty() || v.size() > 18)
        return std::nullopt;
    qsizetype n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > limit)
        return std::nullopt;
    return n;
}
} // namespace

QByteArray encode(const StompFrame &frame)
{
    const bool escape = escapesHeaders(frame.command);
    QByteArray out = frame.command;
    out += '\n';
    for (const auto &[name, value] : frame.headers) {
        out += escape ? escapeHeader(name) : withoutLineBreaks(name);
        out += ':';
        out += escape ? escapeHeader(value) : withoutLineBreaks(value);
        out += '\n';
    }
    out += '\n';
    out += frame.body;
    out += '\0';
    return out;
}

void Decoder::reset()
{
    _buffer.clear();
    _overflowed = false;
}

QList<Decoder::Item> Decoder::feed(QByteArrayView data)
{
    QList<Item> out;
    if (_overflowed)
        return out;
    _buffer.append(data);
    qsizetype pos = 0;
    while (pos < _buffer.size()) {
        if (decodeOne(pos, out) == Step::Incomplete)
            break;
    }
    _buffer.remove(0, pos);
    if (_buffer.size() > _maxFrameSize) {
        Item item;
        item.kind = Item::Kind::Malformed;
        item.error = QStringLiteral("frame larger than %1 bytes").arg(_maxFrameSize);
        out.append(item);
        _buffer.clear();
        _overflowed = true;
    }
    return out;
}

Decoder::Step Decoder::decodeOne(qsizetype &pos, QList<Item> &out)
{
    const QByteArray &b = _buffer;
    const qsizetype n = b.size();

    // Line feeds between frames are heart-beats (STOMP allows CRLF as well).
    if (b[pos] == '\n') {
        out.append(Item{Item::Kind::HeartBeat, {}, {}});
        pos += 1;
        return Step::Done;
    }
    if (b[pos] == '\r' && pos + 1 >= n)
        return Step::Incomplete;
    if (b[pos] == '\r' && b[pos + 1] == '\n') {
        out.append(Item{Item::Kind::HeartBeat, {}, {}});
        pos += 2;
        return Step::Done;
    }

    // A bad frame is dropped up to its NUL, which is where the next frame begins.
    auto malformed = [&](const QString &why, qsizetype searchFrom) {
        const qsizetype nul = b.indexOf('\0', searchFrom);
        if (nul < 0)
            return Step::Incomplete;
        out.append(Item{Item::Kind::Malformed, {}, why});
        pos = nul + 1;
        return Step::Done;
    };

    // Header lines, up to the blank line; a NUL among them ends the (broken) frame.
    qsizetype at = pos;
    enum class Line { Ok, More, Nul };
    QByteArrayView line;
    auto readLine = [&]() {
        const qsizetype nl = b.indexOf('\n', at);
        const qsizetype nul = b.indexOf('\0', at);
        if (nul >= 0 && (nl < 0 || nul < nl))
            return Line::Nul;
        if (nl < 0)
            return Line::More;
        qsizetype end = nl;
        if (end > at && b[end - 1] == '\r')
            --end;
        line = QByteArrayView(b.constData() + at, end - at);
        at = nl + 1;
        return Line::Ok;
    };

    Line r = readLine();
    if (r == Line::More)
        return Step::Incomplete;
    if (r == Line::Nul)
        return malformed(QStringLiteral("frame ends inside its command line"), pos);
    StompFrame frame;
    frame.command = line.toByteArray();
    if (!isCommand(frame.command))
        return malformed(QStringLiteral("not a command"), at);
    const bool escaped = escapesHeaders(frame.command);
    for (;;) {
        r = readLine();
        if (r == Line::More)
            return Step::Incomplete;
        if (r == Line::Nul)
            return malformed(QStringLiteral("frame ends inside its headers"), at);
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return malformed(QStringLiteral("header line without a name"), at);
        QByteArray name = line.first(colon).toByteArray();
        QByteArray value = line.sliced(colon + 1).toByteArray();
        if (escaped) {
            auto n1 = unescapeHeader(name);
            auto v1 = unescapeHeader(value);
            if (!n1 || !v1)
                return malformed(QStringLiteral("undefined escape in header"), at);
            name = std::move(*n1);
            value = std::move(*v1);
        }
        frame.headers.append({std::move(name), std::move(value)});
    }

    const qsizetype bodyStart = at;
    if (const auto lengthText = frame.header("content-length")) {
        const auto length = parseLength(*lengthText, _maxFrameSize);
        if (!length)
            return malformed(QStringLiteral("bad content-length"), bodyStart);
        if (bodyStart + *length >= n)
            return Step::Incomplete;
        if (b[bodyStart + *length] != '\0')
            return malformed(QStringLiteral("body longer than its content-length"), bodyStart + *length);
        frame.body = b.mid(bodyStart, *length);
        pos = bodyStart + *length + 1;
    } else {
        const qsizetype nul = b.indexOf('\0', bodyStart);
        if (nul < 0)
            return Step::Incomplete;
        if (nul - bodyStart > _maxFrameSize)
            return malformed(QStringLiteral("frame larger than %1 bytes").arg(_maxFrameSize), bodyStart);
        frame.body = b.mid(bodyStart, nul - bodyStart);
        pos = nul + 1;
    }
    out.append(Item{Item::Kind::Frame, std::move(frame), {}});
    return Step::Done;
}

} // namespace stomp
