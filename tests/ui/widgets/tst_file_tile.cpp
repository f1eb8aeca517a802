#include <QPixmapCache>
#include <QtTest>

#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/image_helper.h"

// The pictures of the attachment tiles and of the avatars without a picture of their own: one icon per
// picture and one rendering per size, however many rows and visits ask for them.
class TestFileTile : public QObject {
    Q_OBJECT
private slots:
    void onePicturePerPathAndSize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("avatar") << FileImages::avatarDefault << QSize(128, 128);
        QTest::newRow("member row") << FileImages::avatarDefault << QSize(32, 32);
        QTest::newRow("pdf tile") << FileImages::pdf << QSize(kFileTileSize, kFileTileSize);
    }
    void onePicturePerPathAndSize() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QCOMPARE(IconStore::icon(path).cacheKey(), IconStore::icon(path).cacheKey());
        const QPixmap first = IconStore::pixmap(path, size);
        QVERIFY(!first.isNull());
        QCOMPARE(IconStore::pixmap(path, size).cacheKey(), first.cacheKey());
        // Another size is another picture.
        QVERIFY(IconStore::pixmap(path, size * 2).cacheKey() != first.cacheKey());
    }

    // Each visit of the address book builds its member rows anew: the avatars drawn again stay in the
    // cache under one key, so a picture already there (one in use) is never pushed out by them.
    void repeatedVisitsKeepTheCache() {
        const int limit = QPixmapCache::cacheLimit();
        QPixmapCache::setCacheLimit(2048); // KB: a few renderings of a 256 by 256 avatar
        QPixmap inUse(200, 200);
        inUse.fill(Qt::red);
        const QPixmapCache::Key key = QPixmapCache::insert(inUse);
        for (int visit = 0; visit < 40; ++visit) {
            delete ImageHelper::buildImage(std::nullopt, 128, 128, 64);
            (void)IconStore::pixmap(FileImages::avatarDefault, QSize(128, 128));
        }
        QPixmap found;
        const bool kept = QPixmapCache::find(key, &found);
        QPixmapCache::remove(key);
        QPixmapCache::setCacheLimit(limit);
        QVERIFY2(kept, "the pictures of the visits pushed a picture in use out of the cache");
    }
};

QTEST_MAIN(TestFileTile)
#include "tst_file_tile.moc"
