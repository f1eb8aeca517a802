// The join view of the address book and the page "机构查询" on screen over the loopback platform:
// searching by Enter, the hits, applying to join with its toasts, and the registration form that
// opens the search signed out and gets the picked ID back, with everything typed kept.
#include <QtTest>

#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/pages/address_list/add_organ_page.h"
#include "ui/pages/address_list/join_company_page.h"
#include "ui/pages/address_list/widget/organization_list_view.h"
#include "ui/pages/address_list/widget/organization_search_body.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/router/app_router.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/address_list/search_organization_model.h"
#include "view_model/base/user_model.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The search has two paths, one for signed-in users and one without a login. The tests tell them
// apart by counting the requests to each.
const QString kSignedIn = QStringLiteral("/user-service/companyI/searchInfoPageByCondition");
const QString kOpen = QStringLiteral("/open-api/companyInfo/searchInfoPageByConditionWithOutLogin");
const QString kJoin = QStringLiteral("/user-service/todoEmployeeAppI/saveApplyInfo");
} // namespace

// Drives the two users of the organisation search, the join view and the search page, against one
// loopback server that runs for the whole class. Both search paths answer with the same made-up
// hits, so the tests can compare what each page shows and does with them. Nobody is signed in at
// any time; the join view has to use the signed-in path all the same.
class TestJoinCompanyPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PageHarness _w;
    // The number of hits in an answer, read when the search request arrives.
    int _hits = 3;

    // Replaces the field's text and presses Enter. With an empty text it stands for the user
    // clearing the field.
    void search(CommonSearchView *view, const QString &text) {
        view->field()->setFocus();
        view->field()->setText(text);
        QTest::keyClick(view->field(), Qt::Key_Return);
    }
    // Answers a search with hits made from its own keyword, so a name on screen also proves that
    // the typed text reached the request. For 明衡 and three hits: org-1 is 明衡律师事务所1, org-2 has no
    // name, org-3 is 明衡律师事务所3.
    void answerSearch(const QString &path) {
        _server.setHandler("POST", path, [this](const RecordedRequest &r) {
            const QString keyword =
                jsonutil::toQString(r.json().at("searchExample").at("companyCondition").as_string());
            json::array content;
            for (int i = 0; i < _hits; ++i) {
                json::object o{{"id", jsonutil::fromQString(QStringLiteral("org-%1").arg(i + 1))}, {"businessType", "2"}};
                if (i != 1) // the second hit has no name
                    o["companyName"] = jsonutil::fromQString(keyword + QStringLiteral("律师事务所%1").arg(i + 1));
                content.push_back(o);
            }
            return PlatformReply::envelope(json::object{{"content", content}});
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Comes before the first use of UserModel below, which then finds an empty store.
        QVERIFY(testsupport::startSessionStore());
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
        answerSearch(kSignedIn);
        answerSearch(kOpen);
        (void)UserModel::instance(); // nobody stored
    }
    void init() {
        _server.clearRequests();
        // Registered anew for each test, because the refused row of applyingToJoin() leaves a
        // failing reply behind.
        _server.replyEnvelope("POST", kJoin, nullptr);
        _hits = 3;
        _w.open({1400, 900}, {300, 20, 20, 20});
    }
    void cleanup() {
        _w.close();
    }

    // Opening sends nothing; Enter searches the signed-in path; each hit shows its ID line and
    // "申请加入"; an empty field empties the hits without a request.
    void joinViewSearches() {
        auto *join = new JoinCompanyPage;
        _w.host->layout()->addWidget(join);
        QTRY_VERIFY(qobject_cast<ViewStateNoSearchWidget *>(join->findChild<ViewStateNoSearchWidget *>()));
        QVERIFY(_server.requests().isEmpty());
        QCOMPARE(join->searchView()->field()->placeholderText(), QStringLiteral("机构名称/机构ID"));
        search(join->searchView(), QStringLiteral("明衡"));
        OrganizationListView *list = nullptr;
        QTRY_VERIFY((list = join->body()->listView()));
        QTRY_COMPARE(list->model()->rowCount(), 3);
        QCOMPARE(_server.requestsTo(kSignedIn).size(), 1);
        QVERIFY(_server.requestsTo(kOpen).isEmpty());
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("明衡律师事务所1 机构ID：org-1 申请加入"));
        // A hit without a name stays in the list with its id; the leading space is what remains of
        // the line when the name is empty.
        QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral(" 机构ID：org-2 申请加入"));
        _w.shot(QStringLiteral("join_hits_1400x900"));
        _w.app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_w.app, QSize(667, 375)));
        // At the smallest window the button of a row must still lie wholly inside the visible part
        // of the list, or it could not be clicked.
        const QRect button = list->buttonRect(0);
        QVERIFY(list->viewport()->rect().contains(button));
        _w.shot(QStringLiteral("join_hits_667x375"));

        search(join->searchView(), QString());
        QTRY_VERIFY(join->findChild<ViewStateNoSearchWidget *>());
        // Checked after the view has changed back, with the count still at one: the empty search
        // was handled without asking the platform.
        QCOMPARE(_server.requestsTo(kSignedIn).size(), 1);
        QVERIFY(join->model()->list().isEmpty());
    }

    // "申请加入" by mouse and by keyboard: the id in the query, "申请成功！", the hits kept; a refusal
    // shows the platform's message.
    void applyingToJoin_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("toast");
        QTest::newRow("mouse, accepted") << false << 200 << "申请成功！";
        QTest::newRow("keyboard, accepted") << true << 200 << "申请成功！";
        QTest::newRow("refused") << false << 500 << "您已提交过申请";
    }
    void applyingToJoin() {
        QFETCH(bool, keyboard);
        QFETCH(int, code);
        QFETCH(QString, toast);
        // The message is sent along with a refusal only. An accepted application answers without
        // one, so its toast text has to come from the page itself.
        _server.replyEnvelope("POST", kJoin, nullptr, code, code == 200 ? std::nullopt : std::optional(toast));
        auto *join = new JoinCompanyPage;
        _w.host->layout()->addWidget(join);
        search(join->searchView(), QStringLiteral("明衡"));
        OrganizationListView *list = nullptr;
        QTRY_VERIFY((list = join->body()->listView()) && list->model()->rowCount() == 3);
        if (keyboard) {
            list->setFocus();
            // Two steps down from row 0 lead to row 2, the same hit org-3 that the mouse branch
            // clicks, so both ways share the checks below.
            list->setCurrentIndex(list->model()->index(0, 0));
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // Aims at the button's own rectangle, since a click elsewhere in the row does nothing
            // in this view.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(2).center());
        }
        QTRY_COMPARE(_server.requestsTo(kJoin).size(), 1);
        QCOMPARE(_server.requestsTo(kJoin).first().query, QByteArray("companyId=org-3"));
        QTRY_VERIFY(_w.toasts().contains(toast));
        // Zero holders means that the loading overlay taken for the request has been given back; a
        // leftover holder would keep the window covered.
        QTRY_COMPARE(LoadingOverlay::instance()->holders(), 0);
        QTest::qWait(600); // nothing may be reloaded or closed within this time
        QCOMPARE(list->model()->rowCount(), 3); // nothing reloaded, nothing closed
        QCOMPARE(_w.app->rootStack()->depth(), 1);
        QCOMPARE(_server.requestsTo(kSignedIn).size(), 1);
    }

    // A click on the row beside its button applies for nothing.
    void rowTapDoesNothing() {
        auto *join = new JoinCompanyPage;
        _w.host->layout()->addWidget(join);
        search(join->searchView(), QStringLiteral("甲"));
        OrganizationListView *list = nullptr;
        QTRY_VERIFY((list = join->body()->listView()) && list->model()->rowCount() == 3);
        // The centre of the row lies beside the button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTest::qWait(200); // nothing may be sent within 200 ms
        QVERIFY(_server.requestsTo(kJoin).isEmpty());
    }

    // Registration → "查询机构ID" → the search, signed out → a hit hands its id back; going back
    // hands nothing. Every typed value stays.
    void registrationRoundTrip_data() {
        QTest::addColumn<bool>("pick");
        QTest::newRow("a hit picked") << true;
        QTest::newRow("back without a pick") << false;
    }
    void registrationRoundTrip() {
        QFETCH(bool, pick);
        // A precondition: with a user signed in, the search would be expected on the other path.
        QVERIFY(!UserModel::instance().isLogin());
        auto *reg = new RegisterPage;
        _w.app->rootStack()->push(reg, RouteTransition::slide);
        reg->nameField()->setText(QStringLiteral("张三"));
        reg->mobileField()->setText(QStringLiteral("13800001234"));
        // A value unlike any hit's id, so the field shows at the end whether it was replaced by
        // org-2 or left alone.
        reg->organField()->setText(QStringLiteral("42"));
        QTest::mouseClick(reg->organField()->queryLink(), Qt::LeftButton);
        OrganSearchPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<OrganSearchPage *>(_w.app->rootStack()->top()->widget())));
        // The field takes the focus by itself when the page opens, so the user can type at once.
        QTRY_COMPARE(QApplication::focusWidget(), page->searchView()->field());
        page->searchView()->field()->setText(QStringLiteral("明衡"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Return);
        OrganizationListView *list = nullptr;
        QTRY_VERIFY((list = page->body()->listView()) && list->model()->rowCount() == 3);
        QVERIFY(_server.requestsTo(kSignedIn).isEmpty()); // signed out: the open search
        QCOMPARE(_server.requestsTo(kOpen).size(), 1);
        // Either form will do, no header at all or an empty one, as long as no token goes out.
        QVERIFY(!_server.requestsTo(kOpen).first().hasHeader("Authorization") ||
                _server.requestsTo(kOpen).first().header("Authorization").isEmpty());
        // The same hit reads differently here than in the join view: a narrow colon and no "申请加入",
        // because a row is picked and not applied to.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("明衡律师事务所1 机构ID:org-1"));
        _w.shot(QStringLiteral("organ_search_1400x900"));
        if (pick) {
            // Here the whole row picks, so its centre is enough. The second hit is the one without
            // a name, which shows that the id alone is handed back.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        } else {
            QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        }
        // The same registration page has to be on top again, not a new one; that is why the typed
        // values can still be there.
        QTRY_COMPARE(_w.app->rootStack()->top()->widget(), reg);
        QTRY_COMPARE(reg->organField()->text(), pick ? QStringLiteral("org-2") : QStringLiteral("42"));
        QCOMPARE(reg->nameField()->text(), QStringLiteral("张三"));
        QCOMPARE(reg->mobileField()->text(), QStringLiteral("13800001234"));
    }

    // The search page by keyboard alone at the smallest window: Enter searches, arrows choose, Enter picks.
    void searchPageByKeyboard() {
        _w.app->resize(667, 375);
        // The route is kept because it carries the outcome: the test reads the picked id from it
        // once the page has finished.
        Route *route = AppRouter::pushNamed(_w.app->rootStack(), QStringLiteral("organization"));
        auto *page = qobject_cast<OrganSearchPage *>(route->widget());
        QVERIFY(page);
        QTRY_VERIFY(page->findChild<ViewStateNoSearchWidget *>());
        QTRY_COMPARE(QApplication::focusWidget(), page->searchView()->field());
        // Typed key by key into the focused field, unlike the other tests, which set the text
        // directly.
        QTest::keyClicks(page->searchView()->field(), QStringLiteral("yi"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Return);
        OrganizationListView *list = nullptr;
        // Tab skips a list that is not on screen yet: wait until the results show.
        QTRY_VERIFY((list = page->body()->listView()) && list->model()->rowCount() == 3 && list->isVisible());
        _w.shot(QStringLiteral("organ_search_667x375"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Tab);
        // A single Tab has to lead from the field to the list, with nothing in between taking the
        // focus.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Starts from a known row, so that one step down reaches row 1 and Enter picks org-2.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The result is read after the route has finished, since the pick is what sets it.
        QTRY_VERIFY(route->isFinished());
        QCOMPARE(route->result().toString(), QStringLiteral("org-2"));
    }
};

// Generates main() with a QApplication, which the widgets need; the moc file below belongs to the
// class defined in this source file.
QTEST_MAIN(TestJoinCompanyPages)
#include "tst_join_company_pages.moc"
