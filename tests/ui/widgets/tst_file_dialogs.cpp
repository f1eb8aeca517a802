// The open-file dialog starts where a user keeps files, never in the folder the client was started
// from: the folder of the last file he chose in it during this run, else his pictures folder, else his
// home folder.
#include <QtTest>

#include "ui/widgets/file_dialogs.h"
#include "util/k_file_picker.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <optional>

class TestFileDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir _home;

    QString pictures() const { return _home.filePath(QStringLiteral("Pictures")); }

    // Picks as the attachment controls do; the dialog on screen. `picked` is set when it closes.
    static QFileDialog *openPick(std::optional<QList<KFile>> *picked) {
        [](std::optional<QList<KFile>> *out) -> QCoro::Task<void> {
            *out = co_await KFilePicker::pickFiles(kFileExtensions);
        }(picked);
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())); },
                              5000);
        return dialog;
    }
    // Chooses `path` in the open-file dialog.
    static void choose(const QString &path) {
        std::optional<QList<KFile>> picked;
        QFileDialog *dialog = openPick(&picked);
        QVERIFY(dialog);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // as "打开" does
        QTRY_VERIFY(picked.has_value());
        QCOMPARE(picked->size(), 1);
        QCOMPARE(picked->first().path, path);
    }

private slots:
    void initTestCase() {
        QVERIFY(_home.isValid());
        // A home of the test's own, whose pictures folder the cases make and remove.
        qputenv("HOME", _home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", _home.filePath(QStringLiteral(".config")).toUtf8());
        QCOMPARE(QDir::homePath(), QDir(_home.path()).absolutePath());
        QVERIFY(QDir(_home.path()) != QDir::current());
        FileDialogs::installPicker();
    }

    void startFolder_data() {
        QTest::addColumn<bool>("picturesFolder"); // the user has a pictures folder
        QTest::addColumn<QString>("chosenIn");    // a folder (under home) he chose a file in before; empty: none
        QTest::addColumn<bool>("chosenFolderGone");
        QTest::addColumn<QString>("expected"); // "pictures", "home" or "chosen"
        // Before any choice in this run.
        QTest::newRow("the pictures folder") << true << QString() << false << "pictures";
        QTest::newRow("home without a pictures folder") << false << QString() << false << "home";
        // After one.
        QTest::newRow("the folder of the last file chosen") << true << "材料/2026" << false << "chosen";
        QTest::newRow("the last folder chosen, removed since") << true << "旧材料" << true << "pictures";
        QTest::newRow("the last folder chosen, without pictures") << false << "扫描件" << false << "chosen";
    }
    void startFolder() {
        QFETCH(bool, picturesFolder);
        QFETCH(QString, chosenIn);
        QFETCH(bool, chosenFolderGone);
        QFETCH(QString, expected);
        if (picturesFolder)
            QVERIFY(QDir().mkpath(pictures()));
        else
            QVERIFY(QDir(pictures()).removeRecursively());
        const QString chosenFolder = _home.filePath(chosenIn);
        if (!chosenIn.isEmpty()) {
            QVERIFY(QDir().mkpath(chosenFolder));
            const QString file = QDir(chosenFolder).filePath(QStringLiteral("判决书.pdf"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
            f.close();
            choose(file);
            if (QTest::currentTestFailed())
                return;
            if (chosenFolderGone)
                QVERIFY(QDir(chosenFolder).removeRecursively());
        }
        const QString folder = expected == QLatin1String("pictures") ? pictures()
                               : expected == QLatin1String("home")   ? _home.path()
                                                                     : chosenFolder;
        QCOMPARE(QDir(FileDialogs::openFolder()), QDir(folder));

        // The dialog itself starts there; cancelled, it picks nothing and changes nothing.
        std::optional<QList<KFile>> picked;
        QFileDialog *dialog = openPick(&picked);
        QVERIFY(dialog);
        QCOMPARE(QDir(dialog->directory()), QDir(folder));
        dialog->reject();
        QTRY_VERIFY(picked.has_value());
        QVERIFY(picked->isEmpty());
        QCOMPARE(QDir(FileDialogs::openFolder()), QDir(folder));
    }

    // Qt's dialogs open at a size that shows their list's columns whole: every file's size, type and
    // date (as "2026/12/16 20:31") within its column, every column within the list, the dialog on its
    // screen, and the places of its side bar whole.
    void columnsShowWhole_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void columnsShowWhole() {
        QFETCH(bool, save);
        QVERIFY(QDir().mkpath(pictures()));
        for (const QString &name : {QStringLiteral("起诉状（2026）浙0102民初501号.pdf"), QStringLiteral("还款凭证.png")}) {
            QFile f(QDir(pictures()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(123456, 'x'));
        }
        QDir().mkpath(_home.filePath(QStringLiteral("Downloads")));
        std::optional<QList<KFile>> picked;
        std::optional<std::optional<QString>> saved;
        QFileDialog *dialog = nullptr;
        if (save) {
            [](std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
                *out = co_await FileDialogs::getSavePath(nullptr, QStringLiteral("判决书.pdf"));
            }(&saved);
            QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        } else {
            dialog = openPick(&picked);
        }
        QVERIFY(dialog);
        dialog->setDirectory(pictures());
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= 2);
        QHeaderView *header = view->header();
        QTRY_VERIFY([&] {
            for (int c = 1; c < header->count(); ++c)
                if (header->sectionSize(c) < static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c))
                    return false;
            return true;
        }());
        int right = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                right = std::max(right, header->sectionViewportPosition(c) + header->sectionSize(c));
        QVERIFY2(right <= view->viewport()->width(),
                 qPrintable(QStringLiteral("columns end at %1 in a list %2 wide").arg(right).arg(view->viewport()->width())));
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty())
            dialog->grab().save(dir + (save ? QStringLiteral("/save_dialog.png") : QStringLiteral("/open_dialog.png")));
        const QSize screen = dialog->screen()->availableGeometry().size();
        QVERIFY(dialog->width() <= screen.width() && dialog->height() <= screen.height());
        // The side bar's places (home, the computer, the folders last visited) show whole, with no
        // scroll bar across them.
        auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(sidebar && sidebar->isVisible());
        QVERIFY(sidebar->model()->rowCount() >= 2);
        QTRY_VERIFY([&] {
            for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
                const QModelIndex place = sidebar->model()->index(r, 0);
                if (static_cast<QAbstractItemView *>(sidebar)->sizeHintForIndex(place).width() >
                    sidebar->viewport()->width())
                    return false;
            }
            return true;
        }());
        QVERIFY(!sidebar->horizontalScrollBar()->isVisible());
        dialog->reject();
        if (save)
            QTRY_VERIFY(saved.has_value());
        else
            QTRY_VERIFY(picked.has_value());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
