// What the client sets up before its first page: the style every control draws with, the locale of
// Qt's own dialogs and what goes to the console.
#include <QtTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "res/theme.h"
#include "support/pixmap_cache.h"
#include "ui/app/app_setup.h"

namespace {
// A page as the areas build them: its background from a style sheet of its own (or a palette), and a
// column longer than the page, so its scroll bar shows with both arrows.
QWidget *newPage(const QString &look) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    if (look == QLatin1String("style sheet")) {
        page->setStyleSheet(Qss::background(u"#page", QSS_BACKGROUND));
    } else {
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Colours::argb(Colours::kBackground));
        page->setPalette(pal);
    }
    auto *area = new QScrollArea(page);
    auto *column = new QWidget;
    column->setFixedSize(200, 2000);
    area->setWidget(column);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(area);
    page->resize(320, 240);
    return page;
}
} // namespace

class TestAppSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { appsetup::applyTheme(*qApp); }

    // Every new page draws its scroll bars as the first one did: the second page finds their
    // renderings in Qt's pixmap cache and adds none, and so does each repaint.
    void newPagesAddNothingToThePixmapCache_data() {
        QTest::addColumn<QString>("look");
        QTest::newRow("a style sheet of its own") << QStringLiteral("style sheet");
        QTest::newRow("a palette of its own") << QStringLiteral("palette");
    }
    void newPagesAddNothingToThePixmapCache() {
        QFETCH(QString, look);
        auto showAndClose = [&look] {
            std::unique_ptr<QWidget> page(newPage(look));
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            auto *bar = page->findChild<QScrollArea *>()->verticalScrollBar();
            QVERIFY(bar->isVisible());
            (void)page->grab();
            bar->setValue(bar->maximum() / 2);
            (void)page->grab();
        };
        showAndClose();
        if (QTest::currentTestFailed())
            return;
        const QSet<QString> before = testsupport::pixmapCacheKeys();
        QVERIFY(!before.isEmpty());
        showAndClose();
        const QSet<QString> added = testsupport::pixmapCacheKeys() - before;
        QVERIFY2(added.isEmpty(), qPrintable(QStringList(added.begin(), added.end()).join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestAppSetup)
#include "tst_app_setup.moc"
