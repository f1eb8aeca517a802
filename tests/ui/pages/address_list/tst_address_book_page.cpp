#include "address_page_fixture.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/create/create_company_page.h"
#include "ui/pages/address_list/create/main_info_widget.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/pages/address_list/join_company_page.h"
#include "ui/pages/address_list/review/join_or_create_company_review_list_page.h"
#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/pages/address_list/widget/entry_list_delegate.h"
#include <QAccessible>
#include "ui/pages/root/tab_page.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/refresh_list_view.h"
#include "view_model/root/tab_model.h"
#include "support/ui_waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

using namespace addresspages;

namespace {
// Nothing of the user's is under review: the creation views show their form.
const QString kUnderReview = QStringLiteral("/user-service/todoCompany/getTodoCompanyByPhone");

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
        _server.replyEnvelope("GET", kUnderReview, nullptr);
        _server.clearRequests();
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

    // In the main window, with the rail at the left: the organisations are never a cramped box with a
    // scroll bar of its own below the fixed entries. Where the window is too low the column scrolls as
    // a whole and the arrow keys bring the last organisation into view; where it is tall the list fills
    // the column down to the page's bottom margin, as before.
    void organisationsAtWindowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("organisations");
        QTest::addColumn<bool>("columnScrolls");
        QTest::newRow("667x375, three") << QSize(667, 375) << 3 << true;
        QTest::newRow("1400x900, three") << QSize(1400, 900) << 3 << false;
        QTest::newRow("1400x900, twenty") << QSize(1400, 900) << 20 << true;
    }
    void organisationsAtWindowSizes() {
        QFETCH(QSize, size);
        QFETCH(int, organisations);
        QFETCH(bool, columnScrolls);
        json::array orgs = book();
        for (int i = int(orgs.size()); i < organisations; ++i) {
            const std::string id = "co-" + std::to_string(i);
            const std::string name = "第" + std::to_string(i) + "律师事务所";
            orgs.push_back(organisation(company(id.c_str(), name.c_str(), "2", "0", 1),
                                        json::array{member("u-me", "陈律", "0", "13800138000", "ec-x")}));
        }
        _server.replyEnvelope("POST", kBook, orgs);
        _server.replyEnvelope("GET", QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg"), json::array{});
        _app->resize(size);
        QVERIFY(testsupport::laidOutAt(_app, size));
        auto *tabs = new TabPage;
        _app->rootStack()->push(tabs, RouteTransition::none);
        AddressBookPage *page = nullptr;
        QTRY_VERIFY((page = tabs->navigator(2)->findChild<AddressBookPage *>()));
        tabs->changeSelectPage(2);
        QTRY_VERIFY(page->isVisible() && page->model()->isIdle());
        RefreshListView *list = page->companyEntries();
        QTRY_COMPARE(list->model()->rowCount(), organisations);
        QVERIFY(testsupport::laidOutAt(_app, size));
        shot(_app, QStringLiteral("address_book_organisations_%1x%2_%3").arg(size.width()).arg(size.height()).arg(organisations));

        // Every organisation at its full height, no scroll bar of the list's own.
        QVERIFY2(list->viewport()->height() >= organisations * EntryListDelegate::kRowHeight,
                 qPrintable(QString::number(list->viewport()->height())));
        QVERIFY(!list->verticalScrollBar()->isVisible());
        auto *column = page->findChild<QScrollArea *>(QStringLiteral("addressBookColumnScroll"));
        QVERIFY(column);
        QCOMPARE(column->verticalScrollBar()->isVisible(), columnScrolls);
        if (!columnScrolls) {
            // The card reaches down to the page's bottom margin, as the stretched list always did.
            const int bottom = list->mapTo(page, QPoint(0, list->height())).y();
            QVERIFY2(bottom >= page->height() - 14 - 6 - 1, qPrintable(QStringLiteral("%1 of %2").arg(bottom).arg(page->height())));
            return;
        }
        // The keyboard's last organisation comes into view inside the column.
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_End);
        const QModelIndex last = list->model()->index(organisations - 1, 0);
        QTRY_COMPARE(list->currentIndex(), last);
        const QRect shown(column->viewport()->mapTo(page, QPoint(0, 0)), column->viewport()->size());
        const auto lastRow = [&] { return list->visualRect(last).translated(list->viewport()->mapTo(page, QPoint(0, 0))); };
        QTRY_VERIFY2(shown.contains(lastRow()), qPrintable(QStringLiteral("row at %1 outside %2..%3")
                                                                .arg(lastRow().y()).arg(shown.top()).arg(shown.bottom())));
        QVERIFY(page->rect().contains(lastRow()));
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
    // is empty.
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
        QVERIFY(qobject_cast<JoinCompanyPage *>(page->currentView()));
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

    // "加入机构", chosen by a click or by Enter, opens with the keyboard in its search field: the letters
    // typed at once are the keyword (they went to the column before).
    void joinViewTakesTypingAtOnce_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void joinViewTakesTypingAtOnce() {
        QFETCH(bool, byKeyboard);
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        QTRY_VERIFY(!qobject_cast<JoinCompanyPage *>(page->currentView())); // an organisation is shown first
        QListView *fixed = page->fixedEntries();
        fixed->setFocus();
        if (byKeyboard) {
            fixed->setCurrentIndex(fixed->model()->index(0, 0));
            QTest::keyClick(fixed, Qt::Key_Return);
        } else {
            QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {},
                              fixed->visualRect(fixed->model()->index(0, 0)).center());
        }
        JoinCompanyPage *join = nullptr;
        QTRY_VERIFY((join = qobject_cast<JoinCompanyPage *>(page->currentView())));
        QTRY_COMPARE(QApplication::focusWidget(), join->searchView()->field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c1009"));
        QCOMPARE(join->searchView()->field()->text(), QStringLiteral("c1009"));
    }

    // The fixed entries by keyboard: arrows move, Enter chooses; the views of the joining side are
    // built once per choice, the creation views with their type.
    void fixedEntriesByKeyboard() {
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        QListView *fixed = page->fixedEntries();
        fixed->setFocus();
        fixed->setCurrentIndex(fixed->model()->index(0, 0));
        QTest::keyClick(fixed, Qt::Key_Return);
        QTRY_COMPARE(page->selectedIndex(), std::optional(0));
        QVERIFY(qobject_cast<JoinCompanyPage *>(page->currentView()));
        QTest::keyClick(fixed, Qt::Key_Down);
        QTest::keyClick(fixed, Qt::Key_Down);
        QTest::keyClick(fixed, Qt::Key_Return);
        QTRY_COMPARE(page->selectedIndex(), std::optional(2));
        auto *create = qobject_cast<CreateCompanyPage *>(page->currentView());
        QVERIFY(create);
        QCOMPARE(create->companyType(), CompanyType::externalMediation);
        // Choosing the shown entry again rebuilds nothing.
        const QPointer<QWidget> made = page->currentView();
        QTest::keyClick(fixed, Qt::Key_Return);
        QTest::qWait(30); // nothing may be rebuilt within 30 ms
        QCOMPARE(page->currentView(), made.data());
        // A reload keeps a fixed view as it is.
        _tabs->changeSelectPage(2);
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 2);
        QTRY_VERIFY(page->model()->isIdle());
        QVERIFY(made);
        QCOMPARE(page->currentView(), made.data());
    }

    // A screen reader opens the entries as a tap does: each fixed entry and each organisation is a list
    // item named by its text whose press shows its view.
    void entriesPressedByAScreenReader() {
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        const auto press = [](QAccessibleInterface *row) {
            QVERIFY(row && row->actionInterface());
            QCOMPARE(row->role(), QAccessible::ListItem);
            QVERIFY(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        QAccessibleInterface *fixed = QAccessible::queryAccessibleInterface(page->fixedEntries());
        QVERIFY(fixed);
        QCOMPARE(fixed->role(), QAccessible::List);
        QAccessibleInterface *history = fixed->child(3);
        QVERIFY(history);
        QCOMPARE(history->text(QAccessible::Name), QStringLiteral("申请历史"));
        press(history);
        QTRY_VERIFY(qobject_cast<JoinCompanyReviewListPage *>(page->currentView()));
        QAccessibleInterface *companies = QAccessible::queryAccessibleInterface(page->companyEntries());
        QVERIFY(companies && companies->childCount() >= 1);
        press(companies->child(0));
        QTRY_VERIFY(qobject_cast<CompanyInfoPage *>(page->currentView()));
    }

    // Unsubmitted data in a creation form: "否" stays, "是" switches.
    void unsubmittedDataAsksFirst_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void unsubmittedDataAsksFirst() {
        QFETCH(bool, confirm);
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        (void)page->tapEntry(AddressBookPage::kCreateLawFirm);
        QTRY_COMPARE(page->selectedIndex(), std::optional(1));
        auto *create = qobject_cast<CreateCompanyPage *>(page->currentView());
        QVERIFY(create);
        QTRY_VERIFY(create->form() && create->form()->isVisible());
        create->form()->companyNameField()->field()->setText(QStringLiteral("手写的名字"));
        QVERIFY(page->lawFirmController()->isEditing());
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
        auto *page = openPage();
        QTRY_VERIFY(page->model()->isIdle());
        CompanyCreateInfo info;
        info.companyName = QStringLiteral("杭州新设律所");
        info.companyType = company_codes::companyTypeFromCode(type);
        AddressBookPage::addressBookPageKey()->showCreateCompany(info);
        QCOMPARE(page->selectedIndex(), std::optional(index));
        CreateCompanyPage *create = nullptr;
        QTRY_VERIFY((create = qobject_cast<CreateCompanyPage *>(page->currentView())));
        QCOMPARE(create->createInfo().value_or(CompanyCreateInfo()).companyName,
                 std::optional(QStringLiteral("杭州新设律所")));
        QCOMPARE(create->companyType(), index == 1 ? CompanyType::lawFirm : CompanyType::externalMediation);
        (void)page->tapEntry(AddressBookPage::kHistory);
        QTRY_COMPARE(page->selectedIndex(), std::optional(3));
        QVERIFY(qobject_cast<JoinCompanyReviewListPage *>(page->currentView()));
        (void)page->tapEntry(index);
        QTRY_COMPARE(page->selectedIndex(), std::optional(index));
        QTRY_VERIFY((create = qobject_cast<CreateCompanyPage *>(page->currentView())));
        QCOMPARE(create->createInfo().has_value(), false);
    }
};

QTEST_MAIN(TestAddressBookPage)
#include "tst_address_book_page.moc"
