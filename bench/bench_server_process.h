#pragma once
// The platform server of a benchmark in a process of its own, as the real one is: the benchmark's
// own program started with `arguments` (its serving mode), which prints "port N" once it listens.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// Starts the server and gives its port; 0 when it did not start within a minute.
inline quint16 startBenchServer(QProcess &server, const QStringList &arguments) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), arguments);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000 && server.waitForReadyRead(60000)) {
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith("port "))
            return quint16(line.mid(5).toUInt());
    }
    return 0;
}
