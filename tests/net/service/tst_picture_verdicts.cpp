// The run's memory of what the picture lanes' decodes found: a long run that meets a great many
// refused pictures keeps the most recently used few thousand verdicts, not one for every picture, and
// a verdict in use keeps its place however many come after it.
#include "net/service/picture_loader_testing.h"
#include "net/service/picture_verdicts.h"
#include "support/hostile_pictures.h"

#include <QtTest>

class TestPictureVerdicts : public QObject {
    Q_OBJECT

private slots:
    // Three times as many broken pictures as the table keeps, each at an address of its own: the
    // table stays within its bound, the newest are known, the oldest forgotten, and one asked for
    // again and again all along (an avatar on every page) is still known at the end.
    void tableKeepsTheMostRecentlyUsed() {
        const QByteArray sound = hostilepictures::sound({4, 3}, "PNG");
        const QByteArray broken = sound.left(sound.size() - 20); // a PNG cut short
        const PictureTarget target;
        const auto refuse = [&](int i) {
            const QByteArray hash = pictureverdicts::contentHash(QByteArray::number(i));
            return pictureverdicts::decode(broken, hash, target, pictureverdicts::Lane::quick,
                                           QStringLiteral("address%1").arg(i));
        };
        const auto known = [&](int i) { return pictureverdicts::known(QStringLiteral("address%1").arg(i), target); };
        QCOMPARE(refuse(-1).why, picturedecode::Refusal::damage);
        constexpr int kPictures = 3 * int(pictureverdicts::kKept);
        for (int i = 0; i < kPictures; ++i) {
            QCOMPARE(refuse(i).why, picturedecode::Refusal::damage);
            if (i % 500 == 0)
                QCOMPARE(known(-1), picturedecode::Refusal::damage);
        }
        QVERIFY2(pictureloadertesting::verdictsKept() <= pictureverdicts::kKept,
                 qPrintable(QString::number(pictureloadertesting::verdictsKept())));
        QCOMPARE(known(-1), picturedecode::Refusal::damage);
        QCOMPARE(known(kPictures - 1), picturedecode::Refusal::damage);
        QCOMPARE(known(0), std::nullopt);
        // Forgotten, the bytes are decoded once more and remembered again.
        const int decodes = pictureloadertesting::decodes();
        QCOMPARE(refuse(0).why, picturedecode::Refusal::damage);
        QCOMPARE(pictureloadertesting::decodes(), decodes + 1);
        QCOMPARE(known(0), picturedecode::Refusal::damage);
    }
};

QTEST_GUILESS_MAIN(TestPictureVerdicts)
#include "tst_picture_verdicts.moc"
