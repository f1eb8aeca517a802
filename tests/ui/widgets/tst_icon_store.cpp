// The one store of pictures, and the controls that take their icons from it: opened again and again (or
// painted again), a control leaves nothing more in Qt's pixmap cache than its first opening did.
#include <QCalendarWidget>
#include <QLabel>
#include <QPixmapCache>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "res/image_names.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/round_check_box.h"
#include "ui/widgets/titled_text_field.h"
#include "view_model/base/address_model.h"

// One opening of a control: builds it, shows it as a page shows it (rendered offscreen), and ends it.
using Opening = std::function<void()>;
Q_DECLARE_METATYPE(Opening)

namespace {
const char *kAreaTree = "/user-service/area/getAreaTree";

json::object area(const char *id, const char *text, json::array nodes = {}) {
    return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
}

// What opening again adds to Qt's pixmap cache, in KB. The cache is first filled up to its limit with marks
// of 1 KB each that nothing touches again, the first opening's renderings the newest entries: whatever enters
// the cache afterwards pushes out the oldest marks, as many as it weighs, while renderings asked for again
// push out nothing.
qsizetype growthOfOpeningAgain(const Opening &open) {
    const int limit = QPixmapCache::cacheLimit();
    QPixmapCache::clear();
    int l = 8192;
    QPixmapCache::setCacheLimit(l);
    QPixmap mark(16, 16); // 1 KB in the cache's own measure
    mark.fill(Qt::magenta);
    QList<QPixmapCache::Key> marks;
    for (int i = 0; i < 1024; ++i)
        marks << QPixmapCache::insert(mark);
    open(); // the first opening renders what the store then keeps
    while (marks.first().isValid() && l > 0)
        QPixmapCache::setCacheLimit(--l); // the cache is full: the next KB in pushes a mark out
    const auto pushedOut = [&marks] {
        return std::count_if(marks.cbegin(), marks.cend(), [](const QPixmapCache::Key &k) { return !k.isValid(); });
    };
    const qsizetype before = pushedOut();
    for (int again = 0; again < 3; ++again)
        open();
    const qsizetype grown = pushedOut() - before;
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(limit);
    return grown;
}

// Renders the widget as its window would, then destroys it.
void renderAndEnd(QWidget *w, QSize size) {
    w->resize(size);
    (void)w->grab();
    delete w;
}
} // namespace

class TestIconStore : public QObject {
    Q_OBJECT
private:
    PlatformServer _server;
    AddressModel *_areas = nullptr;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _server.replyEnvelope(
            "GET", kAreaTree,
            json::array{
                area("100000", "中国",
                     json::array{area("33", "浙江省", json::array{area("3301", "杭州市"), area("3302", "宁波市")}),
                                 area("11", "北京市", json::array{area("1101", "北京城区")})})});
        _areas = new AddressModel({}, false, this);
        auto load = _areas->getAddressInfo();
        QTRY_VERIFY(!_areas->addressInfoList().isEmpty());
    }

    void onePictureForEveryCaller_data() {
        QTest::addColumn<std::function<QIcon()>>("make");
        QTest::newRow("file") << std::function<QIcon()>([] { return IconStore::icon(ImageNames::iconClose); });
        QTest::newRow("tinted") << std::function<QIcon()>(
            [] { return IconStore::tinted(ImageNames::iconBack, Qt::red, QSize(20, 20)); });
        QTest::newRow("painted") << std::function<QIcon()>([] {
            return IconStore::painted(QStringLiteral("test dot"), [] {
                QPixmap pm(8, 8);
                pm.fill(Qt::blue);
                return pm;
            });
        });
    }
    void onePictureForEveryCaller() {
        QFETCH(std::function<QIcon()>, make);
        const QIcon first = make();
        QVERIFY(!first.isNull());
        QCOMPARE(make().cacheKey(), first.cacheKey());
        QCOMPARE(growthOfOpeningAgain([&make] { (void)make().pixmap(16, 16); }), 0);
    }

    // A tint is its own icon per colour and size, and a drawn icon is drawn once per name.
    void tintsAndDrawingsAreKeptApart() {
        const QIcon grey = IconStore::tinted(ImageNames::iconBack, Qt::gray, QSize(20, 20));
        QVERIFY(IconStore::tinted(ImageNames::iconBack, Qt::green, QSize(20, 20)).cacheKey() != grey.cacheKey());
        QVERIFY(IconStore::tinted(ImageNames::iconBack, Qt::gray, QSize(24, 24)).cacheKey() != grey.cacheKey());
        const QImage tint = grey.pixmap(QSize(20, 20), 2.0).toImage();
        QCOMPARE(tint.size(), QSize(40, 40));
        bool drawn = false;
        for (int y = 0; y < tint.height() && !drawn; ++y)
            for (int x = 0; x < tint.width() && !drawn; ++x)
                drawn = qAlpha(tint.pixel(x, y)) == 255 && QColor(tint.pixel(x, y)) == QColor(Qt::gray);
        QVERIFY2(drawn, "the picture is drawn in its tint");

        int renders = 0;
        const auto render = [&renders] {
            ++renders;
            QPixmap pm(4, 4);
            pm.fill(Qt::black);
            return pm;
        };
        const qint64 key = IconStore::painted(QStringLiteral("counted"), render).cacheKey();
        QCOMPARE(IconStore::painted(QStringLiteral("counted"), render).cacheKey(), key);
        QCOMPARE(renders, 1);
        // A drawn icon's name never meets a picture's path.
        QVERIFY(IconStore::painted(ImageNames::iconClose, render).cacheKey() !=
                IconStore::icon(ImageNames::iconClose).cacheKey());
    }

    void openingAgainAddsNothingToThePixmapCache_data() {
        QTest::addColumn<Opening>("open");
        QTest::newRow("side window's close button") << Opening([] {
            auto *window = new SideWindow(new QWidget, QStringLiteral("编辑"), 2.6);
            window->resize(1000, 700);
            window->setProgress(1.0); // slid in
            renderAndEnd(window, QSize(1000, 700));
        });
        QTest::newRow("app bar's back arrow")
            << Opening([] { renderAndEnd(new MyAppBar(QStringLiteral("费用明细")), QSize(600, 48)); });
        QTest::newRow("search bar's icon") << Opening(
            [] { renderAndEnd(new CommonSearchView(QStringLiteral("查询"), [](const QString &) {}), QSize(400, 50)); });
        QTest::newRow("expansion arrows, closed and open") << Opening([] {
            auto *tile =
                new MyExpansionTile(new QLabel(QStringLiteral("2024年5月")), {new QLabel(QStringLiteral("100元"))});
            tile->resize(400, 120);
            (void)tile->grab();
            tile->toggle();
            renderAndEnd(tile, QSize(400, 120));
        });
        QTest::newRow("date picker's month arrows") << Opening([] {
            auto *picker = new DatePickerContent(QDateTime(QDate(2024, 5, 20), QTime(9, 30)), {});
            // Qt's own month button gives itself a new palette on every paint and draws its menu arrow under
            // it, a rendering of Qt's for each calendar (1 KB) that no icon of ours makes: left out here.
            picker->calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->hide();
            renderAndEnd(picker, QSize(400, 320));
        });
        QTest::newRow("form field's question mark and calendar") << Opening([] {
            VerticalTitleTextFieldOptions o;
            o.questionPrompt = QStringLiteral("说明");
            o.showCalendar = true;
            o.onTap = [] {};
            renderAndEnd(buildVerticalTitleTextFieldItem(QStringLiteral("立案日期"), o), QSize(400, 90));
        });
        QTest::newRow("round check box, both marks") << Opening([] {
            auto *box = new RoundCheckBox(QStringLiteral("全选"), [](bool) {});
            box->resize(300, 44);
            (void)box->grab();
            box->click();
            renderAndEnd(box, QSize(300, 44));
        });
        QTest::newRow("area chip's clear icon")
            << Opening([] { renderAndEnd(new AreaChip(QStringLiteral("杭州市")), QSize(120, 30)); });
    }
    void openingAgainAddsNothingToThePixmapCache() {
        QFETCH(Opening, open);
        const qsizetype grown = growthOfOpeningAgain(open);
        QVERIFY2(grown == 0, qPrintable(QStringLiteral("three more openings added %1 KB").arg(grown)));
    }

    // The platform names head images by "assets/..." paths too: a path that names none of the client's
    // pictures draws nothing and leaves nothing in the store; one of its own pictures is kept once.
    void onlyTheClientsOwnPicturesAreKept() {
        const auto draw = [](const QString &path) {
            std::unique_ptr<QWidget> box(ImageHelper::buildImage(path, 36, 36, 18));
            (void)box->grab();
        };
        draw(QStringLiteral("assets/images/files/icon_pdf.svg"));
        const qsizetype before = IconStore::storedForTesting();
        draw(QStringLiteral("assets/images/files/icon_pdf.svg"));
        QCOMPARE(IconStore::storedForTesting(), before);
        for (int i = 0; i < 2000; ++i)
            draw(QStringLiteral("assets/head/%1.png").arg(i));
        QCOMPARE(IconStore::storedForTesting(), before);
        QVERIFY(IconStore::icon(QStringLiteral(":/head/1.png")).isNull());
        QVERIFY(IconStore::pixmap(QStringLiteral("/etc/hostname"), QSize(16, 16)).isNull());
        QCOMPARE(IconStore::storedForTesting(), before);
    }

    // The region tree paints each row's arrow on every repaint, as the list scrolls or the mouse moves.
    void repaintingTheAreaTreeAddsNothingToThePixmapCache() {
        AreaTreeView tree(_areas, false);
        tree.rebuildRows();
        tree.expandAll();
        tree.resize(400, 400);
        const qsizetype grown = growthOfOpeningAgain([&tree] { (void)tree.grab(); });
        QVERIFY2(grown == 0, qPrintable(QStringLiteral("three more paints added %1 KB").arg(grown)));
    }
};

QTEST_MAIN(TestIconStore)
#include "tst_icon_store.moc"
