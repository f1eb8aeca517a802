// a11y_harness: the signed-in main window over the demo data set, for the walk that reads it over the
// accessibility bus (tests/a11y/atspi_walk.py). It answers commands on its standard input, one a line, each with
// one line that starts with "@@ ":
//   size W H    resizes the window ("ok" when done)
//   expect      one line of JSON: the texts of the labels and buttons that are on screen now, which
//               a screen reader must find in the tree under the same names; the names of the lists
//               whose rows a tap acts on; the ticks with their names and whether each is ticked
//   tab N       presses Tab N times where the keyboard is; one line of JSON: how many presses it
//               took to reach the navigation rail (-1: never) and whether the keyboard ever left the
//               topmost side window or dialog while one was open
//   click T     clicks, as a hand would, the control on screen named T (its accessible name or its text;
//               "#name" its object name), in the topmost side window or dialog if one is open ("ok", or
//               "none" when there is none)
//   key K       presses key K (a Qt key name without "Key_": Right, Down, Return) where the keyboard is ("ok")
//   no-organisation
//               the platform lists no organisation for the user any more and the client loads its list
//               again ("ok" once it has none): the case tab shows the cooperation cases
//   quit
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QSocketNotifier>
#include <QTest>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "config/build_config.h"
#include "manager/sp_helper.h"
#include "manager/storage_manager.h"
#include "model/entity/user_info.h"
#include "support/demo_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/pages/root/tab_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_rows.h"
#include "view_model/base/company_select_model.h"

namespace {
// What a screen reader reads for a label: its plain text without mnemonic marks.
QString plainText(const QLabel *label) {
    QString t = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(t))) {
        QTextDocument doc;
        doc.setHtml(t);
        t = doc.toPlainText();
    }
    return t.trimmed();
}

bool onScreen(QWidget *w) {
    // A scroll area shows through its viewport, which may cover it whole.
    const auto *area = qobject_cast<QAbstractScrollArea *>(w);
    if (!w->isVisible() || (area ? area->viewport() : w)->visibleRegion().isEmpty())
        return false;
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    return r.intersects(w->window()->rect());
}

QJsonObject expectedNow(QWidget *window) {
    QJsonArray labels, buttons;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        const QString t = plainText(l);
        if (!t.isEmpty() && onScreen(l))
            labels << t;
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        t = t.trimmed();
        if (!t.isEmpty() && onScreen(b) && b->isEnabled())
            buttons << t;
    }
    // The lists whose rows a tap acts on, which a screen reader must be able to press (not one an overlay holds
    // beneath it), and the ticks, whose state it must be told.
    QJsonArray lists, ticks;
    for (QAbstractItemView *l : window->findChildren<QAbstractItemView *>())
        if (onScreen(l) && l->isEnabled() && tappablerows::isTappable(l) && l->model() &&
            l->model()->rowCount(l->rootIndex()) > 0)
            lists << l->accessibleName();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        auto *round = qobject_cast<NoStateRoundCheckBox *>(b);
        if (!onScreen(b) || (!round && !b->isCheckable()))
            continue;
        const QString name = b->accessibleName().isEmpty() ? b->text().remove(QLatin1Char('&')).trimmed()
                                                           : b->accessibleName();
        ticks << QJsonObject{{QStringLiteral("name"), name},
                             {QStringLiteral("checked"), round ? round->value() : b->isChecked()}};
    }
    return QJsonObject{{QStringLiteral("labels"), labels},
                       {QStringLiteral("buttons"), buttons},
                       {QStringLiteral("lists"), lists},
                       {QStringLiteral("ticks"), ticks}};
}

// The control on screen named `name`, in the topmost overlay when one is open.
QWidget *namedOnScreen(MyApp *root, const QString &name) {
    QWidget *scope = root;
    const auto overlays = root->findChildren<ModalOverlay *>();
    for (ModalOverlay *o : overlays)
        if (o->isVisible())
            scope = o; // later children lie above earlier ones
    // A field and its label may share the name: the control that takes the keyboard is the one a hand
    // would click.
    QWidget *first = nullptr;
    for (QWidget *w : scope->findChildren<QWidget *>()) {
        if (!onScreen(w) || !w->isEnabled())
            continue;
        QString text = w->accessibleName();
        if (text.isEmpty())
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text().remove(QLatin1Char('&')).trimmed();
        if (name.startsWith(QLatin1Char('#')))
            text = QLatin1Char('#') + w->objectName();
        if (text != name)
            continue;
        if (w->focusPolicy() != Qt::NoFocus)
            return w;
        if (!first)
            first = w;
    }
    return first;
}

QJsonObject tabWalk(MyApp *root, int presses) {
    if (!QApplication::focusWidget()) {
        root->activateWindow();
        (void)QTest::qWaitForWindowActive(root, 3000);
    }
    // The side window or dialog the keyboard is in, if any.
    ModalOverlay *overlay = nullptr;
    for (QWidget *w = QApplication::focusWidget(); w && !overlay; w = w->parentWidget())
        overlay = qobject_cast<ModalOverlay *>(w);
    int rail = -1;
    bool left = false;
    QStringList path;
    for (int i = 1; i <= presses; ++i) {
        QWidget *f = QApplication::focusWidget();
        QTest::keyClick(f ? f : root, Qt::Key_Tab);
        f = QApplication::focusWidget();
        path << (f ? QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(':') + f->accessibleName()
                   : QStringLiteral("none"));
        if (overlay && (!f || (f != overlay && !overlay->isAncestorOf(f))))
            left = true;
        if (rail < 0 && qobject_cast<TabRailItem *>(f))
            rail = i;
    }
    return QJsonObject{{QStringLiteral("rail"), rail}, {QStringLiteral("left"), left},
                       {QStringLiteral("path"), QJsonArray::fromStringList(path.mid(0, 60))}};
}
} // namespace

int main(int argc, char **argv) {
    const std::unique_ptr<QApplication> started = appsetup::startApplication(argc, argv);
    QApplication &app = *started;
    QApplication::setApplicationName(QStringLiteral("a11y_harness"));
    AppRouter::registerAll();
    testenv::isolateSettings();
    StorageManager::setKeychainService(testenv::uniqueKeychainService());
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!QCoro::waitFor(StorageManager::init())) {
        err << "a11y_harness: the preferences store did not open" << Qt::endl;
        return 1;
    }
    PageStack::setAnimationsEnabled(false);

    DemoPlatform demo;
    QString error;
    if (!demo.load(QStringLiteral(DEMO_DATA_DIR), &error) || !demo.start(0, &error)) {
        err << "a11y_harness: " << error << Qt::endl;
        return 1;
    }
    BuildConfig::setBaseUrlOverrideForTesting(demo.baseUrl());
    const UserInfo user = demo.signedInUser();
    if (!testsupport::runTask(SpHelper::saveUser(user)).finished) {
        err << "a11y_harness: the user was not saved" << Qt::endl;
        return 1;
    }

    MyApp root;
    root.setWindowTitle(QStringLiteral("a11y_harness"));
    root.resize(1400, 900);
    root.openInitialRoute(QStringLiteral("/"));
    root.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        if (!fgets(buf, sizeof buf, stdin)) {
            app.quit();
            return;
        }
        const QStringList words = QString::fromUtf8(buf).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString cmd = words.value(0);
        if (cmd == QLatin1String("size") && words.size() == 3) {
            root.resize(words[1].toInt(), words[2].toInt());
            QTimer::singleShot(150, &app, [&out] { out << "@@ ok" << Qt::endl; });
        } else if (cmd == QLatin1String("expect")) {
            out << "@@ " << QJsonDocument(expectedNow(&root)).toJson(QJsonDocument::Compact) << Qt::endl;
        } else if (cmd == QLatin1String("tab") && words.size() == 2) {
            out << "@@ " << QJsonDocument(tabWalk(&root, words[1].toInt())).toJson(QJsonDocument::Compact) << Qt::endl;
        } else if (cmd == QLatin1String("click") && words.size() == 2) {
            QWidget *w = namedOnScreen(&root, words[1]);
            if (w)
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            // Without a match, which window was searched: what a failing walk reports.
            QString where = QStringLiteral("none");
            for (ModalOverlay *o : root.findChildren<ModalOverlay *>())
                if (o->isVisible())
                    where += QLatin1Char(' ') + QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(':') +
                             o->accessibleName();
            out << "@@ " << (w ? QStringLiteral("ok") : where) << Qt::endl;
        } else if (cmd == QLatin1String("key") && words.size() == 2) {
            const QKeySequence key = QKeySequence::fromString(words[1]);
            if (!QApplication::focusWidget()) {
                root.activateWindow();
                (void)QTest::qWaitForWindowActive(&root, 3000);
            }
            QWidget *f = QApplication::focusWidget();
            if (key.isEmpty() || !f) {
                out << "@@ " << (f ? "unknown key" : "no focus") << Qt::endl;
            } else {
                QTest::keyClick(f, key[0].key(), key[0].keyboardModifiers());
                out << "@@ ok" << Qt::endl;
            }
        } else if (cmd == QLatin1String("no-organisation")) {
            // The platform now lists no organisation for the user, and the client loads its list again.
            demo.server().setHandler("GET", QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg"),
                                     [](const RecordedRequest &) { return PlatformReply::envelope(json::array()); });
            (void)CompanySelectModel::instance().loadData();
            auto *poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, &app, [poll, &out] {
                if (!CompanySelectModel::instance().companies().isEmpty())
                    return;
                poll->deleteLater();
                out << "@@ ok" << Qt::endl;
            });
            poll->start(50);
        } else if (cmd == QLatin1String("quit")) {
            app.quit();
        } else {
            out << "@@ unknown" << Qt::endl;
        }
    });
    out << "@@ ready" << Qt::endl;
    return app.exec();
}
