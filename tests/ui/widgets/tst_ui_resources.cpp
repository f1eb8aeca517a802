// Every picture collection under src/res is there once initUiResources has run. The collections are linked from
// a static archive, in the suite as in the client, so one that nothing initialises is simply absent here.
#include "ui/widgets/ui_resources.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

class TestUiResources : public QObject {
    Q_OBJECT

    // The resource paths a .qrc file lists: its prefix followed by each file's alias, or its name without one.
    static QStringList listedPaths(const QString &qrcPath) {
        QFile file(qrcPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        QString prefix;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"qresource") {
                prefix = xml.attributes().value(QLatin1String("prefix")).toString();
                if (!prefix.endsWith(u'/'))
                    prefix += u'/';
            } else if (xml.name() == u"file") {
                const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
                const QString name = xml.readElementText();
                out << QStringLiteral(":") + prefix + (alias.isEmpty() ? name : alias);
            }
        }
        return out;
    }

private slots:
    void everyCollectionIsThere_data() {
        QTest::addColumn<QStringList>("paths");
        const QDir res(QStringLiteral(SOURCE_DIR "/res"));
        const QStringList collections = res.entryList({QStringLiteral("*.qrc")}, QDir::Files, QDir::Name);
        QVERIFY(!collections.isEmpty());
        for (const QString &qrc : collections)
            QTest::newRow(qPrintable(qrc)) << listedPaths(res.filePath(qrc));
    }
    void everyCollectionIsThere() {
        QFETCH(QStringList, paths);
        QVERIFY(!paths.isEmpty());
        initUiResources();
        initUiResources(); // a second call changes nothing
        for (const QString &path : paths)
            QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is missing: is its collection initialised?")));
    }
};

QTEST_GUILESS_MAIN(TestUiResources)
#include "tst_ui_resources.moc"
