// The parse's bound on what it builds: its estimate follows what Boost.JSON really allocates closely
// enough that the limit holds within a factor of two, for every shape a hostile reply may take.
#include <QtTest>
#include "util/json.h"

#include <QScopeGuard>

namespace {

// Counts what a parse allocates at its largest: its tree and its stack.
class CountingResource : public json::memory_resource {
public:
    // Never lowered when memory is freed, so it also catches moments when an old buffer and its
    // larger replacement are held together.
    std::size_t peak = 0;

private:
    std::size_t _held = 0;
    void *do_allocate(std::size_t n, std::size_t align) override {
        _held += n;
        peak = std::max(peak, _held);
        // Memory from the aligned operator new must go back through the aligned operator delete
        // with the same alignment, as do_deallocate does.
        return ::operator new(n, std::align_val_t(align));
    }
    void do_deallocate(void *p, std::size_t n, std::size_t align) override {
        _held -= n;
        ::operator delete(p, std::align_val_t(align));
    }
    // Only the same object counts as equal: memory freed through another resource would upset both
    // counts.
    bool do_is_equal(const json::memory_resource &other) const noexcept override { return this == &other; }
};

// Gives the largest number of bytes held at once while Boost.JSON parses the text. The resource is
// declared outside the inner block because the parser and the value free their memory through it
// when the block ends.
qint64 actualPeak(const QByteArray &text) {
    CountingResource counting;
    {
        json::parser parser{json::storage_ptr(&counting)};
        // The constructor's storage serves only the parser's own working memory; without this
        // reset the tree would go to the default resource and not be counted.
        parser.reset(json::storage_ptr(&counting));
        parser.write(text.constData(), std::size_t(text.size()));
        const json::value value = parser.release();
    }
    return qint64(counting.peak);
}

// Joins count copies of item with commas between head and tail: "[", "0", 3, "]" gives [0,0,0].
// The first copy is written before the loop, so a count below 1 still gives one.
QByteArray repeated(const QByteArray &head, const QByteArray &item, int count, const QByteArray &tail) {
    QByteArray out = head + item;
    for (int i = 1; i < count; ++i)
        out += ',' + item;
    return out + tail;
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void limitHoldsWithinAFactorOfTwo_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a list of zeros") << repeated("[", "0", 50000, "]");
        QTest::newRow("a list of empty objects") << repeated("[", "{}", 30000, "]");
        QTest::newRow("one object of many members")
            << [] {
                   // Every key is different, since Boost.JSON keeps only one member for a repeated
                   // key and the object would stay small.
                   QByteArray out = "{\"k0\":0";
                   for (int i = 1; i < 20000; ++i)
                       out += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
                   return out + "}";
               }();
        QTest::newRow("long texts") << repeated("[", "\"abcdefghijklmnopqrstuvwxyz0123456789\"", 20000, "]");
        QTest::newRow("records like the platform's")
            << repeated(R"({"code":200,"data":{"content":[)",
                        R"({"id":"17000000000000000001","pkgName":"华东区信用卡不良资产包（第三批）000001","pkgSize":120,)"
                        R"("averageDisposalAmount":9876.5,"contractFileId":null,"claimableFlag":true,"caseInfoList":[]})",
                        5000, "]}}");
        QTest::newRow("nested lists") << repeated("[", "[[1,2],[3,[4,5]]]", 10000, "]");
    }
    void limitHoldsWithinAFactorOfTwo() {
        QFETCH(QByteArray, text);
        // The limit outlives the call, and a failed check returns early; the guard resets it on
        // every way out, so a small limit cannot reach the next row.
        const auto restore = qScopeGuard([] { jsonutil::setBuildLimit(0); });
        const qint64 actual = actualPeak(text);
        // The two limits bracket the estimate: for a measured peak of 1,000,000 bytes, the parse
        // must pass at 2,000,000 and be refused at 500,000.
        jsonutil::setBuildLimit(actual * 2);
        const json::value parsed = jsonutil::parse(text);
        QCOMPARE(parsed, json::parse(json::string_view(text.constData(), std::size_t(text.size()))));
        // The pieces are cut at fixed byte offsets, 1000 and 1007, whatever stands there, so a
        // number, a key or a text may be split between them.
        QCOMPARE(jsonutil::parse(QList<QByteArray>{text.left(1000), text.mid(1000, 7), text.mid(1007)}), parsed);
        jsonutil::setBuildLimit(actual / 2);
        QVERIFY_THROWS_EXCEPTION(RecordLimitError, jsonutil::parse(text));
        QVERIFY_THROWS_EXCEPTION(RecordLimitError, jsonutil::parse(QList<QByteArray>{text.left(1000), text.mid(1000)}));
    }

    // A copy of a value is measured as the parse measures it.
    void footprintIsWhatTheParseCounts() {
        const QByteArray text = repeated("[", R"({"provinceId":"11","name":"浙江省杭州市西湖区某某街道"})", 20000, "]");
        const auto restore = qScopeGuard([] { jsonutil::setBuildLimit(0); });
        const json::value parsed = jsonutil::parse(text);
        // Measured on the finished value, not during a parse; half of it must refuse the same text
        // and twice it must accept it, the same bracket as above.
        const qint64 footprint = jsonutil::footprint(parsed);
        jsonutil::setBuildLimit(footprint / 2);
        QVERIFY_THROWS_EXCEPTION(RecordLimitError, jsonutil::parse(text));
        jsonutil::setBuildLimit(footprint * 2);
        QCOMPARE(jsonutil::parse(text), parsed);
    }

    // What is no JSON stays a format error, within the limit or not.
    void malformedIsAFormatError_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("[1,2");
        QTest::newRow("bytes after the document") << QByteArray("{} x");
        // The grammar allows this number, but a double ends near 1.8e308; it must be refused and
        // not become infinity.
        QTest::newRow("a number out of range") << QByteArray("[1e400]");
    }
    void malformedIsAFormatError() {
        QFETCH(QByteArray, text);
        // No limit is set here, so the test relies on the others having reset theirs.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, jsonutil::parse(text));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
