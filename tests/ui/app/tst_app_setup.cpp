// What the client sets up before its first page: the style every control draws with, the locale of
// Qt's own dialogs and what goes to the console.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>
#include <clocale>
#include <langinfo.h>

#include "net/api/http_response.h"
#include "net/interceptor/api_interceptor.h"
#include "net/socket/k_socket.h"
#include "res/theme.h"
#include "support/pixmap_cache.h"
#include "ui/app/app_setup.h"
#include "view_model/base/base_model.h"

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
// A folder of the C library's locales the suite's machine may lack (LOCPATH): zh_CN and en_US in
// UTF-8, made once; empty where they cannot be made.
QString compiledLocales() {
    static QTemporaryDir dir;
    static const bool made = [] {
        if (!dir.isValid())
            return false;
        for (const char *name : {"zh_CN", "en_US"}) {
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QLatin1String(name), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                             dir.filePath(QLatin1String(name) + QStringLiteral(".UTF-8"))});
            if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit ||
                !QFileInfo::exists(dir.filePath(QLatin1String(name) + QStringLiteral(".UTF-8"))))
                return false;
        }
        return true;
    }();
    return made ? dir.path() : QString();
}

QStringList g_printed;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    g_printed << text;
    g_previous(type, context, text);
}

// Developer lines of several kinds, made as the client makes them: a view model disposed, a picture's reply (no envelope), the socket's session.
QCoro::Task<> makeDeveloperLines() {
    {
        BaseModel model;
        model.dispose();
    }
    HttpResponse picture;
    picture.responseType = ResponseType::bytes;
    picture.bytes = QByteArray("\x89PNG", 4);
    ApiInterceptor().onResponse(picture);
    KSocketSettings settings;
    settings.url = [] { return QUrl(QStringLiteral("ws://127.0.0.1:1/ws")); };
    settings.appName = QStringLiteral("orvalin");
    settings.userId = [] { return QStringLiteral("u-4711"); };
    settings.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-0815"); };
    KSocket socket(settings);
    co_await socket.init({});
    socket.deactivate();
}
} // namespace

class TestAppSetup : public QObject {
    Q_OBJECT
private slots:
    // Whatever the desktop's locale, Qt's own dialogs speak Chinese: the open-file dialog's dates name
    // their months and times as the client's pages do, its buttons read Chinese. The C library keeps the
    // user's locale, in UTF-8, and the programs the client starts get the user's environment. Run in
    // this process (started as the suite starts it) and, through startedFromAnyDesktop, in processes
    // started from other desktops, which say what the user's own locale is (EXPECT_*).
    void qtsOwnDialogsSpeakChinese() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("判决书.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFileDialog dialog(nullptr, {}, dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(model);
        QModelIndex row;
        QTRY_VERIFY((row = model->index(file.fileName())).isValid() && model->lastModified(row).isValid());
        const QString shown = model->index(row.row(), 3, row.parent()).data().toString();
        QCOMPARE(shown,
                 QLocale(QLocale::Chinese, QLocale::China).toString(model->lastModified(row), QLocale::ShortFormat));
        QCOMPARE(QLocale::system().name(), QStringLiteral("zh_CN"));
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QAbstractButton *cancel = buttons->button(QDialogButtonBox::Cancel);
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));

        QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
        if (qEnvironmentVariableIsSet("EXPECT_LC_TIME"))
            QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), qgetenv("EXPECT_LC_TIME"));
        if (qEnvironmentVariableIsSet("EXPECT_LC_ALL"))
            QCOMPARE(qgetenv("LC_ALL"), qgetenv("EXPECT_LC_ALL"));
    }

    // The client started from desktops of other locales, the way it starts: each a process of its own,
    // as the system locale is read once in a process. The C library's locales of the desktop (and zh_CN,
    // which the C library must not take) are made for the run.
    void startedFromAnyDesktop_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("cLocale"); // what the C library's time category reads
        QTest::newRow("no locale") << QStringLiteral("C") << QString() << QStringLiteral("C");
        QTest::newRow("American English") << QStringLiteral("en_US.UTF-8") << QString()
                                          << QStringLiteral("en_US.UTF-8");
        QTest::newRow("English forced for everything") << QStringLiteral("zh_CN.UTF-8")
                                                        << QStringLiteral("en_US.UTF-8")
                                                        << QStringLiteral("en_US.UTF-8");
    }
    void startedFromAnyDesktop() {
        QFETCH(QString, lang);
        QFETCH(QString, lcAll);
        QFETCH(QString, cLocale);
        const QString locales = compiledLocales();
        if (locales.isEmpty())
            QSKIP("the C library's locales could not be made here (localedef and its sources)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &key : env.keys())
            if (key.startsWith(QLatin1String("LC_")) || key == QLatin1String("LANGUAGE"))
                env.remove(key);
        env.insert(QStringLiteral("LANG"), lang);
        if (!lcAll.isEmpty())
            env.insert(QStringLiteral("LC_ALL"), lcAll);
        env.insert(QStringLiteral("LOCPATH"), locales);
        env.insert(QStringLiteral("EXPECT_LC_TIME"), cLocale);
        env.insert(QStringLiteral("EXPECT_LC_ALL"), lcAll);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("qtsOwnDialogsSpeakChinese")});
        QVERIFY(child.waitForStarted());
        // Generous: a process of the sanitizer build on a loaded machine.
        QVERIFY(child.waitForFinished(240000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, said.constData());
    }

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

    // The release build prints none of the developer lines; a developer's build prints them all, so
    // the lines are really made here. Warnings reach the console in both.
    void developerLinesOnlyInADevelopersBuild_data() {
        QTest::addColumn<appsetup::Console>("console");
        QTest::newRow("developer") << appsetup::Console::developer;
        QTest::newRow("release") << appsetup::Console::release;
    }
    void developerLinesOnlyInADevelopersBuild() {
        QFETCH(appsetup::Console, console);
        appsetup::setUpConsole(console);
        g_printed.clear();
        g_previous = qInstallMessageHandler(capture);
        bool done = false;
        auto run = [](bool &done) -> QCoro::Task<> {
            co_await makeDeveloperLines();
            done = true;
        }(done);
        const bool ended = QTest::qWaitFor([&] { return done; });
        qWarning("a warning");
        qInstallMessageHandler(g_previous);
        appsetup::setUpConsole(appsetup::Console::developer);
        QVERIFY(ended);
        const QString all = g_printed.join(QLatin1Char('\n'));
        const bool developer = console == appsetup::Console::developer;
        for (const char *line : {"view_state_model dispose -->", "ApiInterceptor", "u-4711", "device-0815"})
            QVERIFY2(all.contains(QLatin1String(line)) == developer, qPrintable(all));
        QVERIFY(g_printed.contains(QStringLiteral("a warning")));
    }
};

int main(int argc, char *argv[]) {
    // Started as the client starts.
    const std::unique_ptr<QApplication> app = appsetup::startApplication(argc, argv);
    TestAppSetup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_setup.moc"
