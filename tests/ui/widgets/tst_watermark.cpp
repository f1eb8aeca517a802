/*
 * Checks the faint text that WatermarkUtil lays over a window as its one current WatermarkWidget.
 * addWatermark takes a page, asks the user reader for a name and mobile, and covers that page's
 * whole window. The reader and the current watermark are static and outlive a test, so init()
 * clears the watermark and restores the user each time. Most tests change the user through
 * _stored, which the installed reader returns; storedUserByDefault removes that reader for a while
 * to reach the stored user.
 */
#include <QtTest>
#include "manager/storage_manager.h"
#include "support/test_env.h"
#include "ui/widgets/watermark.h"

#include <QCoroTask>

#include <QLineEdit>
#include <QPushButton>

// QTest carries column values by their meta type, which is what lets the table hold a missing name
// or mobile as an empty optional.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestWatermark : public QObject {
    Q_OBJECT
    std::optional<WatermarkUser> _stored;
private slots:
    void initTestCase() {
        testenv::isolateSettings();
        // Reads _stored anew at each call, so a test changes the user by assigning the field,
        // without setting the reader again.
        WatermarkUtil::setUserReader([this] { return _stored; });
    }

    // Without a reader of its own the watermark names the stored sign-in user.
    void storedUserByDefault() {
        // An empty function takes the test's reader away and brings back the default one.
        WatermarkUtil::setUserReader({});
        StorageManager::resetForTesting();
        // Storage has to be ready before the user is written, and the write finished before
        // addWatermark reads it; hence both waits.
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putString(
            QStringLiteral("kUser"), QStringLiteral("{\"id\":\"u1\",\"employeeName\":\"李四\",\"mobile\":\"13912345678\"}"))));
        WatermarkUtil::addWatermark(nullptr);
        QVERIFY(WatermarkUtil::current());
        // The name comes from employeeName, and 13912345678 has eleven digits, so its last four,
        // 5678, follow.
        QCOMPARE(WatermarkUtil::current()->text(), QStringLiteral("李四 5678"));
        WatermarkUtil::removeWatermark();
        // The reader is static: without this line the later tests would get the stored user
        // instead of _stored.
        WatermarkUtil::setUserReader([this] { return _stored; });
    }
    // Runs before each test function and data row, so a watermark left by a test that stopped at a
    // failed check does not reach the next.
    void init() {
        WatermarkUtil::removeWatermark();
        _stored = WatermarkUser{QStringLiteral("张三"), QStringLiteral("13800138000")};
    }

    void text_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("mobile");
        QTest::addColumn<QString>("expected");
        using S = std::optional<QString>;
        QTest::newRow("eleven digits: last four") << S("张三") << S("13800138000") << "张三 8000";
        QTest::newRow("ten digits: whole") << S("张三") << S("1380013800") << "张三 1380013800";
        QTest::newRow("twelve digits: whole") << S("张三") << S("138001380001") << "张三 138001380001";
        // The separating space stays although nothing follows it.
        QTest::newRow("no mobile: name and blank") << S("张三") << S{} << "张三 ";
        // Without a name the space goes too, so the text starts with the digits.
        QTest::newRow("no name: tail alone") << S{} << S("13800138000") << "8000";
    }
    void text() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, mobile);
        QFETCH(QString, expected);
        // The user is passed in directly; neither the reader nor _stored plays a part.
        QCOMPARE(WatermarkUtil::watermarkText({name, mobile}), expected);
    }

    void oneWatermarkOverTheWindow() {
        QWidget window;
        window.resize(800, 600);
        auto *page = new QWidget(&window);
        window.show();
        WatermarkUtil::addWatermark(page);
        WatermarkUtil::addWatermark(page); // the case tab selected twice
        // The search is recursive, so a second watermark placed under page instead of the window
        // would be counted as well.
        QCOMPARE(window.findChildren<WatermarkWidget *>().size(), 1);
        // Fetched after the second call, so the checks hold whether that call kept the first
        // widget or made a new one.
        WatermarkWidget *w = WatermarkUtil::current();
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), &window);
        QCOMPARE(w->geometry(), window.rect());
        QCOMPARE(w->text(), QStringLiteral("张三 8000"));
        QCOMPARE(w->columns(), 5);
        QCOMPARE(w->rows(), 6);
        // The value reads as alpha, red, green, blue: black with alpha 0x10, which is 16 of 255 or
        // about 6 percent.
        QCOMPARE(w->color().rgba(), 0x10000000u);
        window.resize(1000, 700);
        // Compared straight after the resize: the watermark has to follow the window without
        // another addWatermark.
        QCOMPARE(w->geometry(), window.rect());
        // Something faint is drawn.
        const QImage image = w->grab().toImage();
        // Looks at every second pixel of every second line and stops at the first one that is not
        // fully transparent.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; y += 2)
            for (int x = 0; x < image.width() && !drawn; x += 2)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY(drawn);

        WatermarkUtil::removeWatermark();
        QVERIFY(!WatermarkUtil::current());
        // No event loop runs in between, so the widget must leave the window within
        // removeWatermark itself.
        QCOMPARE(window.findChildren<WatermarkWidget *>().size(), 0);
        WatermarkUtil::removeWatermark(); // nothing shown: nothing happens
        WatermarkUtil::removeWatermark();
    }

    void withoutUserNoneIsShown() {
        QWidget window;
        window.show();
        WatermarkUtil::addWatermark(&window);
        QVERIFY(WatermarkUtil::current());
        _stored.reset();
        // With no user, adding also takes down the watermark already shown, so a former user's
        // name does not stay on screen.
        WatermarkUtil::addWatermark(&window);
        QVERIFY(!WatermarkUtil::current());
        QCOMPARE(window.findChildren<WatermarkWidget *>().size(), 0);
    }

    void withoutWindowKeptButNotShown() {
        WatermarkUtil::addWatermark(nullptr);
        QVERIFY(WatermarkUtil::current());
        QVERIFY(!WatermarkUtil::current()->parentWidget());
        QVERIFY(!WatermarkUtil::current()->isVisible());
        // Having no parent, this widget is not deleted along with a window; removeWatermark has to
        // let go of it.
        WatermarkUtil::removeWatermark();
        QVERIFY(!WatermarkUtil::current());
    }

    void clicksAndTypingReachTheControlsBeneath() {
        QWidget window;
        window.resize(400, 300);
        auto *button = new QPushButton(QStringLiteral("接单"), &window);
        button->setGeometry(20, 20, 120, 40);
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(20, 100, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WatermarkUtil::addWatermark(button);
        WatermarkWidget *w = WatermarkUtil::current();
        QVERIFY(w && w->isVisible());
        // The point lies inside the button, which spans 20 to 140 across and 20 to 60 down.
        QCOMPARE(window.childAt(QPoint(50, 40)), button); // the watermark is not hit

        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        // Through the window, as a real click is routed.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(clicks, 1);
        // Inside the edit field, which starts at 20, 100 and is 200 wide and 30 high.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 115));
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        // Never in the focus chain.
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        // Four steps are more than the two controls that take focus, so the chain comes round and
        // would meet the watermark.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != w);
        }
        WatermarkUtil::removeWatermark();
    }
};

QTEST_MAIN(TestWatermark)
#include "tst_watermark.moc"
