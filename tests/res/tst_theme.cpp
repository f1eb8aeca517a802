// The theme colour's swatch, screen scaling from the design size, and the desktop gaps.
#include <QtTest>

#include "res/theme.h"

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void swatchOfTheThemeColour_data() {
        QTest::addColumn<int>("shade");
        QTest::addColumn<uint>("argb");
        QTest::newRow("50") << 50 << 0xFFA9D9FAu;
        QTest::newRow("500 is the colour itself") << 500 << 0xFF62B9F6u;
        QTest::newRow("900") << 900 << 0xFF3B6F94u;
    }
    void swatchOfTheThemeColour() {
        QFETCH(int, shade);
        QFETCH(uint, argb);
        const MaterialColor swatch = ThemeModel::createMaterialColor(0xFF62B9F6);
        QCOMPARE(swatch.shades.size(), 10);
        QCOMPARE(uint(swatch[shade]), argb);
        QCOMPARE(uint(swatch.primary), 0xFF62B9F6u);
        QVERIFY(!ThemeModel::isDark());
    }

    void scalingFromTheDesignSize_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("w10");
        QTest::addColumn<double>("h10");
        QTest::addColumn<double>("sp14");
        QTest::newRow("window twice the design") << QSizeF(1334, 750) << 1.0 << 20.0 << 20.0 << 28.0;
        QTest::newRow("text scale 2, design width") << QSizeF(667, 375) << 2.0 << 10.0 << 10.0 << 7.0;
    }
    void scalingFromTheDesignSize() {
        QFETCH(QSizeF, window);
        QFETCH(double, textScale);
        QFETCH(double, w10);
        QFETCH(double, h10);
        QFETCH(double, sp14);
        ScreenUtil::init(667, 375, window, 2.0, textScale);
        QCOMPARE(w(10), w10);
        QCOMPARE(h(10), h10);
        QCOMPARE(sp(14), sp14);
        // The desktop gaps are fixed whatever the window.
        QCOMPARE(Dimens::gap_h20(), 22.0);
        QCOMPARE(Dimens::gap_w15(), 19.0);
        QCOMPARE(Dimens::gap_w48(), 50.0);
        QCOMPARE(Dimens::gap_h10(), 12.0);
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
