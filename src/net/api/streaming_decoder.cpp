#include "net/api/streaming_decoder.h"

#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/interceptor/api_interceptor.h"

#include <boost/json/basic_parser_impl.hpp>

#include <boost/container/pmr/memory_resource.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using boost::system::error_code;

// The memory a reader keeps its values in: a record's values and the small trees of its nested
// records live in one block until the next record, which reuses it (a monotonic resource that is
// reset, not freed). The block grows to the largest record seen, and outlives the reader: the next
// reply's reader borrows it again, so a list read a second time touches no new memory. The texts
// that arrive in pieces are joined in buffers kept the same way.
class Scratch {
public:
    Scratch() { rebuild(kFirstBlock); }

    json::storage_ptr storage() const { return _storage; }
    // Between records: the block is reused; a record that did not fit makes it larger, up to the
    // largest block the shelf keeps (an outsized record takes the rest from the heap, and gives it
    // back here).
    void reset() {
        if (_upstream.taken == 0 || _size >= kLargestBlock) {
            _resource->release();
            _upstream.taken = 0;
            return;
        }
        std::size_t size = _size;
        while (size < _size + _upstream.taken && size < kLargestBlock)
            size *= 2;
        rebuild(size);
    }
    std::size_t blockSize() const { return _size; }

    std::string text, key;
    json::value_stack nested;
    json::value textValue = json::string();

    static constexpr std::size_t kLargestBlock = 8 * 1024 * 1024;

private:
    static constexpr std::size_t kFirstBlock = 16 * 1024;

    // Counts what the monotonic resource had to take beyond its block.
    struct Upstream : boost::container::pmr::memory_resource {
        std::size_t taken = 0;
        void *do_allocate(std::size_t n, std::size_t align) override {
            taken += n;
            return ::operator new(n, std::align_val_t(align));
        }
        void do_deallocate(void *p, std::size_t, std::size_t align) override {
            ::operator delete(p, std::align_val_t(align));
        }
        bool do_is_equal(const memory_resource &other) const noexcept override { return this == &other; }
    };

    void rebuild(std::size_t size) {
        _storage = {};
        _resource.reset();
        _block = std::make_unique<unsigned char[]>(size);
        _size = size;
        _upstream.taken = 0;
        _resource.emplace(_block.get(), size, json::storage_ptr(&_upstream));
        _storage = json::storage_ptr(&*_resource);
    }

    Upstream _upstream;
    std::unique_ptr<unsigned char[]> _block;
    std::size_t _size = 0;
    std::optional<json::monotonic_resource> _resource;
    json::storage_ptr _storage;
};

// The kept blocks, lent to one reader at a time.
class ScratchShelf {
public:
    std::unique_ptr<Scratch> borrow() {
        {
            const std::lock_guard lock(_mutex);
            if (!_free.empty()) {
                std::unique_ptr<Scratch> s = std::move(_free.back());
                _free.pop_back();
                return s;
            }
        }
        return std::make_unique<Scratch>();
    }
    void giveBack(std::unique_ptr<Scratch> s) {
        // A block grown for an outsized record is not kept for ever.
        if (s->blockSize() > kLargestKept)
            return;
        // Nor are the buffers of an outsized text.
        s->text.clear();
        s->key.clear();
        s->textValue.get_string().clear();
        if (s->text.capacity() > kLargestText)
            s->text.shrink_to_fit();
        if (s->key.capacity() > kLargestText)
            s->key.shrink_to_fit();
        if (s->textValue.get_string().capacity() > kLargestText)
            s->textValue.get_string().shrink_to_fit();
        const std::lock_guard lock(_mutex);
        if (_free.size() < kKept)
            _free.push_back(std::move(s));
    }

private:
    static constexpr std::size_t kKept = 2;
    static constexpr std::size_t kLargestKept = Scratch::kLargestBlock;
    static constexpr std::size_t kLargestText = 1024 * 1024;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Scratch>> _free;
};

ScratchShelf &shelf() {
    static ScratchShelf *s = new ScratchShelf; // used by worker threads until the process ends
    return *s;
}

// Records read before the list is given room for the rest (see expectBytes), and the most records
// it is given room for at once: beyond that it grows as it fills.
constexpr qsizetype kRecordsBeforeReserving = 64;
constexpr qsizetype kMostRecordsReserved = 16384;

enum class Context : std::uint8_t { envelope, data, content, record };
// What the next value is to the reader.
enum class Slot : std::uint8_t { top, code, msg, data, content, element, field, ignore };

} // namespace

struct StreamingPageReader::Handler {
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    Handler(StreamingRecordBuilder &b, ListShape s)
        : builder(b), shape(s), scratch(shelf().borrow()), storage(scratch->storage()), nested(scratch->nested),
          text(scratch->text), key(scratch->key) {}
    ~Handler() {
        nested.reset(); // a value left half-built, freed while its block still stands
        storage = {};
        scratch->reset(); // what an outsized record took from the heap goes back now
        if (largestNested <= qint64(Scratch::kLargestBlock))
            shelf().giveBack(std::move(scratch)); // else its stack kept the room of an outsized value
    }

    StreamingRecordBuilder &builder;
    const ListShape shape;
    RecordBudget budget; // what this reply's records may take
    // What the value of a record's field that is an object or list builds (its small tree): it
    // must fit what the reply's budget leaves, as a tree road's parse must fit the whole budget.
    jsonutil::TreeMeter nestedMeter;
    qint64 largestNested = 0;
    bool overBudget = false;
    std::unique_ptr<Scratch> scratch;
    json::storage_ptr storage; // the scratch block's, until the next record
    json::value_stack &nested;
    std::string &text;
    std::string &key;

    // Where the parser is: the piece being written and the bytes before it.
    const char *pieceStart = nullptr;
    qint64 bytesBefore = 0;
    qint64 lastKeyAt = 0; // the body offset of the last key of a record
    qint64 expectedBytes = 0;
    bool reserved = false;

    std::vector<Context> stack;
    Slot slot = Slot::top;
    int row = -1;
    int skipDepth = 0;   // inside a value the reader does not need
    int nestedDepth = 0; // inside a record's field that is itself an object or list
    bool gaveUp = false;

    bool seenCode = false, seenMsg = false, seenData = false, seenContent = false, dataNull = false;
    std::optional<std::int64_t> code;
    std::optional<QString> msg;
    std::exception_ptr recordError;

    bool giveUp(error_code &ec) {
        gaveUp = true;
        ec = boost::system::errc::make_error_code(boost::system::errc::operation_canceled);
        return false;
    }
    // Past the budget the reply has failed: the rest is not read, and the tree road is not tried.
    bool nestedFits(error_code &ec) {
        largestNested = std::max(largestNested, nestedMeter.bytes());
        if (nestedMeter.bytes() <= budget.recordsLeft(1))
            return true;
        overBudget = true;
        ec = boost::system::errc::make_error_code(boost::system::errc::not_enough_memory);
        return false;
    }
    template <class Push>
    bool pushNested(error_code &ec, Push push) {
        nestedMeter.scalar();
        if (!nestedFits(ec))
            return false;
        push();
        return true;
    }
    void afterValue() { slot = stack.empty() ? Slot::ignore : stack.back() == Context::content ? Slot::element : Slot::ignore; }
    void elementNotObject() {
        if (!recordError)
            recordError = std::make_exception_ptr(JsonTypeError(shape.elementError));
    }
    // Once a few records are in, their bytes tell how many the announced body holds: the list gets
    // room for them (and a little more) at once, instead of growing, and moving, step by step.
    // The announced size is the peer's word: the room given is bounded by a fixed number of records
    // and by what the reply's budget still allows, whatever the reply announced.
    void reserveAhead() {
        reserved = true;
        const qsizetype n = builder.count();
        if (expectedBytes <= 0 || n <= 0 || lastKeyAt <= 0)
            return;
        const double perRecord = double(lastKeyAt) / double(n);
        const double bound =
            double(std::min<qint64>(kMostRecordsReserved, n + budget.recordsLeft(builder.recordSize())));
        const double total = std::min(double(expectedBytes) / perRecord * 1.1 + 16, bound);
        if (total > double(n))
            builder.reserve(qsizetype(total));
    }
    void apply(const json::value &v) {
        builder.apply(row, v);
        afterValue();
    }

    // A value that is no object or list, outside skipped and nested values.
    bool scalar(const json::value &v, error_code &ec) {
        switch (slot) {
        case Slot::code:
            if (const auto *i = v.if_int64())
                code = *i;
            else if (const auto *u = v.if_uint64(); u && *u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                code = std::int64_t(*u);
            else
                return giveUp(ec);
            break;
        case Slot::msg:
            if (!v.is_null())
                return giveUp(ec);
            msg.reset();
            break;
        case Slot::data:
            if (!v.is_null())
                return giveUp(ec);
            dataNull = true;
            break;
        case Slot::top: return giveUp(ec);
        case Slot::element: elementNotObject(); break;
        case Slot::field: builder.apply(row, v); break;
        case Slot::content:
        case Slot::ignore: break;
        }
        afterValue();
        return true;
    }

    bool on_document_begin(error_code &) { return true; }
    bool on_document_end(error_code &) { return true; }

    bool on_object_begin(error_code &ec) {
        if (skipDepth) {
            ++skipDepth;
            return true;
        }
        if (nestedDepth) {
            ++nestedDepth;
            return true;
        }
        switch (slot) {
        case Slot::top: stack.push_back(Context::envelope); break;
        case Slot::data: stack.push_back(Context::data); break;
        case Slot::element:
            if (recordError) {
                skipDepth = 1; // the list has failed already; the rest is only checked as JSON
                break;
            }
            try {
                builder.begin();
            } catch (...) {
                recordError = std::current_exception(); // past the reply's budget: no more records
                skipDepth = 1;
                break;
            }
            storage = {};
            scratch->reset();
            storage = scratch->storage();
            stack.push_back(Context::record);
            break;
        case Slot::field:
            nested.reset(storage);
            nestedMeter = {};
            nestedDepth = 1;
            break;
        case Slot::code:
        case Slot::msg: return giveUp(ec);
        case Slot::content:
        case Slot::ignore: skipDepth = 1; break;
        }
        slot = Slot::ignore;
        return true;
    }

    bool on_array_begin(error_code &ec) {
        if (skipDepth) {
            ++skipDepth;
            return true;
        }
        if (nestedDepth) {
            ++nestedDepth;
            return true;
        }
        switch (slot) {
        case Slot::top:
        case Slot::code:
        case Slot::msg:
        case Slot::data: return giveUp(ec);
        case Slot::content:
            stack.push_back(Context::content);
            slot = Slot::element;
            return true;
        case Slot::element:
            elementNotObject();
            skipDepth = 1;
            break;
        case Slot::field:
            nested.reset(storage);
            nestedMeter = {};
            nestedDepth = 1;
            break;
        case Slot::ignore: skipDepth = 1; break;
        }
        return true;
    }

    bool endContainer(bool object, std::size_t n, error_code &ec) {
        if (skipDepth) {
            if (--skipDepth == 0)
                afterValue();
            return true;
        }
        if (nestedDepth) {
            if (object)
                nestedMeter.object(n);
            else
                nestedMeter.array(n);
            if (!nestedFits(ec))
                return false;
            if (object)
                nested.push_object(n);
            else
                nested.push_array(n);
            if (--nestedDepth == 0)
                apply(nested.release());
            return true;
        }
        if (stack.back() == Context::record) {
            try {
                builder.end();
            } catch (...) {
                recordError = std::current_exception();
            }
            if (!reserved && builder.count() >= kRecordsBeforeReserving)
                reserveAhead();
        }
        stack.pop_back();
        afterValue();
        return true;
    }
    bool on_object_end(std::size_t n, error_code &ec) { return endContainer(true, n, ec); }
    bool on_array_end(std::size_t n, error_code &ec) { return endContainer(false, n, ec); }

    bool on_key_part(json::string_view s, std::size_t, error_code &) {
        if (nestedDepth)
            nested.push_chars(s);
        else if (!skipDepth)
            key.append(s.data(), s.size());
        return true;
    }
    bool on_key(json::string_view s, std::size_t n, error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth) {
            nestedMeter.key(n);
            if (!nestedFits(ec))
                return false;
            nested.push_key(s);
            return true;
        }
        std::string_view k(s.data(), s.size());
        if (!key.empty()) {
            key.append(s.data(), s.size());
            k = key;
        }
        bool repeated = false;
        slot = Slot::ignore;
        switch (stack.back()) {
        case Context::envelope:
            if (k == "code") {
                repeated = std::exchange(seenCode, true);
                slot = Slot::code;
            } else if (k == "msg") {
                repeated = std::exchange(seenMsg, true);
                slot = Slot::msg;
            } else if (k == "data") {
                repeated = std::exchange(seenData, true);
                slot = Slot::data;
            }
            break;
        case Context::data:
            if (k == "content") {
                repeated = std::exchange(seenContent, true);
                slot = Slot::content;
            }
            break;
        case Context::record:
            if (pieceStart && s.data() >= pieceStart)
                lastKeyAt = bytesBefore + (s.data() - pieceStart);
            row = builder.rowOf(k);
            if (row >= 0)
                slot = Slot::field;
            break;
        case Context::content: break;
        }
        key.clear();
        // A repeated key of the envelope: the tree road settles which one counts.
        return repeated ? giveUp(ec) : true;
    }

    bool on_string_part(json::string_view s, std::size_t, error_code &) {
        if (nestedDepth)
            nested.push_chars(s);
        else if (!skipDepth && (slot == Slot::msg || slot == Slot::field))
            text.append(s.data(), s.size());
        return true;
    }
    bool on_string(json::string_view s, std::size_t n, error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth) {
            nestedMeter.text(n);
            if (!nestedFits(ec))
                return false;
            nested.push_string(s);
            return true;
        }
        json::string_view whole = s;
        if (!text.empty()) {
            text.append(s.data(), s.size());
            whole = text;
        }
        bool ok = true;
        switch (slot) {
        case Slot::msg:
            msg = jsonutil::toQString(whole);
            afterValue();
            break;
        case Slot::field: {
            // One text value kept for every field: its characters are replaced, nothing allocated.
            scratch->textValue.get_string().assign(whole);
            apply(scratch->textValue);
            break;
        }
        case Slot::element:
            elementNotObject();
            afterValue();
            break;
        case Slot::content:
        case Slot::ignore: afterValue(); break;
        case Slot::top:
        case Slot::code:
        case Slot::data: ok = giveUp(ec); break;
        }
        text.clear();
        return ok;
    }

    bool on_number_part(json::string_view, error_code &) { return true; }
    bool on_int64(std::int64_t i, json::string_view, error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth)
            return pushNested(ec, [&] { nested.push_int64(i); });
        return scalar(json::value(i), ec);
    }
    bool on_uint64(std::uint64_t u, json::string_view, error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth)
            return pushNested(ec, [&] { nested.push_uint64(u); });
        return scalar(json::value(u), ec);
    }
    bool on_double(double d, json::string_view, error_code &ec) {
        if (!std::isfinite(d))
            return giveUp(ec); // out of the range of a double: the tree road refuses the document
        if (skipDepth)
            return true;
        if (nestedDepth)
            return pushNested(ec, [&] { nested.push_double(d); });
        return scalar(json::value(d), ec);
    }
    bool on_bool(bool b, error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth)
            return pushNested(ec, [&] { nested.push_bool(b); });
        return scalar(json::value(b), ec);
    }
    bool on_null(error_code &ec) {
        if (skipDepth)
            return true;
        if (nestedDepth)
            return pushNested(ec, [&] { nested.push_null(); });
        return scalar(json::value(nullptr), ec);
    }
    bool on_comment_part(json::string_view, error_code &) { return true; }
    bool on_comment(json::string_view, error_code &) { return true; }
};

struct StreamingPageReader::Parser {
    // The tree road's parse options, so that the same documents parse (depth included).
    Parser(StreamingRecordBuilder &builder, ListShape shape) : parser(json::parse_options(), builder, shape) {}
    json::basic_parser<Handler> parser;
};

StreamingPageReader::StreamingPageReader(StreamingRecordBuilder &builder, ListShape shape)
    : _parser(std::make_unique<Parser>(builder, shape)) {}

void StreamingPageReader::expectBytes(qint64 total) { _parser->parser.handler().expectedBytes = total; }

StreamingPageReader::~StreamingPageReader() = default;

bool StreamingPageReader::gaveUp() const { return _parser->parser.handler().gaveUp; }

void StreamingPageReader::write(const char *data, std::size_t size) {
    Handler &h = _parser->parser.handler();
    if (h.gaveUp || h.overBudget || size == 0)
        return;
    error_code ec;
    const RecordBudget::Scope reply(h.budget);
    h.pieceStart = data;
    const std::size_t used = _parser->parser.write_some(true, data, size, ec);
    h.pieceStart = nullptr;
    h.bytesBefore += qint64(size);
    if ((ec || used < size) && !h.overBudget) // malformed, or bytes after the document
        h.gaveUp = true;
}

bool StreamingPageReader::finish() {
    Handler &h = _parser->parser.handler();
    if (h.overBudget)
        throw RecordLimitError(); // as the tree road's parse would fail
    if (!h.gaveUp) {
        const RecordBudget::Scope reply(h.budget);
        error_code ec;
        _parser->parser.write_some(false, nullptr, 0, ec);
        if (ec || !_parser->parser.done())
            h.gaveUp = true;
    }
    if (h.gaveUp || !h.code)
        return false; // not read here: no JSON, or no envelope the interceptor would take
    if (*h.code != 200)
        throw NotSuccessException(h.msg);
    if (h.shape.dataRequired && (!h.seenData || h.dataNull))
        return false; // the tree road's failure: no data where the call needs one
    if (h.recordError)
        std::rethrow_exception(h.recordError);
    return true;
}

namespace streamingdecode {

QByteArray join(const QList<QByteArray> &pieces) {
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray all;
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    all.reserve(size);
    for (const QByteArray &piece : pieces)
        all += piece;
    return all;
}

bool isJsonContentType(const QByteArray &contentType) { return BaseHttp::isJsonContentType(contentType); }

json::value treeData(const QByteArray &body, const QByteArray &contentType) {
    HttpResponse reply;
    reply.data = body.isEmpty() ? json::value(json::string()) : BaseHttp::decodeBody(body, contentType, true);
    ApiInterceptor().onResponse(reply);
    return std::move(reply.data);
}

} // namespace streamingdecode
