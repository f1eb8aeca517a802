// The page machinery: side windows, their results and barriers, stacking, the transitions per route
// kind, and openers that disappear while they wait.
#include <QtTest>
#include <QAccessible>
#include <QLoggingCategory>
#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/pages/login/splash_page.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/router/app_router.h"
#include "ui/widgets/page_stack.h"

namespace {
struct Outcome {
    bool done = false;
    std::optional<QVariant> value;
};

QCoro::Task<> awaitWindow(QWidget *page, QWidget *opener, std::optional<QString> title, double flex,
                          std::shared_ptr<Outcome> out) {
    out->value = co_await DialogHelper::showRightWindow<QVariant>(page, opener, title, flex);
    out->done = true;
}

} // namespace

class TestPageStack : public QObject {
    Q_OBJECT
private:
    MyApp *_app = nullptr;
    QWidget *_base = nullptr;

    SideWindow *topSideWindow() {
        auto *r = _app->rootStack()->top();
        return r ? qobject_cast<SideWindow *>(r->widget()) : nullptr;
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void init() {
        PageStack::setAnimationsEnabled(false);
        _app = new MyApp;
        _app->resize(1300, 700);
        _base = new QWidget;
        _app->rootStack()->push(_base, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }

    void cleanup() {
        delete _app;
        _app = nullptr;
        PageStack::setAnimationsEnabled(true);
    }

    // How a side window closes decides what its opener gets.
    void closingHandsBackItsResult_data() {
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected"); // invalid: no value
        QTest::newRow("barrier, no title") << false << "barrier" << QVariant();
        QTest::newRow("barrier, titled") << true << "barrier" << QVariant();
        QTest::newRow("close button") << true << "close" << QVariant();
        QTest::newRow("escape key") << true << "escape" << QVariant();
        QTest::newRow("page pops true") << false << "popTrue" << QVariant(true);
        QTest::newRow("page pops without value") << true << "popNothing" << QVariant();
    }
    void closingHandsBackItsResult() {
        QFETCH(bool, withTitle);
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        auto *page = new QWidget;
        auto *submit = new QPushButton(QStringLiteral("提交"), page);
        connect(submit, &QPushButton::clicked, page, [page, how] {
            DialogHelper::close(page, how == "popTrue" ? QVariant(true) : QVariant());
        });
        auto out = std::make_shared<Outcome>();
        auto task = awaitWindow(page, _base, withTitle ? std::optional<QString>(QStringLiteral("更新")) : std::nullopt,
                                2.6, out);
        SideWindow *sw = topSideWindow();
        QVERIFY(sw);
        QCOMPARE(sw->closeButton() != nullptr, withTitle);
        QCOMPARE(sw->titleLabel() != nullptr, withTitle);
        if (how == "barrier")
            QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(10, 10));
        else if (how == "close")
            QTest::mouseClick(sw->closeButton(), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(sw, Qt::Key_Escape);
        else
            QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*out->value, expected);
        QCOMPARE(_app->rootStack()->depth(), 1);
    }

    void clickInsidePanelKeepsWindowOpen() {
        auto *page = new QLineEdit;
        DialogHelper::openRightWindow(page, _base, QString());
        SideWindow *sw = topSideWindow();
        QVERIFY(sw->titleLabel()); // an empty title still has the header
        QCOMPARE(sw->titleLabel()->text(), QString());
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->panel()->geometry().center());
        QCOMPARE(_app->rootStack()->depth(), 2);
    }

    void panelKeepsItsRatioAcrossResize_data() {
        QTest::addColumn<double>("flex");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("default 2.6") << 2.6 << 500 << 400;
        QTest::newRow("2.0") << 2.0 << 650 << 520;
    }
    void panelKeepsItsRatioAcrossResize() {
        QFETCH(double, flex);
        QFETCH(int, first);
        QFETCH(int, second);
        DialogHelper::openRightWindow(new QWidget, _base, std::nullopt, flex);
        SideWindow *sw = topSideWindow();
        QCOMPARE(sw->panel()->width(), first);
        QCOMPARE(sw->panel()->geometry().right(), _app->width() - 1);
        QCOMPARE(sw->panel()->height(), _app->height());
        _app->resize(1040, 700);
        QTRY_COMPARE(sw->panel()->width(), second);
        QCOMPARE(sw->panel()->geometry().right(), 1039);
    }

    void stackedSideWindowKeepsTheFirstOnesState() {
        auto *first = new QLineEdit;
        DialogHelper::openRightWindow(first, _base, QStringLiteral("第一层"));
        first->setText(QStringLiteral("已填写的内容"));
        auto out = std::make_shared<Outcome>();
        auto *second = new QWidget;
        auto task = awaitWindow(second, first, QStringLiteral("第二层"), 2.6, out);
        QCOMPARE(_app->rootStack()->depth(), 3);
        QVERIFY(first->isVisibleTo(_app)); // still drawn under the second barrier
        QTest::mouseClick(topSideWindow()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(_app->rootStack()->depth(), 2);
        QCOMPARE(first->text(), QStringLiteral("已填写的内容"));
        QCOMPARE(topSideWindow()->page(), first);
    }

    // What an overlay covers takes no press while it is covered, and gets back exactly its own state after: side
    // windows one over the other, the lower one closed first; a control its owner disabled stays disabled.
    void overlaysHoldWhatTheyCover() {
        auto *button = new QPushButton(QStringLiteral("提交"), _base);
        auto *off = new QPushButton(QStringLiteral("已停用"), _base);
        off->setEnabled(false);
        int pressed = 0;
        connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        auto *first = new QPushButton(QStringLiteral("第一层按钮"));
        Route *lower = DialogHelper::openRightWindow(first, _base, QStringLiteral("第一层"));
        QVERIFY(!_base->isEnabled());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
        QVERIFY(a && a->actionInterface() && a->state().disabled);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(pressed, 0);

        DialogHelper::openRightWindow(new QWidget, first, QStringLiteral("第二层"));
        QVERIFY(!first->isEnabled());
        _app->rootStack()->removeRoute(lower); // the lower one goes first: the page stays under the upper one
        QVERIFY(!_base->isEnabled());
        QTest::mouseClick(topSideWindow()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
        QVERIFY(_base->isEnabled());
        QVERIFY(button->isEnabled());
        QVERIFY(!off->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }

    void sideWindowOpensOnTheNearestStack() {
        // A tab's own stack inside the root: the window covers that stack only.
        auto *tabStack = new PageStack;
        auto *tabHost = new QWidget;
        auto *l = new QHBoxLayout(tabHost);
        auto *rail = new QPushButton(QStringLiteral("首页"));
        l->addWidget(rail);
        l->addWidget(tabStack, 1);
        _app->rootStack()->push(tabHost, RouteTransition::none);
        auto *tabPage = new QWidget;
        tabStack->push(tabPage, RouteTransition::none);
        QTRY_VERIFY(tabStack->width() > 0);
        DialogHelper::openRightWindow(new QWidget, tabPage, QStringLiteral("详情"));
        QCOMPARE(tabStack->depth(), 2);
        QCOMPARE(_app->rootStack()->depth(), 2);
        int clicks = 0;
        connect(rail, &QPushButton::clicked, this, [&] { ++clicks; });
        QTest::mouseClick(rail, Qt::LeftButton);
        QCOMPARE(clicks, 1); // the navigation rail stays usable
    }

    void openerDestroyedWhileWaitingIsNotResumed() {
        auto *opener = new QWidget;
        _app->rootStack()->push(opener, RouteTransition::none);
        auto out = std::make_shared<Outcome>();
        auto *page = new QWidget;
        auto task = awaitWindow(page, opener, std::nullopt, 2.6, out);
        // The opener's page goes away first (its stack entry is removed), then the window closes.
        auto *openerRoute = _app->rootStack()->routeOf(opener);
        _app->rootStack()->removeRoute(openerRoute);
        QTest::qWait(10); // the removal may resume nothing, neither at once nor a moment later
        QVERIFY(!_app->rootStack()->routeOf(page) || DialogHelper::close(page, true));
        QTest::qWait(20); // nor within 20 ms of the close
        QVERIFY(!out->done);
    }

    // Every page pushed on a stack can be left the same ways, also a name the table lacks; the page
    // below keeps what was typed and gets the keyboard back. The first page of a stack stays.
    void pushedPageIsLeftByEveryWayBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("back button of the title bar") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("mouse back button") << "mouseBack";
    }
    void pushedPageIsLeftByEveryWayBack() {
        QFETCH(QString, how);
        auto *field = new QLineEdit(_base);
        field->setText(QStringLiteral("半填的表单"));
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        Route *r = AppRouter::pushNamed(_app->rootStack(), QStringLiteral("settings"));
        auto *page = qobject_cast<UnknownRoutePage *>(r->widget());
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("unknownRouteText"))->text(),
                 QStringLiteral("No route defined for settings"));
        QVERIFY(page->backButton()->isVisible());
        QVERIFY(page->isAncestorOf(QApplication::focusWidget())); // the keyboard left the covered page
        if (how == "button")
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(page->findChild<QLabel *>(QStringLiteral("unknownRouteText")), Qt::BackButton);
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
        QCOMPARE(field->text(), QStringLiteral("半填的表单"));
        QTRY_VERIFY(field->hasFocus());
        // Nothing more to leave: the first page stays.
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::mouseClick(field, Qt::BackButton);
        QCOMPARE(_app->rootStack()->depth(), 1);
    }

    // Tab and Shift+Tab go round the side window's own controls and never reach the covered page;
    // Escape still closes it and the keyboard returns to where it was.
    void tabCyclesInsideTheSideWindow() {
        auto *below = new QLineEdit(_base);
        below->show();
        below->setFocus();
        QTRY_VERIFY(below->hasFocus());
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *name = new QLineEdit(page);
        auto *submit = new QPushButton(QStringLiteral("提交"), page);
        col->addWidget(name);
        col->addWidget(submit);
        DialogHelper::openRightWindow(page, _base, QStringLiteral("更新"));
        SideWindow *sw = topSideWindow();
        QVERIFY(sw->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sw);
        const QSet<QWidget *> own{sw->closeButton(), name, submit};
        QSet<QWidget *> seen;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY2(own.contains(f), qPrintable(QStringLiteral("Tab %1 left the side window").arg(i)));
            seen << f;
        }
        QCOMPARE(seen, own);
        seen.clear();
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(own.contains(QApplication::focusWidget()));
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, own);
        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
        QTRY_VERIFY(below->hasFocus());
    }

    void lastPageIsNeverPopped() {
        QVERIFY(!_app->rootStack()->pop(true));
        QCOMPARE(_app->rootStack()->depth(), 1);
        QVERIFY(!DialogHelper::close(_base, true));
    }

    // Each route kind plays its own transition: slide from the right, rise from the bottom, or none.
    void transitionsPerRouteKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("splash") << "splash" << int(RouteTransition::none);
        QTest::newRow("/") << "/" << int(RouteTransition::none);
        QTest::newRow("caseStatus") << "caseStatus" << int(RouteTransition::none);
        QTest::newRow("login") << "login" << int(RouteTransition::fullScreenDialog);
        QTest::newRow("organization") << "organization" << int(RouteTransition::slide);
        QTest::newRow("Login is not login") << "Login" << int(RouteTransition::slide);
        QTest::newRow("unknown settings") << "settings" << int(RouteTransition::slide);
    }
    void transitionsPerRouteKind() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        PageStack::setAnimationsEnabled(true);
        QCOMPARE(int(AppRouter::transitionFor(name)), kind);
        Route *r = AppRouter::pushNamed(_app->rootStack(), name);
        QCOMPARE(int(r->transition()), kind);
        QWidget *page = r->widget();
        const QPoint start = page->pos();
        switch (RouteTransition(kind)) {
        case RouteTransition::none: QCOMPARE(start, QPoint(0, 0)); break;
        case RouteTransition::slide: QVERIFY(start.x() > 0 && start.y() == 0); break;
        case RouteTransition::fullScreenDialog: QVERIFY(start.y() > 0 && start.x() == 0); break;
        default: QFAIL("unexpected kind");
        }
        QTRY_COMPARE(page->pos(), QPoint(0, 0));
        QCOMPARE(page->size(), _app->rootStack()->size());
        // The page below keeps its state and is only hidden once covered.
        QTRY_VERIFY(!_base->isVisible());
        QVERIFY(_app->rootStack()->pop());
        QTRY_VERIFY(_base->isVisible());
    }

    // The window resized while a page is on its way in: the page takes the stack's new size at once, at the
    // point its animation has reached, and ends at it, not at the size its animation started at (a side
    // window would stand past the window's edge).
    void resizeDuringTheTransitionEndsAtTheNewSize_data() {
        QTest::addColumn<bool>("sideWindow");
        QTest::addColumn<QSize>("to");
        QTest::newRow("side window, narrower") << true << QSize(900, 650);
        QTest::newRow("side window, wider") << true << QSize(1400, 900);
        QTest::newRow("slide, narrower") << false << QSize(900, 650);
        QTest::newRow("slide, wider") << false << QSize(1400, 900);
    }
    void resizeDuringTheTransitionEndsAtTheNewSize() {
        QFETCH(bool, sideWindow);
        QFETCH(QSize, to);
        PageStack::setAnimationsEnabled(true);
        PageStack *stack = _app->rootStack();
        auto *page = new QLabel(QStringLiteral("页面"));
        Route *r = nullptr;
        if (sideWindow)
            r = DialogHelper::openRightWindow(page, _base, QStringLiteral("标题"));
        else
            r = stack->push(page, RouteTransition::slide);
        QVERIFY(r && r->widget());
        QPointer<QWidget> shown = r->widget();
        // The animation held where it is: no step of its own may carry the page to the new size, only the
        // resize itself.
        QPointer<QVariantAnimation> animation = r->findChild<QVariantAnimation *>();
        QVERIFY(animation && animation->state() == QAbstractAnimation::Running);
        animation->pause();
        const QSize before = shown->size();
        _app->resize(to);
        QTRY_COMPARE(stack->size(), _app->size());
        QVERIFY(before != stack->size());
        QCOMPARE(shown->size(), stack->size());
        if (!sideWindow)
            QVERIFY(shown->x() > 0 && shown->x() <= stack->width()); // still on its way in
        animation->resume();
        // Once the animation has run its course the page covers the stack as it is now.
        QTRY_COMPARE_WITH_TIMEOUT(shown->geometry(), stack->rect(), 10000);
        if (auto *sw = qobject_cast<SideWindow *>(shown.data())) {
            QTRY_COMPARE(sw->contentRect().right(), stack->rect().right());
            QVERIFY(sw->contentRect().left() >= 0);
        }
    }

    void unknownRouteShowsItsName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("settings") << "settings";
        QTest::newRow("case differs") << "Login";
        QTest::newRow("empty") << "";
    }
    void unknownRouteShowsItsName() {
        QFETCH(QString, name);
        const MadeRoute made = AppRouter::generateRoute({name, QVariant(42)});
        std::unique_ptr<QWidget> page(made.page);
        auto *label = page->findChild<QLabel *>(QStringLiteral("unknownRouteText"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("No route defined for ") + name);
    }

    // The route arguments' debug line stays silent unless a developer turns its category on.
    void routeArgumentsLogOnlyWhenAsked_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("by default") << QString() << QVariant() << QStringList{};
        QTest::newRow("turned on, no arguments") << QStringLiteral("orvalin.router.debug=true") << QVariant()
                                                 << QStringList{QStringLiteral("arguments：null")};
        QTest::newRow("turned on, arguments") << QStringLiteral("orvalin.router.debug=true") << QVariant(42)
                                              << QStringList{QStringLiteral("arguments：42")};
    }
    void routeArgumentsLogOnlyWhenAsked() {
        QFETCH(QString, rules);
        QFETCH(QVariant, arguments);
        QFETCH(QStringList, logged);
        static QStringList captured;
        captured.clear();
        QLoggingCategory::setFilterRules(rules);
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.startsWith(QStringLiteral("arguments")))
                captured << m;
        });
        std::unique_ptr<QWidget> page(AppRouter::generateRoute({QStringLiteral("noSuchRoute"), arguments}).page);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(captured, logged);
    }

    // The window opens where the user left it: closing saves its size and place, the next start
    // restores them; with nothing saved the caller's first size stays.
    void windowOpensWhereItWasLeft() {
        QVERIFY(testsupport::startSessionStore());
        {
            MyApp fresh;
            QVERIFY(!fresh.restoreSavedGeometry());
        }
        {
            MyApp first;
            first.resize(900, 560);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.close();
        }
        MyApp second;
        QVERIFY(second.restoreSavedGeometry());
        QCOMPARE(second.size(), QSize(900, 560));
        StorageManager::resetForTesting();
    }

    void startsWithExactlyTheSplashRoute() {
        MyApp app;
        app.openInitialRoute(QStringLiteral("splash"));
        QCOMPARE(app.rootStack()->depth(), 1);
        QCOMPARE(app.rootStack()->top()->transition(), RouteTransition::none);
        QVERIFY(dynamic_cast<SplashPage *>(app.rootStack()->top()->widget()));
    }
};

QTEST_MAIN(TestPageStack)
#include "tst_page_stack.moc"
