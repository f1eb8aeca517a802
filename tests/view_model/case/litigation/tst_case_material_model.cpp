// The case's materials: the flattened list with nothing ticked, selection and order, the fetches of
// a print run (concurrent, yet assembled in list order) and the A4 case file they make.
#include <QtTest>

#include "../../model_test_support.h"
#include "litigation_docs_fixture.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/litigation/case_file_pdf.h"
#include "view_model/case/litigation/case_material_model.h"

#include <QBuffer>
#include <QPdfDocument>

Q_DECLARE_METATYPE(CaseFilePart)

using namespace modeltest;
using namespace docsfixture;
using testsupport::parseQuotedJson;
using testsupport::runTask;

namespace {
QString ids(const QList<CaseDocTemplateDetail> &docs) {
    QStringList out;
    for (const auto &d : docs)
        out << d.id.value_or(QString()) + (d.need ? QStringLiteral("+") : QString());
    return out.join(QLatin1Char(' '));
}
CaseDocTemplateDetail doc(const QString &id, const QString &fileId, const QString &suffix) {
    CaseDocTemplateDetail d;
    d.id = id;
    d.name = id;
    d.fileId = fileId;
    d.fileSuffix = suffix;
    return d;
}
int pagesOf(const QByteArray &pdf) {
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument d;
    d.load(&buffer);
    return d.status() == QPdfDocument::Status::Ready ? d.pageCount() : -1;
}
} // namespace

class TestCaseMaterialModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    // The server's flags are set, yet the materials start with nothing ticked, group after group.
    void startsFlattenedWithNothingSelected() {
        _server.replyEnvelope("GET", kCaseCatalogue, catalogue());
        CaseMaterialModel m(QStringLiteral("c1001"), QStringLiteral("pkg1"), QStringLiteral("pe1"));
        QVERIFY(runTask(m.getCaseTemplateInfo()).value.value_or(false));
        QCOMPARE(ids(m.documents()), QStringLiteral("d1 d2 d3"));
        QCOMPARE(_server.requestsTo(kCaseCatalogue).first().query, QByteArray("assetPkgId=pkg1&caseId=c1001"));
        QVERIFY(!m.isSelectedAll());
        QCOMPARE(m.printBlocker(), std::optional<QString>(QStringLiteral("请勾选组卷材料")));
    }

    void selectAll_data() {
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("all");
        QTest::newRow("empty list") << QStringList{} << QStringList{} << false;
        QTest::newRow("one of two") << QStringList{"a", "b"} << QStringList{"a"} << false;
        QTest::newRow("every one") << QStringList{"a", "b"} << QStringList{"a", "b"} << true;
    }
    void selectAll() {
        QFETCH(QStringList, documents);
        QFETCH(QStringList, ticked);
        QFETCH(bool, all);
        CaseMaterialModel m(QStringLiteral("c1"));
        QList<CaseDocTemplateDetail> list;
        for (const QString &id : documents)
            list << doc(id, id, QStringLiteral("png"));
        m.setDocuments(list);
        for (const QString &id : ticked)
            m.setSelected(id, true);
        QCOMPARE(m.isSelectedAll(), all);
        // "全选" on an empty list changes nothing; otherwise it flips every document.
        m.setAllSelected(!all);
        QCOMPARE(m.isSelectedAll(), !documents.isEmpty() && !all);
        if (documents.isEmpty())
            QCOMPARE(m.printBlocker(), std::optional<QString>(QStringLiteral("暂无组卷材料")));
    }

    void dragMovesToTheTargetsPlace() {
        CaseMaterialModel m(QStringLiteral("c1"));
        m.setDocuments({doc("a", "fa", "png"), doc("b", "fb", "png"), doc("c", "fc", "png")});
        QVERIFY(m.reorder(QStringLiteral("c"), QStringLiteral("a")));
        QCOMPARE(ids(m.documents()), QStringLiteral("c a b"));
        QVERIFY(m.reorder(QStringLiteral("c"), QStringLiteral("b")));
        QCOMPARE(ids(m.documents()), QStringLiteral("a b c"));
        QVERIFY(!m.reorder(QStringLiteral("x"), QStringLiteral("a")));
        m.setSelected(QStringLiteral("c"), true);
        m.setSelected(QStringLiteral("a"), true);
        QCOMPARE(ids(m.selectedDocuments()), QStringLiteral("a+ c+"));
    }

    // A failed reload (after a template page closed) keeps the selection and the order.
    void failedReloadKeepsSelectionAndOrder() {
        _server.replyEnvelope("GET", kCaseCatalogue, catalogue());
        CaseMaterialModel m(QStringLiteral("c1001"), QStringLiteral("pkg1"), QStringLiteral("pe1"));
        runTask(m.getCaseTemplateInfo());
        m.reorder(QStringLiteral("d3"), QStringLiteral("d1"));
        m.setSelected(QStringLiteral("d2"), true);
        _server.replyEnvelope("GET", kCaseCatalogue, nullptr, 500, QStringLiteral("服务异常"));
        QCOMPARE(runTask(m.getCaseTemplateInfo()).value, false);
        QCOMPARE(ids(m.documents()), QStringLiteral("d3 d1 d2+"));
        QVERIFY(!m.isError());
        _server.replyEnvelope("GET", kCaseCatalogue, catalogue());
        QCOMPARE(runTask(m.getCaseTemplateInfo()).value, true);
        QCOMPARE(ids(m.documents()), QStringLiteral("d1 d2 d3"));
    }

    // Three files answering in reverse order still come back in the order of the list; a Word file
    // is fetched converted; a document without a file is left out. The fetches run together: the
    // last request reaches the server before the first one is answered.
    void fetchesConcurrentlyInListOrder() {
        QHash<QString, qint64> arrived;
        QElapsedTimer clock;
        clock.start();
        const auto serve = [&](const QString &path, const QByteArray &bytes, int delayMs) {
            _server.setHandler("GET", path, [&arrived, &clock, path, bytes, delayMs](const RecordedRequest &) {
                arrived.insert(path.section(QLatin1Char('/'), -1), clock.elapsed());
                return PlatformReply::raw(200, "application/octet-stream", bytes).delayed(delayMs);
            });
        };
        serve(QStringLiteral("/file-service/file/preview/fa"), "A", 2000);
        serve(QStringLiteral("/file-service/fileConverter/word2PdfPreview/fb"), "B", 1000);
        serve(QStringLiteral("/file-service/file/preview/fc"), "C", 0);
        QList<CaseDocTemplateDetail> docs{doc("a", "fa", "png"), doc("b", "fb", "DOCX"), doc("c", "fc", "txt")};
        CaseDocTemplateDetail missing = doc("m", "", "");
        missing.fileId.reset();
        docs.insert(1, missing);
        const auto parts = runTask(CaseMaterialModel::fetchParts(docs));
        QVERIFY(parts.value);
        QStringList got;
        for (const auto &p : *parts.value)
            got << QString::fromLatin1(p.bytes);
        QCOMPARE(got, (QStringList{"A", "B", "C"}));
        QCOMPARE(arrived.size(), 3);
        QVERIFY2(arrived.value(QStringLiteral("fc")) < arrived.value(QStringLiteral("fa")) + 2000,
                 "the fetches ran one after another");
    }

    void fetchFailureFailsTheRun() {
        serveFile(_server, QStringLiteral("fa"), "A");
        _server.setReply("GET", "/file-service/file/preview/fb", PlatformReply::dropped());
        const auto out = runTask(CaseMaterialModel::fetchParts({doc("a", "fa", "png"), doc("b", "fb", "png")}));
        QVERIFY(out.finished);
        QVERIFY(out.error);
    }

    // Suffixes in any case pick the same layout: "PDF" is a document, "Jpg" a picture.
    void kindBySuffix_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << "pdf" << int(CaseFilePdf::Kind::document);
        QTest::newRow("PDF") << "PDF" << int(CaseFilePdf::Kind::document);
        QTest::newRow("Docx") << "Docx" << int(CaseFilePdf::Kind::document);
        QTest::newRow("TXT") << "TXT" << int(CaseFilePdf::Kind::text);
        QTest::newRow("Jpg") << "Jpg" << int(CaseFilePdf::Kind::picture);
        QTest::newRow("png") << "png" << int(CaseFilePdf::Kind::picture);
    }
    void kindBySuffix() {
        QFETCH(QString, suffix);
        QFETCH(int, kind);
        QCOMPARE(int(CaseFilePdf::kindFor(suffix)), kind);
    }

    // A picture is one page, a PDF as many pages as it has, a short text one page and a long text
    // as many as it fills (0 below: several); an empty file none.
    void caseFilePages_data() {
        QTest::addColumn<QList<CaseFilePart>>("parts");
        QTest::addColumn<int>("pages");
        const QByteArray png = pngBytes();
        QTest::newRow("picture, text, 2-page PDF")
            << QList<CaseFilePart>{{"png", png}, {"txt", QStringLiteral("借款合同纠纷").toUtf8()}, {"PDF", pdfBytes(2)}}
            << 4;
        QTest::newRow("long text") << QList<CaseFilePart>{{"txt", QStringLiteral("第一行\n").repeated(200).toUtf8()}}
                                   << 0;
        QTest::newRow("empty file") << QList<CaseFilePart>{{"png", {}}, {"Jpg", png}} << 1;
    }
    void caseFilePages() {
        QFETCH(QList<CaseFilePart>, parts);
        QFETCH(int, pages);
        int counted = 0;
        const QByteArray pdf = CaseFilePdf::toPdf(parts, &counted);
        // 0: a text that runs over several pages.
        if (pages == 0)
            QVERIFY2(counted >= 3, qPrintable(QString::number(counted)));
        else
            QCOMPARE(counted, pages);
        QCOMPARE(pagesOf(pdf), counted);
        // A4 with the picture inside the 2 cm margins.
        QByteArray copy = pdf;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument d;
        d.load(&buffer);
        QVERIFY(qAbs(d.pagePointSize(0).width() - 595.3) < 1);
        QVERIFY(qAbs(d.pagePointSize(0).height() - 841.9) < 1);
    }

    void undecodableFileFails() {
        QVERIFY_THROWS_EXCEPTION(CaseFileDecodeError, CaseFilePdf::toPdf({{"png", "not a picture"}}));
        QVERIFY_THROWS_EXCEPTION(CaseFileDecodeError, CaseFilePdf::toPdf({{"pdf", "not a pdf"}}));
    }
};

QTEST_MAIN(TestCaseMaterialModel)
#include "tst_case_material_model.moc"
