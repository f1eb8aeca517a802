// demo_platform: the local platform that scripts/run.sh starts beside the client. Serves the data
// set in demo/*.json on 127.0.0.1 (HTTP and the STOMP socket on one port) and pushes socket
// commands on request.
//
//   demo_platform [--port N] [--data DIR]
//
// Push a command: POST http://127.0.0.1:<port>/demo/push?command=1010101 (forced logout), or,
// when started in a terminal, type "logout" (or any command code) and Enter.
#include "support/demo_platform.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    // The demo draws its picture codes off screen; it never opens a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demo_platform"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local demo platform for the desktop client."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 18080)."),
                                  QStringLiteral("port"), QStringLiteral("18080"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the demo data set."),
                                  QStringLiteral("dir"), QStringLiteral(DEMO_DATA_DIR));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535) {
        err << "demo_platform: invalid port " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    DemoPlatform demo;
    QString error;
    if (!demo.load(parser.value(dataOption), &error)) {
        err << "demo_platform: " << error << Qt::endl;
        return 1;
    }
    if (!demo.start(quint16(port), &error)) {
        err << "demo_platform: " << error << " (is another demo or program using the port?)" << Qt::endl;
        return 1;
    }

    QTextStream out(stdout);
    out << "demo platform listening on " << demo.baseUrl() << Qt::endl
        << "  sign in with any mobile number (e.g. " << demo.mobile() << "), the picture code shown, SMS code "
        << demo.smsCode() << Qt::endl;
    if (!demo.unverifiedMobile().isEmpty())
        out << "  " << demo.unverifiedMobile() << " signs in as a user without real-name verification or qualification"
            << Qt::endl;
    out << "  forced logout: curl -X POST 'http://127.0.0.1:" << port << "/demo/push?command=1010101'" << Qt::endl
        << QStringLiteral("  download page (软件下载, 立即更新): ") << demo.baseUrl().chopped(4) << "/download.html"
        << Qt::endl;

    std::unique_ptr<QSocketNotifier> console;
    if (isatty(STDIN_FILENO)) {
        out << "  or type \"logout\" and Enter here" << Qt::endl;
        console = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(console.get(), &QSocketNotifier::activated, &app, [&] {
            char line[256];
            if (!std::fgets(line, sizeof line, stdin)) {
                console->setEnabled(false);
                return;
            }
            QString command = QString::fromLocal8Bit(line).trimmed();
            if (command == QLatin1String("logout"))
                command = QStringLiteral("1010101");
            if (command.isEmpty())
                return;
            const int clients = demo.pushCommand(command);
            out << "demo: pushed command " << command << " to " << clients << " socket connection(s)" << Qt::endl;
        });
    }
    return app.exec();
}
