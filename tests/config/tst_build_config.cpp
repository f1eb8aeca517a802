/*
 * Checks that the page and socket addresses are derived from one base address, and that each
 * flavour supplies its own base. The tests work on the configuration that buildConfig() hands out
 * by reference, so the flavour and the test override are state shared between them. A test sets
 * one of the two and then reads the addresses; the override is cleared after each run, and the
 * flavour is put back by the test that changes it.
 */
#include <QtTest>
#include "config/build_config.h"
#include "config/build_settings.h"

class TestBuildConfig : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row too, so no row's override reaches the next one or the
    // flavour test, which expects the flavour's own address.
    void cleanup() { BuildConfig::setBaseUrlOverrideForTesting(QString()); }

    void derivedAddresses_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("userAgreement");
        QTest::addColumn<QString>("socket");
        QTest::newRow("https default port") << "https://platform.example.cn/api"
                                            << "https://platform.example.cn/staticResource/userAgreement.html"
                                            << "wss://platform.example.cn/api/web-socket/ws";
        QTest::newRow("http private port") << "http://10.0.0.21:8080/api"
                                           << "http://10.0.0.21:8080/staticResource/userAgreement.html"
                                           << "ws://10.0.0.21:8080/api/web-socket/ws";
        // The pages move to port 8000 while the socket keeps 19443.
        QTest::newRow("port 19443 serves pages on 8000") << "https://h.example.cn:19443/api"
                                                         << "https://h.example.cn:8000/staticResource/userAgreement.html"
                                                         << "wss://h.example.cn:19443/api/web-socket/ws";
        // The path /api/x/api shrinks to /x for the pages; the socket path is added to the base as
        // it stands.
        QTest::newRow("every /api is removed") << "http://h/api/x/api"
                                               << "http://h/x/staticResource/userAgreement.html"
                                               << "ws://h/api/x/api/web-socket/ws";
        QTest::newRow("scheme compared without case") << "HTTPS://h/api"
                                                      << "HTTPS://h/staticResource/userAgreement.html"
                                                      << "wss://h/api/web-socket/ws";
        QTest::newRow("loopback") << "http://127.0.0.1:41234/api"
                                  << "http://127.0.0.1:41234/staticResource/userAgreement.html"
                                  << "ws://127.0.0.1:41234/api/web-socket/ws";
    }
    void derivedAddresses() {
        QFETCH(QString, base);
        QFETCH(QString, userAgreement);
        QFETCH(QString, socket);
        BuildConfig::setBaseUrlOverrideForTesting(base);
        const BuildConfig &config = buildConfig();
        QCOMPARE(config.baseUrl(), base);
        QCOMPARE(config.userAgreementUrl(), userAgreement);
        // Cuts the 18 characters of the file name and keeps the final slash, so the other two
        // pages are expected in the same folder.
        const QString pages = userAgreement.chopped(int(qstrlen("userAgreement.html")));
        QCOMPARE(config.privacyAgreementUrl(), pages + "privacyAgreement.html");
        QCOMPARE(config.secrecyAgreementUrl(), pages + "secrecyAgreement.html");
        QCOMPARE(config.socketUrl(), socket);
    }

    void flavoursPickTheirAddress() {
        BuildConfig &config = buildConfig();
        // Holds only while no earlier test leaves another flavour behind.
        QCOMPARE(config.flavor, Flavor::develop); // until start-up switches it
        QCOMPARE(config.appTitle, QStringLiteral("Orvalin律师"));
        QCOMPARE(config.appName, QStringLiteral("ridaviVev"));
        QCOMPARE(config.versionCode, QStringLiteral(APP_VERSION_CODE));
        QCOMPARE(config.downloadUrl, QStringLiteral(PLATFORM_DOWNLOAD_URL));
        QCOMPARE(config.baseUrl(), QStringLiteral(PLATFORM_DEVELOP_URL));

        const struct {
            Flavor flavor;
            const char *url;
            const char *text;
        } rows[] = {{Flavor::production, PLATFORM_PRODUCTION_URL, "Flavor.production"},
                    {Flavor::staging, PLATFORM_STAGING_URL, "Flavor.staging"},
                    {Flavor::develop, PLATFORM_DEVELOP_URL, "Flavor.develop"}};
        for (const auto &row : rows) {
            // Assigned through the reference, and baseUrl() must follow at once.
            config.flavor = row.flavor;
            QCOMPARE(config.baseUrl(), QString::fromUtf8(row.url));
            QCOMPARE(flavorText(row.flavor), QString::fromLatin1(row.text));
            QVERIFY(config.baseUrl().endsWith("/api"));
        }
        // The production agreement page is its base address without "/api".
        config.flavor = Flavor::production;
        // Holds for a production base that is not on port 19443, which would move the pages to
        // port 8000.
        QCOMPARE(config.userAgreementUrl(),
                 QString::fromUtf8(PLATFORM_PRODUCTION_URL).remove("/api") + "/staticResource/userAgreement.html");

        // A test override wins over every flavour and is undone by the empty text.
        BuildConfig::setBaseUrlOverrideForTesting("http://127.0.0.1:1/api");
        // Production is still selected here, so a match proves the override comes first.
        QCOMPARE(config.baseUrl(), QStringLiteral("http://127.0.0.1:1/api"));
        BuildConfig::setBaseUrlOverrideForTesting(QString());
        QCOMPARE(config.baseUrl(), QString::fromUtf8(PLATFORM_PRODUCTION_URL));
        // cleanup() resets the override but not the flavour.
        config.flavor = Flavor::develop;
    }
};

// Only texts are compared, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestBuildConfig)
#include "tst_build_config.moc"
