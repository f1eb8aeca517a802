#pragma once
// Reads a list reply {"code", "msg", "data": {"content": [records]}} into its records while the body
// arrives, without building a tree of it: each piece is fed to a Boost.JSON SAX parser whose handler
// applies the record's field rules (model/entity/record_fields.h) as the values come. The fields of
// a record that are themselves records (nested lists and objects) are built as small trees and read
// by their own readers.
//
// The records of one reply take from its record budget (model/entity/record_budget.h): a reply that
// would build more fails with RecordLimitError, as the tree road's list reader fails.
//
// The result is the tree road's (decode, envelope, lenient list under "content"): the same records,
// and the same errors: a code other than 200 fails with the server's message, a list element that is
// no object or a record a rule refuses fails as it would there. Whatever the streaming reader does
// not take itself (a body that is no JSON, a number out of range, malformed UTF-8, an envelope of an
// unusual shape, a key repeated in the envelope) is handed to the tree road with the same bytes, so
// those replies fail or read exactly as the tree road has them.
#include "model/entity/record_fields.h"
#include "util/json.h"
#include "util/json_transform_util.h"

#include "net/api/decode_worker.h"
#include "net/api/reply_body_stream.h"
#include "net/api/request_error.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

// How a list reply's records sit in its envelope, as the call's tree reader takes them.
struct ListShape {
    // The envelope's data must be an object (a null, absent or other data fails on the tree road,
    // which such a reply is handed to); otherwise a null or absent data reads as no records.
    bool dataRequired = false;
    // The failure of a list element that is no object.
    const char *elementError = "list element: expected a JSON object";
};

// The message list's shape: {"content": [...]} read as a record (MessageInfoResponse).
inline constexpr ListShape kRecordContentShape{true, "\"content\": expected a list of objects"};

class StreamingPageReader {
public:
    explicit StreamingPageReader(StreamingRecordBuilder &builder, ListShape shape = {});
    ~StreamingPageReader();
    StreamingPageReader(const StreamingPageReader &) = delete;
    StreamingPageReader &operator=(const StreamingPageReader &) = delete;

    // Feeds the next piece of the body. Once the reader has given up (see gaveUp) it ignores the rest.
    void write(const char *data, std::size_t size);
    void write(const QByteArray &piece) { write(piece.constData(), std::size_t(piece.size())); }
    // The body is complete. Throws NotSuccessException for a code other than 200 and the first
    // record's error; returns false when the tree road has to read this body instead.
    bool finish();
    bool gaveUp() const;
    // The whole body's size, when the reply announced it: once a few records are in, the list is
    // given room for as many records as the body will hold, up to a fixed number and never more
    // than the reply's record budget leaves (an announced size is only the peer's word).
    void expectBytes(qint64 total);

private:
    struct Handler;
    std::unique_ptr<Handler> _handler;
    struct Parser;
    std::unique_ptr<Parser> _parser;
};

namespace streamingdecode {

QByteArray join(const QList<QByteArray> &pieces);

// The envelope's "data" of a reply body through the tree road: decoded as the client decodes a
// body, the envelope taken as the client's interceptor takes it (a code other than 200 throws
// NotSuccessException with the server's message; a body that is no envelope passes as it is).
json::value treeData(const QByteArray &body, const QByteArray &contentType);

// The records of a list reply through the tree road: treeData, then the list under "content" as
// the shape says.
template <class R>
QList<R> treeRecords(const QByteArray &body, const QByteArray &contentType, const ListShape &shape = {}) {
    const json::value data = treeData(body, contentType);
    if (shape.dataRequired && !data.is_object())
        throw JsonTypeError("reply data: expected a JSON object");
    const json::array list = JsonTransformUtil::transformListFromContent(data);
    const RecordBudget::Scope reply;
    RecordBudget::takeFromCurrent(qint64(list.size()), qint64(sizeof(R)));
    QList<R> out;
    out.reserve(qsizetype(list.size()));
    for (const json::value &element : list) {
        const auto *o = element.if_object();
        if (!o)
            throw JsonTypeError(shape.elementError);
        out.append(R::fromJson(*o));
    }
    return out;
}

bool isJsonContentType(const QByteArray &contentType);

// The records of a list reply body in its pieces: read while streaming where possible, else
// through the tree road; the outcome is the tree road's either way.
template <class R>
QList<R> records(const QList<QByteArray> &pieces, const QByteArray &contentType, const ListShape &shape = {}) {
    if (isJsonContentType(contentType)) {
        FieldTableBuilder<R> builder(R::fieldRules());
        StreamingPageReader reader(builder, shape);
        qint64 total = 0;
        for (const QByteArray &piece : pieces)
            total += piece.size();
        reader.expectBytes(total);
        for (const QByteArray &piece : pieces)
            reader.write(piece);
        if (reader.finish())
            return builder.take();
    }
    return treeRecords<R>(join(pieces), contentType, shape);
}

} // namespace streamingdecode

// The records of a list reply read on the decode worker while the body arrives: each piece is
// queued and parsed there in order, so the user-interface thread only hands pieces over. Give it
// to a call in CallOptions::bodyStream; once the call returned a streamed reply, take() hands over
// the records, or throws the error a record's rule raised (as reading the tree would have).
template <class R>
class RecordListStream : public ReplyBodyStream, public std::enable_shared_from_this<RecordListStream<R>> {
public:
    explicit RecordListStream(ListShape shape = {}) : _builder(R::fieldRules()), _reader(_builder, shape) {}

    // Kept for the worker, which hands it to the reader with the first piece: the user-interface
    // thread never waits for the reader.
    void expectBytes(qint64 total) override { _expected.store(total); }

    void piece(const QByteArray &bytes) override {
        {
            const std::lock_guard lock(_queueMutex);
            _queue.push_back(bytes);
        }
        decodeworker::pool().start([self = this->shared_from_this()] { self->drain(); });
    }

    QCoro::Task<bool> finish() override {
        co_return co_await decodeworker::run([self = this->shared_from_this()] {
            self->drain();
            const std::lock_guard lock(self->_readerMutex);
            try {
                return self->_reader.finish();
            } catch (const NotSuccessException &) {
                throw;
            } catch (...) {
                self->_error = std::current_exception(); // the service's to throw, as the tree's reader would
                return true;
            }
        });
    }

    QList<R> take() {
        if (_error)
            std::rethrow_exception(_error);
        return _builder.take();
    }

private:
    // Parses whatever is queued, in order, whichever worker thread runs it.
    void drain() {
        const std::lock_guard readerLock(_readerMutex);
        if (const qint64 total = _expected.exchange(0); total > 0)
            _reader.expectBytes(total);
        for (;;) {
            QByteArray next;
            {
                const std::lock_guard lock(_queueMutex);
                if (_queue.empty())
                    return;
                next = std::move(_queue.front());
                _queue.pop_front();
            }
            _reader.write(next);
        }
    }

    FieldTableBuilder<R> _builder;
    StreamingPageReader _reader;
    std::mutex _readerMutex;
    std::mutex _queueMutex;
    std::deque<QByteArray> _queue;
    std::atomic<qint64> _expected{0};
    std::exception_ptr _error;
};

