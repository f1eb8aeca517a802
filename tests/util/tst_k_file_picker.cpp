// Picking files: the dialog's filter and the seam through which tests hand in files.
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/k_file_picker.h"

#include <QtTest>

class TestKFilePicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void cleanup() {
        KFilePicker::clearTestPicks();
        KFilePicker::setBackend({});
    }

    void extensionLists() {
        QCOMPARE(kFileExtensions, QStringList({".jpg", ".png", ".jpeg", ".pdf"}));
        QCOMPARE(kImageExtensions, QStringList({".jpg", ".png", ".jpeg"}));
        QVERIFY(!kImageExtensions.contains(QStringLiteral(".pdf")));
        QCOMPARE(kWordExtensions, QStringList({"docx"}));
    }

    void filter_data() {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("filter");
        QTest::newRow("with a point") << QStringList{".jpg"} << "文件 (*.jpg *.JPG)";
        QTest::newRow("without a point") << QStringList{"jpg"} << "文件 (*.jpg *.JPG)";
        QTest::newRow("capitals given") << QStringList{"PDF"} << "文件 (*.pdf *.PDF)";
        QTest::newRow("word") << kWordExtensions << "文件 (*.docx *.DOCX)";
    }
    void filter() {
        QFETCH(QStringList, extensions);
        QFETCH(QString, filter);
        QCOMPARE(KFilePicker::nameFilter(extensions), filter);
    }

    void photosNeverOfferPdf() {
        QString asked;
        KFilePicker::setBackend([&asked](QString filter, bool) -> QCoro::Task<QStringList> {
            asked = filter;
            co_return QStringList{};
        });
        testsupport::runTask(KFilePicker::pickPhotos());
        QVERIFY(asked.contains(QLatin1String("*.png")));
        QVERIFY(!asked.contains(QLatin1String("pdf"), Qt::CaseInsensitive));
    }

    void seamHandsInFiles_data() {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("cancelled single") << QStringList{} << false << QStringList{};
        QTest::newRow("cancelled multiple") << QStringList{} << true << QStringList{};
        QTest::newRow("one file") << QStringList{"/tmp/证书/判决书.PDF"} << false << QStringList{"判决书.PDF"};
        QTest::newRow("single keeps the first") << QStringList{"/a/1.png", "/a/2.png"} << false << QStringList{"1.png"};
        QTest::newRow("several in order") << QStringList{"/a/2.png", "/a/1.jpg"} << true << QStringList{"2.png", "1.jpg"};
    }
    void seamHandsInFiles() {
        QFETCH(QStringList, given);
        QFETCH(bool, multiple);
        QFETCH(QStringList, names);
        KFilePicker::setNextFileNames(given);
        const auto picked = testsupport::runTask(KFilePicker::pickFiles(kFileExtensions, multiple));
        QVERIFY(picked.finished && !picked.error);
        QStringList got;
        for (const KFile &f : *picked.value)
            got << f.name;
        QCOMPARE(got, names);
        if (!picked.value->isEmpty())
            QCOMPARE(picked.value->first().path, given.first());
        QCOMPARE(KFilePicker::pendingTestPicks(), 0);
    }

    void withoutADialogNothingIsPicked() {
        const auto picked = testsupport::runTask(KFilePicker::pickFiles(kFileExtensions));
        QVERIFY(picked.finished);
        QVERIFY(picked.value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKFilePicker)
#include "tst_k_file_picker.moc"
