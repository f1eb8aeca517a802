#include "address_page_fixture.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/pages/root/tab_page.h"
#include "ui/widgets/refresh_list_view.h"
#include "view_model/tab_model.h"
#include "support/ui_waits.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>

using namespace addresspages;

namespace {
// Stand-ins for the joining side's views, so the page's handling of them can be watched.
struct Made {
    QString kind;
    std::optional<CompanyType> type;
    std::optional<QString> resubmitName;
};
QList<Made> g_made;
bool g_editing = false;

void installTestViews() {
    addressbook::Views v;
    v.join = [] {
        g_made.append({QStringLiteral("join"), {}, {}});
        auto *w = new QLabel(QStringLiteral("加入机构视图"));
        w->setObjectName(QStringLiteral("joinView"));
        return w;
    };
    v.create = [](CompanyType type, CreateCompanyController *controller, const std::optional<CompanyCreateInfo> &info) {
        g_made.append({QStringLiteral("create"), type, info ? info->companyName : std::nullopt});
        auto *w = new QLabel(QStringLiteral("创建视图"));
        w->setObjectName(QStringLiteral("createView"));
        controller->setJudgeIsEditing([] { return g_editing; });
        QObject::connect(w, &QObject::destroyed, [controller] { controller->clearJudgeIsEditing(); });
        return w;
    };
    v.history = [] {
        g_made.append({QStringLiteral("history"), {}, {}});
        return new QLabel(QStringLiteral("申请历史视图"));
    };
    addressbook::setViews(v);
}

QString shownCompanyId(AddressBookPage *page) {
    auto *info = qobject_cast<CompanyInfoPage *>(page->currentView());
    return info ? info->item().company.id : QString();
}
} // namespace

class TestAddressBookPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    TabModel *_tabs = nullptr;

    AddressBookPage *openPage() {
        auto *page = new AddressBookPage(_tabs);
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
        addressbook::setViews({});
        g_made.clear();
        g_editing = false;
        _app = openApp();
        _tabs = new TabModel([](int) {});
    }
    void cleanup() {
        delete _app;
        _app = nullptr;
        delete _tabs;
        _tabs = nullptr;
    }

    // The tab with three organisations: the busy view first, then the fixed entries and one entry per
    // organisation, the first organisation selected; the book is asked for once.
    void tabWithSeveralOrganisations() {
        _server.setReply("POST", kBook, PlatformReply::envelope(book()).delayed(150));
        auto *page = openPage();
        QCOMPARE(AddressBookPage::addressBookPageKey(), page);
        QVERIFY(page->model()->isBusy());
        QTRY_VERIFY(page->model()->isIdle());
        QCOMPARE(page->fixedEntries()->model()->rowCount(), 4);
        QCOMPARE(page->fixedEntries()->model()->index(0, 0).data().toString(), QStringLiteral("加入机构"));
        QCOMPARE(page->fixedEntries()->model()->index(3, 0).data().toString(), QStringLiteral("申请历史"));
        QCOMPARE(page->companyEntries()->model()->rowCount(), 3);
        QCOMPARE(page->companyEntries()->model()->index(1, 0).data().toString(), QStringLiteral("西湖区人民调解委员会"));
        QCOMPARE(page->selectedIndex(), std::optional(4));
        QCOMPARE(shownCompanyId(page), QStringLiteral("co-firm"));
        QCOMPARE(_server.requestsTo(kBook).size(), 1);
        shot(_app, QStringLiteral("address_book_1400"));
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(_app, QStringLiteral("address_book_667"));
        // At the minimum size both the column and the profile keep a usable width.
        QVERIFY(page->companyEntries()->width() >= 150);
        QVERIFY(page->currentView()->width() >= 300);
    }

    // Member search ("addressListSelect") opens from the entry "查询" at the top of the column, by a
    // click and by the keyboard; its back button returns to the book.
    void searchEntryOpensMemberSearch_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void searchEntryOpensMemberSearch() {
        QFETCH(bool, byKeyboard);
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        QWidget *entry = page->searchEntry();
        QVERIFY(entry);
        QTRY_VERIFY(entry->isVisible());
        QCOMPARE(entry->accessibleName(), QStringLiteral("查询"));
        // It stands above the fixed entries.
        QVERIFY(entry->mapTo(page, QPoint(0, entry->height())).y() <= page->fixedEntries()->mapTo(page, QPoint(0, 0)).y());
        const int depth = _app->rootStack()->depth();
        if (byKeyboard) {
            entry->setFocus();
            QTest::keyClick(entry, Qt::Key_Return);
        } else {
            QTest::mouseClick(entry, Qt::LeftButton);
        }
        AddressListSearchPage *search = nullptr;
        QTRY_VERIFY((search = qobject_cast<AddressListSearchPage *>(_app->rootStack()->top()->widget())));
        QCOMPARE(_app->rootStack()->depth(), depth + 1);
        QVERIFY(PageStack::goBack(search));
        QTRY_COMPARE(_app->rootStack()->depth(), depth);
    }

    // Without organisations (or when the first load fails) the join view is shown and the lower card
    // is empty; before the joining side is installed, its views are empty widgets.
    void noOrganisations_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("empty book") << false;
        QTest::newRow("first load fails") << true;
    }
    void noOrganisations() {
        QFETCH(bool, fails);
        if (fails)
            _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        else
            _server.replyEnvelope("POST", kBook, json::array{});
        auto *page = openPage();
        QTRY_VERIFY(!page->model()->isBusy());
        QCOMPARE(page->selectedIndex(), std::optional(0));
        QCOMPARE(page->companyEntries()->model()->rowCount(), 0);
        QCOMPARE(page->currentView()->objectName(), QStringLiteral("addressBookEmptyView"));
        QTest::qWait(50); // no toast may follow within 50 ms
        QVERIFY(_app->toasts()->visibleToasts().isEmpty()); // the first load reports nothing
    }

    // The selection follows the organisation: a reordered book keeps it, one without it falls back to
    // the first organisation, an empty one to the join view.
    void selectionFollowsTheOrganisation() {
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        QTest::mouseClick(page->companyEntries()->viewport(), Qt::LeftButton, {},
                          page->companyEntries()->visualRect(page->companyEntries()->model()->index(2, 0)).center());
        QTRY_COMPARE(shownCompanyId(page), QStringLiteral("co-ext"));
        QCOMPARE(page->selectedIndex(), std::optional(6));

        json::array reordered{book().at(2), book().at(0), book().at(1)};
        _server.replyEnvelope("POST", kBook, reordered);
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(page->selectedIndex(), std::optional(4));
        QCOMPARE(shownCompanyId(page), QStringLiteral("co-ext"));

        _server.replyEnvelope("POST", kBook, json::array{book().at(0), book().at(1)});
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(page->model()->list().size(), 2);
        QCOMPARE(page->selectedIndex(), std::optional(4));
        QCOMPARE(shownCompanyId(page), QStringLiteral("co-firm"));

        _server.replyEnvelope("POST", kBook, json::array{});
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(page->selectedIndex(), std::optional(0));
    }

    // Only tab 2 reloads the book, quietly; the listener goes with the page.
    void tabChangesReload() {
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        QCOMPARE(_tabs->listenerCount(), 1);
        _tabs->changeSelectPage(0);
        _tabs->changeSelectPage(3);
        QTest::qWait(50); // nothing may be reloaded within 50 ms
        QCOMPARE(_server.requestsTo(kBook).size(), 1);
        _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        QTRY_VERIFY(page->model()->isError());
        QCOMPARE(page->model()->list().size(), 3); // the former list stays
        QTest::qWait(50); // no toast may follow within 50 ms
        QVERIFY(!toastShown(_app, QStringLiteral("服务繁忙")));
        delete page;
        QCOMPARE(_tabs->listenerCount(), 0);
        QCOMPARE(AddressBookPage::addressBookPageKey(), nullptr);
    }

    // In the main window the address book is tab 2: choosing it, and the socket's "1020202" (the user
    // was accepted into an organisation), reload the book.
    void mainWindowTab() {
        _server.replyEnvelope("GET", QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg"), json::array{});
        auto *tabs = new TabPage;
        _app->rootStack()->push(tabs, RouteTransition::none);
        AddressBookPage *page = nullptr;
        QTRY_VERIFY((page = tabs->navigator(2)->findChild<AddressBookPage *>()));
        QCOMPARE(AddressBookPage::addressBookPageKey(), page);
        QTRY_VERIFY(page->model()->isIdle());
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 1);
        tabs->changeSelectPage(2);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        tabs->changeSelectPage(1);
        QTest::qWait(50); // nothing may be reloaded within 50 ms
        QCOMPARE(_server.requestsTo(kBook).size(), 2);
        tabs->onSocketCommand(SocketCmd::joinOrgan);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 3);
        tabs->changeSelectPage(2);
        QTRY_VERIFY(page->isVisible());
        shot(_app, QStringLiteral("tab_1400"));
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(_app, QStringLiteral("tab_667"));
    }

    // F5 (the keyboard's pull-down) reloads and toasts a failure.
    void pullDownByKeyboard() {
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        _server.replyEnvelope("POST", kBook, nullptr, 500, QStringLiteral("服务繁忙"));
        page->companyEntries()->setFocus();
        QTest::keyClick(page->companyEntries(), Qt::Key_F5);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        QTRY_VERIFY(toastShown(_app, QStringLiteral("服务繁忙")));
        QCOMPARE(page->model()->list().size(), 3);
    }

    // The fixed entries by keyboard: arrows move, Enter chooses; the views of the joining side are
    // built once per choice, the creation views with their type.
    void fixedEntriesByKeyboard() {
        installTestViews();
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        QListView *fixed = page->fixedEntries();
        fixed->setFocus();
        fixed->setCurrentIndex(fixed->model()->index(0, 0));
        QTest::keyClick(fixed, Qt::Key_Return);
        QTRY_COMPARE(page->selectedIndex(), std::optional(0));
        QCOMPARE(page->currentView()->objectName(), QStringLiteral("joinView"));
        QTest::keyClick(fixed, Qt::Key_Down);
        QTest::keyClick(fixed, Qt::Key_Down);
        QTest::keyClick(fixed, Qt::Key_Return);
        QTRY_COMPARE(page->selectedIndex(), std::optional(2));
        QCOMPARE(g_made.last().type, std::optional(CompanyType::externalMediation));
        // Choosing the shown entry again rebuilds nothing.
        const int made = g_made.size();
        QTest::keyClick(fixed, Qt::Key_Return);
        QTest::qWait(30); // nothing may be rebuilt within 30 ms
        QCOMPARE(g_made.size(), made);
        // A reload keeps a fixed view as it is.
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        QTRY_VERIFY(page->model()->isIdle());
        QCOMPARE(g_made.size(), made);
    }

    // Unsubmitted data in a creation form: "否" stays, "是" switches.
    void unsubmittedDataAsksFirst_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void unsubmittedDataAsksFirst() {
        QFETCH(bool, confirm);
        installTestViews();
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        (void)page->tapEntry(AddressBookPage::kCreateLawFirm);
        QTRY_COMPARE(page->selectedIndex(), std::optional(1));
        g_editing = true;
        (void)page->tapEntry(AddressBookPage::kCreateLawFirm); // the shown entry: no question
        QTest::qWait(30); // no question may come within 30 ms
        QVERIFY(!topOverlay<CenterAlert>(_app));
        (void)page->tapEntry(AddressBookPage::kHistory);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = topOverlay<CenterAlert>(_app)));
        QVERIFY(alert->findChild<QLabel *>() != nullptr);
        QTest::keyClick(confirm ? alert->confirmButton() : alert->cancelButton(), Qt::Key_Space);
        QTRY_VERIFY(!topOverlay<CenterAlert>(_app));
        QTRY_COMPARE(page->selectedIndex(), std::optional(confirm ? 3 : 1));
    }

    // A rejected creation application comes back to its form through the page key; any later choice
    // in the column forgets it.
    void showCreateCompany_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::newRow("law firm") << "2" << 1;
        QTest::newRow("mediation") << "1" << 1;
        QTest::newRow("external mediation") << "4.1" << 2;
    }
    void showCreateCompany() {
        QFETCH(QString, type);
        QFETCH(int, index);
        installTestViews();
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        CompanyCreateInfo info;
        info.companyName = QStringLiteral("杭州新设律所");
        info.companyType = company_codes::companyTypeFromCode(type);
        AddressBookPage::addressBookPageKey()->showCreateCompany(info);
        QCOMPARE(page->selectedIndex(), std::optional(index));
        QTRY_VERIFY(!g_made.isEmpty());
        QCOMPARE(g_made.last().resubmitName, std::optional(QStringLiteral("杭州新设律所")));
        QCOMPARE(g_made.last().type, std::optional(index == 1 ? CompanyType::lawFirm : CompanyType::externalMediation));
        (void)page->tapEntry(AddressBookPage::kHistory);
        QTRY_COMPARE(page->selectedIndex(), std::optional(3));
        (void)page->tapEntry(index);
        QTRY_COMPARE(page->selectedIndex(), std::optional(index));
        QCOMPARE(g_made.last().resubmitName, std::optional<QString>());
    }
};

QTEST_MAIN(TestAddressBookPage)
#include "tst_address_book_page.moc"
