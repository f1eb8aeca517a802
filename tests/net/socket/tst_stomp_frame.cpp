/*
 * Checks the STOMP codec on plain bytes, without a socket. Chunks fed to a stomp::Decoder come
 * back as items, and render() turns each into one readable line, so that a row can compare the
 * whole result at once. Encoding is compared byte for byte, and the frames of commands that escape
 * their headers are also decoded again. A decoder keeps unfinished input from one feed() to the
 * next, so every stream needs its own decoder and its chunks in order. Once past its size limit,
 * it yields nothing until reset().
 */
#include <QtTest>
#include "net/socket/stomp_frame.h"

namespace {
// Byte strings with embedded NULs: the literal's full length, not up to its first NUL.
template <std::size_t N> QByteArray B(const char (&s)[N]) { return QByteArray(s, qsizetype(N - 1)); }

// One decoded item as a short readable line: "HB", "BAD", or COMMAND{name=value;...}body,
// with a NUL inside the body shown as \0.
QByteArray render(const stomp::Decoder::Item &item)
{
    using Kind = stomp::Decoder::Item::Kind;
    // Heart-beats and malformed items are settled by their kind alone, before the frame is looked
    // at.
    if (item.kind == Kind::HeartBeat)
        return "HB";
    if (item.kind == Kind::Malformed)
        return "BAD";
    QByteArray out = item.frame.command + '{';
    for (const auto &[name, value] : item.frame.headers)
        out += name + '=' + value + ';';
    out += '}';
    // Replaces in a copy, since the item is const. Header values are not treated this way, so a
    // decoded line feed appears in them as it is.
    out += QByteArray(item.frame.body).replace('\0', "\\0");
    return out;
}
} // namespace

class TestStompFrame : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        // Each chunk is one call of feed(). The expected lines are those of all calls together, so
        // a row does not say which chunk completed a frame.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("expected");
        using L = QList<QByteArray>;

        QTest::newRow("one frame") << L{B("MESSAGE\nsubscription:sub-0\ndestination:/d\n\n{\"command\":\"1\"}\0")}
                                   << L{"MESSAGE{subscription=sub-0;destination=/d;}{\"command\":\"1\"}"};
        QTest::newRow("escaped header name and value")
            << L{B("MESSAGE\nkey\\cname:a\\nb\\\\c\\rd\n\n\0")} << L{"MESSAGE{key:name=a\nb\\c\rd;}"};
        // CONNECTED is exempt from escaping, so even \q, which would be malformed in a MESSAGE,
        // passes through unchanged.
        QTest::newRow("CONNECTED keeps backslashes") << L{B("CONNECTED\nx:a\\nb\\q\n\n\0")}
                                                     << L{"CONNECTED{x=a\\nb\\q;}"};
        // Only the first colon separates. An empty value is allowed, while an empty name is
        // malformed.
        QTest::newRow("raw colon stays in the value") << L{B("MESSAGE\nk:a:b\nempty:\n\n\0")}
                                                      << L{"MESSAGE{k=a:b;empty=;}"};
        QTest::newRow("repeated header kept in order") << L{B("MESSAGE\nk:1\nk:2\n\n\0")} << L{"MESSAGE{k=1;k=2;}"};
        QTest::newRow("CRLF line endings") << L{B("MESSAGE\r\nfoo:bar\r\n\r\nbody\0")} << L{"MESSAGE{foo=bar;}body"};
        QTest::newRow("several frames in one message")
            << L{B("RECEIPT\nreceipt-id:r1\n\n\0MESSAGE\nsubscription:sub-0\n\nx\0ERROR\nmessage:m\n\n\0")}
            << L{"RECEIPT{receipt-id=r1;}", "MESSAGE{subscription=sub-0;}x", "ERROR{message=m;}"};
        // The last chunk is just the closing NUL; without it the frame is not yet reported.
        QTest::newRow("one frame split over messages")
            << L{B("MESS"), B("AGE\nsubscr"), B("iption:sub-0\n"), B("\nbo"), B("dy"), B("\0")}
            << L{"MESSAGE{subscription=sub-0;}body"};
        // A backslash at the end of a chunk is not an error yet, because its second half may still
        // come.
        QTest::newRow("split inside an escape") << L{B("MESSAGE\nk:a\\"), B("nb\n\n\0")} << L{"MESSAGE{k=a\nb;}"};
        QTest::newRow("heart-beats LF and CRLF") << L{B("\n\r\n\n")} << L{"HB", "HB", "HB"};
        // A CR alone may be the first half of a line end, so it yields nothing until the next
        // byte.
        QTest::newRow("CRLF heart-beat split") << L{B("\r"), B("\n")} << L{"HB"};
        QTest::newRow("heart-beats around a frame") << L{B("\nRECEIPT\n\n\0\n")} << L{"HB", "RECEIPT{}", "HB"};
        // The five bytes are a, NUL, b, NUL and c. Only the NUL after them ends the frame.
        QTest::newRow("content-length with NULs in the body")
            << L{B("MESSAGE\ncontent-length:5\n\na\0b\0c\0")} << L{"MESSAGE{content-length=5;}a\\0b\\0c"};
        // The first chunk ends on a NUL that belongs to the body, since only two of the three
        // bytes have arrived by then.
        QTest::newRow("content-length body split")
            << L{B("MESSAGE\ncontent-length:3\n\na\0"), B("b"), B("\0RECEIPT\n\n\0")}
            << L{"MESSAGE{content-length=3;}a\\0b", "RECEIPT{}"};
        QTest::newRow("content-length zero") << L{B("MESSAGE\ncontent-length:0\n\n\0")}
                                             << L{"MESSAGE{content-length=0;}"};
        QTest::newRow("unfinished frame waits") << L{B("MESSAGE\n\nabc")} << L{};
        // The NUL is the third of four body bytes here, so the frame is still open.
        QTest::newRow("unfinished content-length frame waits") << L{B("MESSAGE\ncontent-length:4\n\nab\0")} << L{};

        // Malformed frames are reported and skipped; what follows them still decodes.
        QTest::newRow("undefined escape")
            << L{B("MESSAGE\nfoo:a\\tb\n\nx\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        QTest::newRow("trailing backslash") << L{B("MESSAGE\nfoo:a\\\n\nx\0")} << L{"BAD"};
        QTest::newRow("header without colon")
            << L{B("MESSAGE\nnocolon\n\nx\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        QTest::newRow("header with empty name") << L{B("MESSAGE\n:v\n\n\0")} << L{"BAD"};
        QTest::newRow("lower-case command") << L{B("message\n\nx\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        QTest::newRow("text without line break") << L{B("hello\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        // The NUL closes the broken frame even before its headers are complete, so RECEIPT starts
        // a new one.
        QTest::newRow("NUL among headers") << L{B("MESSAGE\nfoo\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        // Without a following LF the CR is no heart-beat but the start of a bad frame, which
        // reaches to the NUL. The LF after it counts again.
        QTest::newRow("lone CR") << L{B("\rX\0\n")} << L{"BAD", "HB"};
        // A length that cannot be used gives no frame end, so the skipping stops at the first NUL.
        QTest::newRow("content-length not a number")
            << L{B("MESSAGE\ncontent-length:abc\n\nx\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
        QTest::newRow("content-length negative") << L{B("MESSAGE\ncontent-length:-1\n\nx\0")} << L{"BAD"};
        // Twenty digits are beyond the range of a 64-bit integer, so the overflow has to be
        // noticed rather than wrapped.
        QTest::newRow("content-length huge") << L{B("MESSAGE\ncontent-length:99999999999999999999\n\nx\0")}
                                             << L{"BAD"};
        // After the two bytes "ab" a NUL is due but "c" follows. The rest up to the next NUL is
        // skipped.
        QTest::newRow("body longer than content-length")
            << L{B("MESSAGE\ncontent-length:2\n\nabc\0RECEIPT\n\n\0")} << L{"BAD", "RECEIPT{}"};
    }
    void decode()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, expected);
        // One decoder for all chunks, because the split rows depend on what it keeps between
        // calls.
        stomp::Decoder decoder;
        QList<QByteArray> got;
        for (const QByteArray &chunk : chunks) {
            for (const auto &item : decoder.feed(chunk))
                got.append(render(item));
        }
        QCOMPARE(got, expected);
        // A malformed frame is not an overflow: the stream can go on after the first, but not
        // after the second.
        QVERIFY(!decoder.overflowed());
    }

    // Byte by byte gives the same frames as all at once.
    void decodeByteByByte()
    {
        // Puts CRLF, an escape in a name and in a value, a NUL inside a counted body and
        // heart-beats between frames into one stream, so that every one of them gets cut.
        const QByteArray stream = B("\nMESSAGE\r\nk\\c:v\\\\\ncontent-length:3\n\na\0b\0\r\nRECEIPT\nreceipt-id:x\n\n\0");
        stomp::Decoder whole, bytes;
        QList<QByteArray> a, b;
        for (const auto &item : whole.feed(stream))
            a.append(render(item));
        for (char c : stream) {
            // The view points at the loop variable, so the decoder cannot rely on those bytes once
            // feed() has returned.
            for (const auto &item : bytes.feed(QByteArrayView(&c, 1)))
                b.append(render(item));
        }
        // Checked against written-out lines first. Comparing only the two results would miss a
        // mistake that both share.
        QCOMPARE(a, (QList<QByteArray>{"HB", "MESSAGE{k:=v\\;content-length=3;}a\\0b", "HB", "RECEIPT{receipt-id=x;}"}));
        QCOMPARE(b, a);
    }

    // A frame that never ends cannot grow the buffer without bound; the stream is given up.
    void oversizedFrameGivesUpTheStream()
    {
        stomp::Decoder decoder(64);
        // 9 + 40 = 49 bytes are within the limit of 64, so the frame just waits. The next 40 make
        // 89 and exceed it.
        QCOMPARE(decoder.feed(QByteArray("MESSAGE\n\n") + QByteArray(40, 'x')).size(), 0);
        const auto items = decoder.feed(QByteArray(40, 'x'));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind, stomp::Decoder::Item::Kind::Malformed);
        QVERIFY(decoder.overflowed());
        // Even a good frame yields nothing now, because its start cannot be told from the rest of
        // the oversized one.
        QVERIFY(decoder.feed(B("RECEIPT\n\n\0")).isEmpty());
        decoder.reset();
        QCOMPARE(decoder.feed(B("RECEIPT\n\n\0")).size(), 1);
    }

    void encode_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<StompHeaders>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("SUBSCRIBE") << QByteArray("SUBSCRIBE")
                                   << StompHeaders{{"destination", "/user/x"}, {"id", "sub-0"}} << QByteArray()
                                   << B("SUBSCRIBE\ndestination:/user/x\nid:sub-0\n\n\0");
        // Colon, backslash, LF and CR are escaped in the header name and value, while the body is
        // written as it is.
        QTest::newRow("escapes in a SEND") << QByteArray("SEND") << StompHeaders{{"a:b", "c\\d\ne\rf:"}}
                                           << QByteArray("body")
                                           << B("SEND\na\\cb:c\\\\d\\ne\\rf\\c\n\nbody\0");
        // Colon and backslash go out unchanged, since a CONNECT header is not unescaped at the
        // other end.
        QTest::newRow("CONNECT is not escaped")
            << QByteArray("CONNECT") << StompHeaders{{"accept-version", "1.0,1.1,1.2"}, {"k", "a:b\\c"}}
            << QByteArray() << B("CONNECT\naccept-version:1.0,1.1,1.2\nk:a:b\\c\n\n\0");
        // As CONNECT cannot escape line breaks, they are removed and the text closes up into a
        // single value.
        QTest::newRow("CONNECT value cannot inject a header")
            << QByteArray("CONNECT") << StompHeaders{{"userId", "u1\nlogin:admin\r"}} << QByteArray()
            << B("CONNECT\nuserId:u1login:admin\n\n\0");
    }
    void encode()
    {
        QFETCH(QByteArray, command);
        QFETCH(StompHeaders, headers);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, wire);
        const StompFrame frame{command, headers, body};
        QCOMPARE(stomp::encode(frame), wire);

        // What an escaping frame encodes, the decoder reads back unchanged.
        if (stomp::escapesHeaders(command)) {
            // CONNECT is left out because its line breaks are dropped, so such a value would not
            // come back the same.
            stomp::Decoder decoder;
            const auto items = decoder.feed(wire);
            QCOMPARE(items.size(), 1);
            QCOMPARE(items.first().frame, frame);
        }
    }

    // The list keeps repeated headers, but a lookup by name returns the first. A missing name
    // gives nullopt, which is distinct from a header with an empty value.
    void firstHeaderWins()
    {
        const StompFrame f{"MESSAGE", {{"k", "1"}, {"k", "2"}}, {}};
        QCOMPARE(f.header("k"), std::optional<QByteArray>("1"));
        QCOMPARE(f.header("missing"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestStompFrame)
#include "tst_stomp_frame.moc"
