#include "address_page_fixture.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/detail/member_info_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/widget_row_list.h"
#include "view_model/root/tab_model.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>

using namespace addresspages;

class TestAddressListSearchPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;

    QByteArray lastSearch() const { return _server.requestsTo(kBook).last().body; }
    AddressListSearchPage *open() {
        auto *page = new AddressListSearchPage;
        _app->rootStack()->push(page, RouteTransition::none);
        return page;
    }

private slots:
    void initTestCase() {
        setUpPlatform(_server);
        signIn();
    }
    void init() {
        standardReplies(_server);
        _server.clearRequests();
        _app = openApp();
    }
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // Opening sends the empty keyword and lists every organisation with its members.
    void opensWithEveryMember() {
        auto *page = open();
        QTRY_COMPARE(page->sectionTitles().size(), 3);
        QCOMPARE(lastSearch(), QByteArray(R"({"appName":"ridaviVev","searchName":""})"));
        QCOMPARE(page->sectionTitles().at(0), QStringLiteral("杭州明衡律师事务所"));
        QCOMPARE(page->cells().size(), 8);
        shot(_app, QStringLiteral("search_1400"));
    }

    // Opened from the address book's "查询" (by a click or by the keyboard), whether the page slides in
    // or appears at once, it has the keyboard in its field: what the user types at once is the keyword,
    // and Enter searches it.
    void typingAtOnceLandsInTheField_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("slides");
        QTest::newRow("click") << false << true;
        QTest::newRow("Enter") << true << true;
        QTest::newRow("click, no animation") << false << false;
        QTest::newRow("Enter, no animation") << true << false;
    }
    void typingAtOnceLandsInTheField() {
        QFETCH(bool, byKeyboard);
        QFETCH(bool, slides);
        TabModel tabs([](int) {});
        auto *book = new AddressBookPage(&tabs);
        _app->rootStack()->push(book, RouteTransition::none);
        QTRY_VERIFY(book->model()->isIdle());
        QWidget *entry = book->searchEntry();
        QTRY_VERIFY(entry->isVisible());
        PageStack::setAnimationsEnabled(slides);
        const auto still = qScopeGuard([] { PageStack::setAnimationsEnabled(false); });
        if (byKeyboard) {
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_Return);
        } else {
            QTest::mouseClick(entry, Qt::LeftButton);
        }
        AddressListSearchPage *page = nullptr;
        QTRY_VERIFY((page = topOverlay<AddressListSearchPage>(_app)));
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wang"));
        QCOMPARE(page->searchView()->field()->text(), QStringLiteral("wang"));
        QTRY_COMPARE(page->cells().size(), 8);
        shot(_app, QStringLiteral("search_typed_at_once"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(lastSearch(), QByteArray(R"({"appName":"ridaviVev","searchName":"wang"})"));
    }

    // A search by keyboard; pulling down (F5) afterwards reloads with the keyword the field shows.
    void searchKeepsItsKeyword() {
        auto *page = open();
        QTRY_COMPARE(page->cells().size(), 8);
        QLineEdit *field = page->searchView()->field();
        field->setFocus();
        field->insert(QStringLiteral("王"));
        QTest::qWait(30); // nothing may be searched within 30 ms
        QCOMPARE(_server.requestsTo(kBook).size(), 1); // typing alone searches nothing
        _server.replyEnvelope("POST", kBook, json::array{book().at(0)});
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        QCOMPARE(lastSearch(), QByteArray(R"({"appName":"ridaviVev","searchName":"王"})"));
        QTRY_COMPARE(page->sectionTitles().size(), 1);

        page->list()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 3);
        QCOMPARE(lastSearch(), QByteArray(R"({"appName":"ridaviVev","searchName":"王"})"));
        QCOMPARE(field->text(), QStringLiteral("王"));
    }

    // Nothing found: "无查询结果"; a failure: the error view, whose retry keeps the keyword.
    void noResultAndFailure() {
        auto *page = open();
        QTRY_COMPARE(page->cells().size(), 8);
        _server.replyEnvelope("POST", kBook, json::array{});
        page->searchView()->field()->setText(QStringLiteral("无此人"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ViewStateNoSearchWidget *>(page->stateView()));
        _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ViewStateErrorWidget *>(page->stateView()));
        _server.replyEnvelope("POST", kBook, book());
        auto *error = static_cast<ViewStateErrorWidget *>(page->stateView());
        QTest::mouseClick(error->panel()->button(), Qt::LeftButton);
        QTRY_COMPARE(page->cells().size(), 8);
        QCOMPARE(lastSearch(), QByteArray(R"({"appName":"ridaviVev","searchName":"无此人"})"));
    }

    // The page shows those columns of its list's whole width W, its scroll bar shown or not.
    void columnsOnThePage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("columns");
        for (const bool bar : {false, true}) {
            QTest::addRow("539%s", bar ? ", bar" : "") << 539 << bar << 1;
            QTest::addRow("540%s", bar ? ", bar" : "") << 540 << bar << 2;
            QTest::addRow("809%s", bar ? ", bar" : "") << 809 << bar << 2;
        }
    }
    void columnsOnThePage() {
        QFETCH(int, width);
        QFETCH(bool, bar);
        QFETCH(int, columns);
        auto *page = open();
        QTRY_COMPARE(page->cells().size(), 8);
        WidgetRowList *list = page->list();
        if (bar)
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The page as wide as gives its list that width.
        page->setFixedWidth(page->width() + width - list->contentsRect().width());
        QTRY_COMPARE(list->contentsRect().width(), width);
        QCOMPARE(list->verticalScrollBar()->isVisible(), bar);
        // The first row holds as many cells (its organisation has more), the last one inside the list.
        const auto firstRow = [page] {
            QList<QAbstractButton *> row;
            for (QAbstractButton *cell : page->cells())
                if (cell->parentWidget() == page->cells().first()->parentWidget())
                    row << cell;
            return row;
        };
        QTRY_COMPARE(int(firstRow().size()), columns);
        QAbstractButton *last = firstRow().last();
        QTRY_VERIFY(last->mapTo(list->viewport(), QPoint(last->width(), 0)).x() <= list->viewport()->width());
    }

    // A member found in two organisations opens with the viewer's role of each; cells answer the keyboard.
    void memberOpensWithItsOrganisationsRole() {
        auto *page = open();
        QTRY_COMPARE(page->cells().size(), 8);
        // The signed-in lawyer's own cell in the mediation organisation (staff there): "退出".
        QAbstractButton *mine = page->cells().at(4);
        QCOMPARE(mine->accessibleName(), QStringLiteral("陈律"));
        mine->setFocus();
        QTest::keyClick(mine, Qt::Key_Return);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = topOverlay<SideWindow>(_app)));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("成员主页"));
        auto *member = qobject_cast<MemberInfoPage *>(side->page());
        QVERIFY(member);
        QCOMPARE(member->member().myRole, std::optional(QStringLiteral("1")));
        QCOMPARE(member->leaveButton()->text(), QStringLiteral("退出"));
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!topOverlay<SideWindow>(_app));
        // In the law firm he is the super administrator: Down from his cell reaches 王律师 there.
        page->cells().at(0)->setFocus();
        QTest::keyClick(page->cells().at(0), Qt::Key_Right);
        QVERIFY(page->cells().at(1)->hasFocus());
        QTest::keyClick(page->cells().at(1), Qt::Key_Return);
        QTRY_VERIFY((side = topOverlay<SideWindow>(_app)));
        member = qobject_cast<MemberInfoPage *>(side->page());
        QCOMPARE(member->member().myRole, std::optional(QStringLiteral("-1")));
        QCOMPARE(member->adminButton()->text(), QStringLiteral("取消管理员"));
    }
};

QTEST_MAIN(TestAddressListSearchPage)
#include "tst_address_list_search_page.moc"
