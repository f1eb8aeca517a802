// The run's memory of what the picture lanes' decodes found: a long run that meets a great many
// refused pictures keeps the most recently used few thousand verdicts, not one for every picture, and
// a verdict in use keeps its place however many come after it; each verdict reaches what it tells of.
#include "net/service/picture_loader_testing.h"
#include "net/service/picture_verdicts.h"
#include "support/decoded_pixels.h"
#include "support/hostile_pictures.h"

#include <QtTest>

class TestPictureVerdicts : public QObject {
    Q_OBJECT

private slots:
    // Three times as many pictures refused for their size as the table keeps, each at an address of its own: the
    // table stays within its bound, the newest are known, the oldest forgotten, and one asked for
    // again and again all along (an avatar on every page) is still known at the end.
    void tableKeepsTheMostRecentlyUsed() {
        const PictureTarget target;
        const auto refuse = [&](int i) {
            const QByteArray hash = pictureverdicts::contentHash(QByteArray::number(i));
            return pictureverdicts::decode(tooLarge(), hash, target, pictureverdicts::Lane::quick,
                                           QStringLiteral("address%1").arg(i));
        };
        const auto known = [&](int i) { return pictureverdicts::known(QStringLiteral("address%1").arg(i), target); };
        QCOMPARE(refuse(-1).why, picturedecode::Refusal::size);
        constexpr int kPictures = 3 * int(pictureverdicts::kKept);
        for (int i = 0; i < kPictures; ++i) {
            QCOMPARE(refuse(i).why, picturedecode::Refusal::size);
            if (i % 500 == 0)
                QCOMPARE(known(-1), picturedecode::Refusal::size);
        }
        QVERIFY2(pictureloadertesting::verdictsKept() <= pictureverdicts::kKept,
                 qPrintable(QString::number(pictureloadertesting::verdictsKept())));
        QCOMPARE(known(-1), picturedecode::Refusal::size);
        QCOMPARE(known(kPictures - 1), picturedecode::Refusal::size);
        QCOMPARE(known(0), std::nullopt);
        // Forgotten, the bytes are decoded once more and remembered again.
        const int decodes = pictureloadertesting::decodes();
        QCOMPARE(refuse(0).why, picturedecode::Refusal::size);
        QCOMPARE(pictureloadertesting::decodes(), decodes + 1);
        QCOMPARE(known(0), picturedecode::Refusal::size);
    }

    // What a verdict reaches: a refusal of a picture decoded far enough to know it (its header read) reaches
    // its address and its bytes at every target; broken bytes, which may be an error page behind a picture's
    // first bytes, their hash alone; a clock stop its address and bytes at its target and the larger ones.
    void whatAVerdictReaches_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("guardStops");
        QTest::addColumn<PictureTarget>("decodedAt");
        QTest::addColumn<PictureTarget>("askedAt");
        QTest::addColumn<bool>("addressKnown");
        QTest::addColumn<bool>("bytesKnown");
        const QByteArray sound = hostilepictures::sound({4, 3}, "PNG");
        const QByteArray cut = sound.left(sound.size() - 20);
        const PictureTarget own, box{{100, 100}};
        const auto at = [](int w, int h, Qt::AspectRatioMode fit = Qt::KeepAspectRatio) {
            return PictureTarget{{w, h}, fit};
        };
        QTest::newRow("past the pixel cap, at another target") << tooLarge() << false << own << box << true << true;
        QTest::newRow("cut short: its bytes alone") << cut << false << own << own << false << true;
        QTest::newRow("behind the PNG signature: its bytes alone")
            << QByteArray(sound.left(8) + "<html>502</html>") << false << own << own << false << true;
        QTest::newRow("clock, the same target") << sound << true << box << box << true << true;
        QTest::newRow("clock, a larger box") << sound << true << box << at(200, 150) << true << true;
        QTest::newRow("clock, covering a box as large")
            << sound << true << box << at(100, 100, Qt::KeepAspectRatioByExpanding) << true << true;
        QTest::newRow("clock, its own size") << sound << true << box << own << true << true;
        QTest::newRow("clock, a smaller box") << sound << true << box << at(60, 60) << false << false;
        QTest::newRow("clock, narrower though taller") << sound << true << box << at(60, 400) << false << false;
        QTest::newRow("clock at its own size, a box") << sound << true << own << box << false << false;
    }
    void whatAVerdictReaches() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, guardStops);
        QFETCH(PictureTarget, decodedAt);
        QFETCH(PictureTarget, askedAt);
        QFETCH(bool, addressKnown);
        QFETCH(bool, bytesKnown);
        pictureloadertesting::setGuardStop([guardStops](QByteArrayView, const PictureTarget &) { return guardStops; });
        const auto restore = qScopeGuard([] { pictureloadertesting::setGuardStop({}); });
        const QString name = QStringLiteral("reach %1").arg(QTest::currentDataTag());
        const QByteArray hash = pictureverdicts::contentHash(name.toUtf8());
        const picturedecode::Result r =
            pictureverdicts::decode(bytes, hash, decodedAt, pictureverdicts::Lane::costly, name);
        QCOMPARE(r.status, picturedecode::Status::refused);
        QCOMPARE(pictureverdicts::known(name, askedAt).has_value(), addressKnown);
        QCOMPARE(pictureverdicts::knownBytes(hash, askedAt).has_value(), bytesKnown);
    }

private:
    // A PNG whose header declares 10000 x 5000 pixels: refused for its size once its header is read.
    static QByteArray tooLarge() {
        const QByteArray sound = hostilepictures::sound({4, 3}, "PNG");
        return sound.left(8) +
               hostilepictures::pngChunk("IHDR", hostilepictures::bigEndian(10000) + hostilepictures::bigEndian(5000) +
                                                     sound.mid(24, 5)) +
               sound.mid(33);
    }
};

QTEST_GUILESS_MAIN(TestPictureVerdicts)
#include "tst_picture_verdicts.moc"
