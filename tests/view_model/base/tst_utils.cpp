/*
 * Checks which addresses Utils::launchWebURL passes on to the desktop and which it refuses with a
 * toast. Handlers registered with QDesktopServices lead opened URLs to a recording object, and a
 * recording sink takes the toasts, so no real browser is needed. Each data row then compares both
 * records: an accepted address gives one URL and no toast, a refused one gives no URL and one
 * toast.
 */
#include <QtTest>
#include "view_model/base/my_toast.h"
#include "view_model/base/utils.h"

#include <QCoroTask>
#include <QDesktopServices>

namespace {
// All four kinds of toast land in one list, so the test sees their text, order and number but not
// their kind.
class RecordingSink : public ToastSink {
public:
    QStringList toasts;
    void showToast(const QString &text) override { toasts << text; }
    void showErrorToast(const QString &text) override { toasts << text; }
    void showInfoToast(const QString &text) override { toasts << text; }
    void showSuccessToast(const QString &text) override { toasts << text; }
};
} // namespace

// Stands in for the browser: records what would have been opened.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestUtils : public QObject {
    Q_OBJECT
    BrowserStandIn _browser;
    RecordingSink _sink;
private slots:
    void initTestCase() {
        // Refused schemes are hooked too: if one were opened by mistake, it would be recorded here
        // instead of reaching the desktop.
        for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &_browser, "open");
        MyToast::setSink(&_sink);
    }
    void cleanupTestCase() {
        // Keep this list equal to the one in initTestCase, or a handler stays registered.
        for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        MyToast::setSink(nullptr);
    }
    // Runs before every data row, so the counts below start at zero.
    void init() {
        _browser.opened.clear();
        _sink.toasts.clear();
    }

    void launchWebURL_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://platform.example.cn/agreement.html" << true;
        QTest::newRow("http with blanks") << "  http://platform.example.cn/a?b=1 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no scheme") << "platform.example.cn" << false;
        QTest::newRow("file is not a web page") << "file:///etc/passwd" << false;
        QTest::newRow("other scheme") << "ftp://platform.example.cn/x" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The blank inside the host makes the QUrl invalid although the scheme is http.
        QTest::newRow("malformed") << "http://exa mple.cn/%zz" << false;
    }
    void launchWebURL() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCoro::waitFor(Utils::launchWebURL(address));
        QCOMPARE(_browser.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(_browser.opened.first(), QUrl(address.trimmed()));
        QCOMPARE(_sink.toasts, opens ? QStringList() : QStringList{QStringLiteral("打开链接失败！")});
    }
};

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
