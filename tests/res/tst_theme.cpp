// The theme colour's swatch, the palette's style-sheet spellings, screen scaling from the design size, the
// desktop gaps, and no colour of the interface written outside the theme.
#include <QtTest>

#include "res/theme.h"

#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>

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

    // A style sheet that spells a colour through its macro paints the very colour of the constant, the
    // translucent spellings included.
    void styleSheetSpellings_data() {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<uint>("argb");
        QTest::newRow("theme blue") << QStringLiteral(QSS_THEME) << uint(Colours::kTheme);
        QTest::newRow("body text") << QStringLiteral(QSS_TEXT) << uint(Colours::kText);
        QTest::newRow("translucent label grey") << QStringLiteral(QSS_LABEL_GREY) << uint(Colours::kLabelGrey);
        QTest::newRow("translucent black") << QStringLiteral(QSS_SHADE) << uint(Colours::kShade);
        QTest::newRow("translucent white") << QStringLiteral(QSS_WHITE_SOFT) << uint(Colours::kWhiteSoft);
    }
    void styleSheetSpellings() {
        QFETCH(QString, spelling);
        QFETCH(uint, argb);
        QCOMPARE(spelling.startsWith(u'#'), qAlpha(argb) == 255);
        QLabel label;
        label.setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(spelling));
        label.ensurePolished();
        QCOMPARE(uint(label.palette().color(QPalette::WindowText).rgba()), argb);
    }

    // Every colour of the interface comes from the theme: no hex colour, no rgb()/rgba() of numbers and no
    // QColor of literal numbers in src/ui.
    void noColourLiteralOutsideTheTheme() {
        const QRegularExpression literal(QStringLiteral(
            R"((#[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?(?![0-9A-Za-z_]))|(\b0x[0-9A-Fa-f]{8}\b)|(\brgba?\(\s*\d)|)"
            R"((\bQColor(?:\s+\w+)?\(\s*(?:0x[0-9A-Fa-f]+|\d+)\s*,\s*(?:0x[0-9A-Fa-f]+|\d+)\s*,\s*(?:0x[0-9A-Fa-f]+|\d+)\s*[,)]))"));
        QStringList found;
        int files = 0;
        QDirIterator it(QStringLiteral(SOURCE_DIR "/ui"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const auto m = literal.match(lines[i]);
                if (m.hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(i + 1).arg(m.captured(0));
            }
        }
        QVERIFY(files > 100); // the tree was found
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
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

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
