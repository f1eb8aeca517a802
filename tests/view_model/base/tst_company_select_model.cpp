/*
 * Checks how the organisation chooser keeps its list, its selection and the stored copy of both in
 * step with the server. The tests set a reply with serverList(), run loadData() or preLoad(), and
 * then compare the model, the shared sCompany() and the values in SpHelper. Stored values belong
 * to the signed-in user's mobile number, so a user must be stored before a model loads. Since
 * writes to the store may still be under way when a call returns, settle() comes before they are
 * read back. Delayed replies are used to let a newer load, a reset or a deletion overtake a
 * request.
 */
#include <QtTest>

#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "../model_test_support.h"
#include "manager/sp_helper.h"
#include "view_model/base/company_select_model.h"

using namespace modeltest;

namespace {
const QString kCompaniesPath = QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg");

// The defaults, role "-1" and type "2", stand for an ordinary entry, so a test names just the
// field it cares about. The name is built from the id, so equal ids with equal roles and types
// give equal records.
Company company(const QString &id, const QString &role = QStringLiteral("-1"), const QString &type = QStringLiteral("2")) {
    Company c;
    c.id = id;
    c.companyName = QStringLiteral("机构") + id;
    c.businessType = type;
    c.role = role;
    return c;
}

// "c1,c2:0" is the list of c1 and c2, c2 with the role "0"; "" the empty list.
QList<Company> companies(const QString &text) {
    QList<Company> out;
    // Skipping empty parts makes "" an empty list instead of a list with one nameless entry.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        out.append(parts.size() > 1 ? company(parts[0], parts[1]) : company(parts[0]));
    }
    return out;
}

// Uses the record's own toJson(), so the model gets back from the server the same fields that
// company() filled in.
json::value wire(const QList<Company> &list) {
    json::array a;
    for (const Company &c : list)
        a.push_back(c.toJson());
    return a;
}

// Compares ids and their order and nothing else; a changed role does not show here, which is why
// reloadOutcomes() checks the role separately.
QString idsOf(const QList<Company> &list) {
    QStringList ids;
    for (const Company &c : list)
        ids.append(c.id);
    return ids.join(QLatin1Char(','));
}

QString selected(const CompanySelectModel &model) {
    return model.selectedCompany() ? model.selectedCompany()->id : QStringLiteral("none");
}


// Signs a user in as far as the per-mobile keys care: the stored user with his mobile number.
void storeUserWithMobile(const QString &mobile) {
    UserInfo u;
    u.id = QStringLiteral("u-") + mobile;
    u.mobile = mobile;
    QVERIFY(QCoro::waitFor(StorageManager::putObject(SpHelper::kUser, u.toJson())));
}
} // namespace

class TestCompanySelectModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

    // Replaces the reply for the list path. A test that wants an earlier request to keep the old
    // reply has to wait until that request has reached the server.
    void serverList(const QString &text, int delayMs = 0) {
        _server.setReply("GET", kCompaniesPath, PlatformReply::envelope(wire(companies(text))).delayed(delayMs));
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }

    // The order matters: the old store is let go before its file is removed, the new one starts
    // without that file, and the user is stored last because it needs a running store. Each row
    // thus begins with no list and no selection.
    void init() {
        StorageManager::resetForTesting();
        QFile::remove(StorageManager::storePath());
        QVERIFY(testsupport::startSessionStore());
        storeUserWithMobile(QStringLiteral("13800000001"));
        _server.clearRoutes();
        _server.clearRequests();
    }

    void cleanup() { StorageManager::resetForTesting(); }

    // The outcomes of a reload for a user who had selected an organisation (or none yet).
    void reloadOutcomes_data() {
        QTest::addColumn<QString>("storedId");  // the selected id stored for the mobile number
        QTest::addColumn<QString>("before");    // the list of an earlier load; "-" for none
        QTest::addColumn<QString>("pick");      // the organisation picked after it; "" for none
        QTest::addColumn<QString>("reload");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("selectedRole");
        QTest::addColumn<int>("notified");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("first load selects the stored id") << "c2" << "-" << "" << "c1,c2" << "c2" << "-1" << 1 << "c2";
        QTest::newRow("first load, stored id gone: the first") << "c9" << "-" << "" << "c1,c2" << "c1" << "-1" << 1 << "c1";
        // The list was empty and stays empty, so there is no change to notify, yet the stored id
        // "c9" is still cleared.
        QTest::newRow("first load of no organisation") << "c9" << "-" << "" << "" << "none" << "" << 0 << "";
        // Neither the list nor the selection differs from the earlier load, so the page is not
        // told to rebuild.
        QTest::newRow("unchanged list and selection") << "" << "c1,c2" << "c2" << "c1,c2" << "c2" << "-1" << 0 << "c2";
        QTest::newRow("selection kept, list changed") << "" << "c1,c2" << "c2" << "c2,c3" << "c2" << "-1" << 1 << "c2";
        // c2 is missing from the new list, so the choice falls to c1, and the stored id follows
        // it. Both changes come in one notification.
        QTest::newRow("selection gone: the first") << "" << "c1,c2" << "c2" << "c1,c3" << "c1" << "-1" << 1 << "c1";
        QTest::newRow("now no organisation") << "" << "c1,c2" << "c2" << "" << "none" << "" << 1 << "";
        // The ids are equal but c2 now has the role "0", so the list counts as changed and
        // notifies once. The selection keeps the object it had, with the role "-1", as its id is
        // still in the list.
        QTest::newRow("role changed: the selected object stays")
            << "" << "c1,c2" << "c2" << "c1,c2:0" << "c2" << "-1" << 1 << "c2";
    }
    void reloadOutcomes() {
        QFETCH(QString, storedId);
        QFETCH(QString, before);
        QFETCH(QString, pick);
        QFETCH(QString, reload);
        QFETCH(QString, selected);
        QFETCH(QString, selectedRole);
        QFETCH(int, notified);
        QFETCH(QString, storedAfter);

        // Stored before the model exists, as a user's earlier choice would be. In the rows that do
        // an earlier load it is empty, and the pick decides instead.
        QVERIFY(QCoro::waitFor(SpHelper::setSelectCompanyId(storedId)));
        CompanySelectModel model;
        if (before != "-") {
            serverList(before);
            testsupport::await(model.loadData());
            if (!pick.isEmpty())
                model.upSelectedCompany(company(pick));
        }
        // Attached after the earlier load and the pick, so the count covers the tested reload
        // alone.
        Listener listener(&model);
        serverList(reload);
        testsupport::await(model.loadData());
        // Gives the pending writes time to finish; the stored id and list are read back below.
        settle();
        QCOMPARE(idsOf(model.companies()), idsOf(companies(reload)));
        // The fetched column hides the helper function of the same name, hence the leading colons.
        QCOMPARE(::selected(model), selected);
        if (model.selectedCompany())
            QCOMPARE(model.selectedCompany()->role.value_or(QString()), selectedRole);
        QCOMPARE(listener.count(), notified);
        QCOMPARE(SpHelper::getSelectCompanyId(), storedAfter);
        // The shared copy of the selection must be set exactly when the model has one, since code
        // without a model at hand reads it.
        QCOMPARE(CompanySelectModel::sCompany().has_value(), selected != "none");
        QCOMPARE(idsOf(SpHelper::getCompanyList()), idsOf(companies(reload)));
    }

    // Picking an organisation from the menu.
    void pick() {
        CompanySelectModel model;
        serverList("c1,c2");
        testsupport::await(model.loadData());
        QCOMPARE(selected(model), QStringLiteral("c1"));
        // The first load changed the list from empty to two entries, and a pick right after such a
        // load notifies even when nothing else changes. The second load clears that, so the next
        // check can expect 0.
        testsupport::await(model.loadData()); // the same list again: it counts as unchanged
        Listener listener(&model);

        model.upSelectedCompany(company("c1"));
        QCOMPARE(listener.count(), 0); // already selected, list unchanged

        model.upSelectedCompany(company("c2"));
        QCOMPARE(listener.count(), 1);
        QCOMPARE(selected(model), QStringLiteral("c2"));
        settle();
        QCOMPARE(SpHelper::getSelectCompanyId(), QStringLiteral("c2"));

        // An id that is not in the list is not taken over; c1 is selected instead, and moving from
        // c2 to c1 brings the count to 2.
        model.upSelectedCompany(company("c7")); // not in the list: the first
        QCOMPARE(selected(model), QStringLiteral("c1"));
        QCOMPARE(listener.count(), 2);

        // With false as second argument the selection moves to c2 but listeners are not told, so
        // the count stays at 2.
        model.upSelectedCompany(company("c2"), false);
        QCOMPARE(selected(model), QStringLiteral("c2"));
        QCOMPARE(listener.count(), 2);

        // After a load whose list differed, picking the selected one notifies again.
        serverList("c1,c2,c3");
        testsupport::await(model.loadData());
        QCOMPARE(listener.count(), 3);
        // c2 is already selected, as c1 was in the first pick, but the load just before brought a
        // third entry. That makes the same kind of pick notify, from 3 to 4.
        model.upSelectedCompany(company("c2"));
        QCOMPARE(listener.count(), 4);
    }

    // Each mobile number keeps its own list and selection; preLoad shows them at once, without
    // notifying, then the server's list.
    void perMobileNumber() {
        CompanySelectModel model;
        serverList("c1,c2");
        testsupport::await(model.loadData());
        model.upSelectedCompany(company("c2"));
        // The choice of c2 must be in the store before the user changes, because it is expected
        // back when the first number returns.
        settle();

        // Sign out, another user signs in.
        model.reset();
        QCOMPARE(model.companies().size(), 0);
        QVERIFY(!CompanySelectModel::sCompany());
        storeUserWithMobile(QStringLiteral("13900000002"));
        // The 200 ms delay leaves time to look at what preLoad() shows from the store before the
        // server's list replaces it.
        serverList("c5,c6", 200);
        Listener listener(&model);
        auto load = model.preLoad();
        QCOMPARE(idsOf(model.companies()), QString()); // nothing stored for this number yet
        QCOMPARE(listener.count(), 0);
        testsupport::await(std::move(load));
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c5,c6"));
        QCOMPARE(selected(model), QStringLiteral("c5"));
        QCOMPARE(listener.count(), 1);
        settle();

        // Back to the first user: his own list and selection show first.
        model.reset();
        storeUserWithMobile(QStringLiteral("13800000001"));
        serverList("c1,c2,c3", 200);
        load = model.preLoad();
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c1,c2"));
        QCOMPARE(selected(model), QStringLiteral("c2"));
        // Still the one notification from the second user's load: neither reset() nor showing the
        // stored list adds to it. The server's longer list then makes it 2.
        QCOMPARE(listener.count(), 1);
        testsupport::await(std::move(load));
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c1,c2,c3"));
        QCOMPARE(selected(model), QStringLiteral("c2"));
        QCOMPARE(listener.count(), 2);
    }

    // Failures: preLoad keeps the stored list silently; loadData shows the error toast.
    void failures() {
        RecordingToastSink sink;
        CompanySelectModel model;
        serverList("c1,c2");
        testsupport::await(model.loadData());
        // From here on each request is refused with a msg, while the model and the store still
        // hold c1 and c2 from the good load.
        _server.setReply("GET", kCompaniesPath, PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        Listener listener(&model);

        testsupport::await(model.preLoad());
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c1,c2"));
        QVERIFY(sink.errorToasts.isEmpty());

        ConsoleRecorder console;
        testsupport::await(model.loadData());
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c1,c2"));
        QCOMPARE(selected(model), QStringLiteral("c1"));
        // One toast in all: preLoad() before it stayed silent, and loadData() shows the server's
        // own text.
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("服务繁忙")});
        QVERIFY(console.contains(QStringLiteral("NotExpectedException{respData: 服务繁忙}")));
        QCOMPARE(listener.count(), 0);
    }

    // A reload overtaken by a newer one, or by a sign-out, is dropped when its answer comes late.
    void staleReplies() {
        RecordingToastSink sink;
        CompanySelectModel model;
        serverList("c1", 300);
        auto older = model.loadData();
        // Makes sure the slow answer with c1 already belongs to the older request before the route
        // is changed for the newer one.
        QVERIFY(_server.waitForRequests(1));
        serverList("c2,c3");
        testsupport::await(model.loadData());
        testsupport::await(std::move(older));
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c2,c3"));
        QCOMPARE(selected(model), QStringLiteral("c2"));

        // The answer for a user who has signed out meanwhile never comes back.
        serverList("c1", 200);
        Listener listener(&model);
        auto late = model.loadData();
        // No wait is needed here because the route is not changed. The reset alone must make the
        // coming answer worthless, and neither it nor the late answer may notify.
        model.reset();
        testsupport::await(std::move(late));
        QVERIFY(model.companies().isEmpty());
        QVERIFY(!CompanySelectModel::sCompany());
        QCOMPARE(listener.count(), 0);

        // A failed load overtaken by a successful one shows no toast.
        _server.setReply("GET", kCompaniesPath, PlatformReply::envelope(nullptr, 500, QStringLiteral("旧错误")).delayed(200));
        auto failing = model.loadData();
        // Requests are counted from the start of the test: the older and the newer load, the late
        // one and this failing one make 4. Adding a load above means raising this number.
        QVERIFY(_server.waitForRequests(4));
        serverList("c4");
        testsupport::await(model.loadData());
        testsupport::await(std::move(failing));
        QCOMPARE(idsOf(model.companies()), QStringLiteral("c4"));
        QVERIFY(sink.errorToasts.isEmpty());
    }

    // A model destroyed while it loads is not touched when the answer comes.
    void destroyedWhileLoading_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("preLoad");
        QTest::newRow("load answered") << false << false;
        QTest::newRow("load failed") << true << false;
        QTest::newRow("preLoad answered") << false << true;
    }
    void destroyedWhileLoading() {
        QFETCH(bool, fails);
        QFETCH(bool, preLoad);
        RecordingToastSink sink;
        // Created on the heap so that it can be deleted in the middle of a load, while the task
        // stays in a local variable and is run to its end afterwards.
        auto *model = new CompanySelectModel;
        if (fails)
            _server.setReply("GET", kCompaniesPath, PlatformReply::envelope(nullptr, 500, QStringLiteral("x")).delayed(200));
        else
            serverList("c1", 200);
        auto load = preLoad ? model->preLoad() : model->loadData();
        delete model;
        testsupport::await(std::move(load));
        QVERIFY(sink.errorToasts.isEmpty());
    }

    // The organisation-type tests read the selected organisation.
    void externalMediation_data() {
        QTest::addColumn<QString>("type"); // "" for no organisation selected
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("externalStaff");
        QTest::newRow("none selected") << "" << "" << false << false;
        QTest::newRow("external mediation, administrator") << "4.1" << "0" << true << false;
        QTest::newRow("external mediation, staff") << "4.1" << "1" << true << true;
        QTest::newRow("law firm, staff") << "2" << "1" << false << false;
        // The type has to match as a whole: "4" is not taken for "4.1", so both tests answer false
        // even with the staff role.
        QTest::newRow("type outside the table") << "4" << "1" << false << false;
    }
    void externalMediation() {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(bool, external);
        QFETCH(bool, externalStaff);
        CompanySelectModel model;
        const QList<Company> list = type.isEmpty() ? QList<Company>() : QList<Company>{company("c1", role, type)};
        // A list with one entry and no stored id makes that entry the selection. The two free
        // functions below take no model and so can be steered through the shared selection.
        model.setSelectedCompanies(list);
        QCOMPARE(isExternalMediation(), external);
        QCOMPARE(isExternalMediationStaff(), externalStaff);
        model.reset();
        QVERIFY(!isExternalMediation());
    }

    // Both calls must give the same address, so that pages asking separately share one list and
    // one selection.
    void applicationWide() {
        CompanySelectModel &a = CompanySelectModel::instance();
        QCOMPARE(&CompanySelectModel::instance(), &a);
    }
};

QTEST_GUILESS_MAIN(TestCompanySelectModel)
#include "tst_company_select_model.moc"
