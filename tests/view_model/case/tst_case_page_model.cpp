// The case tab's state: sections by organisation type, remembered status tabs, the search text, the
// tab model's jump requests and the moves after a claim.
#include <QtTest>

#include "case_fixture.h"
#include "view_model/case/case_page_model.h"
#include "view_model/root/tab_model.h"

using namespace casefixture;

// The data columns of the jump tests hold these types, and QFETCH reads them back through Qt's
// meta-type system.
Q_DECLARE_METATYPE(std::optional<CaseStatus>)
Q_DECLARE_METATYPE(LitigationStatus)

namespace {
// A type without a description would leave an empty place between two commas, so it still shows up
// in the comparison.
QString sectionNames(const QList<CaseHandleType> &list) {
    QStringList out;
    for (auto t : list)
        out << getCaseHandleTypeDescription(t).value_or(QString());
    return out.join(QLatin1Char(','));
}
// Section and tab index in one string, such as "诉讼/2"; "-" stands for no section.
QString shown(const CasePageModel &m) {
    return getCaseHandleTypeDescription(m.section()).value_or(QStringLiteral("-")) + QLatin1Char('/') +
           QString::number(m.statusIndex());
}
} // namespace

class TestCasePageModel : public QObject {
    Q_OBJECT
    std::unique_ptr<TabModel> _tabs;
    // The page model holds raw pointers to this object and to the tab model. It is declared after
    // both and is therefore destroyed before them.
    std::unique_ptr<CompanySelectModel> _companies;
    std::unique_ptr<CasePageModel> _model;

    // Builds the whole set anew for a list of organisations. The returned reference is valid until
    // the next make() or cleanup(), as both destroy the model behind it.
    CasePageModel &make(const QList<Company> &list) {
        // Must come first: replacing the tab or company model below destroys the old one, to which
        // the earlier page model still points.
        _model.reset();
        _tabs = std::make_unique<TabModel>([](int) {});
        _companies = std::make_unique<CompanySelectModel>();
        _companies->setSelectedCompanies(list, false);
        _model = std::make_unique<CasePageModel>(_tabs.get(), _companies.get());
        // Done before the tests attach their signal spies, so this first build is not counted by
        // them.
        _model->build();
        return *_model;
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void init() { freshStore(); }
    // Same order as in make(): the page model is released before the two models it points to, and
    // the storage is reset last.
    void cleanup() {
        _model.reset();
        _companies.reset();
        _tabs.reset();
        StorageManager::resetForTesting();
    }

    void sectionsByType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("titles");
        const QString standard = QStringLiteral("待接单,处置中,已完成,案件审核");
        QTest::newRow("law firm") << "2" << "诉讼,执行,还款" << "诉讼/0" << standard;
        QTest::newRow("mediation") << "1" << "诉调,还款" << "诉调/0" << standard;
        // Only the second title differs for external mediation: 调解中 in place of 处置中.
        QTest::newRow("external mediation") << "4.1" << "调解" << "调解/0" << "待接单,调解中,已完成,案件审核";
        // A type other than the listed ones gets the law firm's sections rather than none.
        QTest::newRow("other type: a law firm") << "7" << "诉讼,执行,还款" << "诉讼/0" << standard;
    }
    void sectionsByType() {
        QFETCH(QString, type);
        QFETCH(QString, sections);
        QFETCH(QString, first);
        QFETCH(QString, titles);
        auto &m = make({company(QStringLiteral("c1"), type)});
        QCOMPARE(sectionNames(m.sections()), sections);
        QCOMPARE(shown(m), first);
        QCOMPARE(m.statusTitles().join(QLatin1Char(',')), titles);
        QVERIFY(!m.searchVisible()); // never on "待接单"
    }

    void noOrganisationAndChipText() {
        auto &m = make({});
        QVERIFY(!m.hasCompany());
        QVERIFY(!m.section());
        QCOMPARE(m.companyChipText(), QStringLiteral("请先加入机构"));
        // This second make() destroys the model that m refers to, so m must not be used from here
        // on. The organisation exists, but its null third argument leads to the same prompt as
        // having none.
        auto &n = make({company(QStringLiteral("c1"), QStringLiteral("2"), QString())});
        QCOMPARE(n.companyChipText(), QStringLiteral("请先加入机构"));
    }

    // The repayment section has no status tabs and no search in the title bar.
    void repaymentSection() {
        auto &m = make({lawFirm()});
        m.selectSection(CaseHandleType::repayment);
        QVERIFY(!m.hasStatusTabs());
        QVERIFY(m.statusTitles().isEmpty());
        QVERIFY(!m.searchVisible());
    }

    // A status tab change remembers the index per section and empties the search; the search box
    // shows on every tab but "待接单".
    void statusTabsAndSearch() {
        auto &m = make({lawFirm()});
        // Rebuilds are counted from here: the tab change makes 1, typing adds none, and submitting
        // the search makes 2.
        QSignalSpy rebuilt(&m, &CasePageModel::rebuilt);
        m.changeStatusIndex(2);
        QCOMPARE(shown(m), QStringLiteral("诉讼/2"));
        QVERIFY(m.searchVisible());
        m.setSearchText(QStringLiteral("王五"));
        QCOMPARE(rebuilt.size(), 1); // typing does not rebuild
        m.submitSearch();
        QCOMPARE(rebuilt.size(), 2);
        QCOMPARE(m.searchText(), QStringLiteral("王五"));
        m.selectSection(CaseHandleType::execution);
        // Litigation stays remembered at 2 while execution starts at its own 0, so the index is
        // kept per section.
        QCOMPARE(shown(m), QStringLiteral("执行/0"));
        m.changeStatusIndex(1);
        QCOMPARE(m.searchText(), QString());
        m.selectSection(CaseHandleType::litigation);
        QCOMPARE(shown(m), QStringLiteral("诉讼/2")); // "已完成" again
        m.setSearchText(QStringLiteral("李"));
        // The section and tab changes above may have rebuilt too, so the check compares with the
        // count at this point instead of a fixed number.
        const int before = int(rebuilt.size());
        m.clearSearch(); // a list's clear-search: no rebuild
        QCOMPARE(m.searchText(), QString());
        QCOMPARE(int(rebuilt.size()), before);
    }

    // Another organisation brings its default section on the tab remembered for it.
    void organisationChange() {
        auto &m = make({lawFirm(), mediation()});
        // Sets litigation to tab 2 before leaving it, so that the return to the law firm can be
        // told from a fresh start at 0.
        m.changeStatusIndex(2);
        m.selectSection(CaseHandleType::execution);
        _companies->upSelectedCompany(mediation());
        QCOMPARE(shown(m), QStringLiteral("诉调/0"));
        _companies->upSelectedCompany(lawFirm());
        QCOMPARE(shown(m), QStringLiteral("诉讼/2")); // from "执行" back to "诉讼", index kept
        // No organisation any more: nothing changes until the next rebuild.
        _companies->setSelectedCompanies({});
        QVERIFY(m.section());
    }

    void caseStatusJumps_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("startTab");
        QTest::addColumn<bool>("execution");
        QTest::addColumn<std::optional<CaseStatus>>("jump");
        QTest::addColumn<QString>("after");
        QTest::newRow("doing, court mediation") << "1" << 0 << false << std::optional(CaseStatus::doing) << "诉调/1";
        QTest::newRow("completed, external") << "4.1" << 0 << false << std::optional(CaseStatus::completed) << "调解/2";
        QTest::newRow("pending, litigation") << "2" << 2 << false << std::optional(CaseStatus::pending) << "诉讼/0";
        // A pending jump moves litigation from 2 to 0, but on execution it changes neither the
        // section nor the index.
        QTest::newRow("pending keeps execution") << "2" << 2 << true << std::optional(CaseStatus::pending) << "执行/2";
        // Already on litigation tab 2, a doing jump has no effect, whereas in court mediation it
        // moves from 0 to 1.
        QTest::newRow("doing leaves litigation") << "2" << 2 << false << std::optional(CaseStatus::doing) << "诉讼/2";
    }
    void caseStatusJumps() {
        QFETCH(QString, type);
        QFETCH(int, startTab);
        QFETCH(bool, execution);
        QFETCH(std::optional<CaseStatus>, jump);
        QFETCH(QString, after);
        auto &m = make({company(QStringLiteral("c1"), type)});
        // The section is chosen before the start tab because the index belongs to the section; the
        // other way round, tab 2 would be set on litigation.
        if (execution)
            m.selectSection(CaseHandleType::execution);
        m.changeStatusIndex(startTab);
        _tabs->showCasePage(jump); // notifies: the page rebuilds
        QCOMPARE(shown(m), after);
        // Index 1 is the case tab, so the jump also brings that page to the front.
        QCOMPARE(_tabs->index(), 1);
        QVERIFY(!_tabs->getInitCaseStatus()); // consumed by the case tab
    }

    void litigationJumps_data() {
        QTest::addColumn<LitigationStatus>("status");
        QTest::addColumn<QString>("after");
        QTest::newRow("in court") << LitigationStatus::inCourt << "诉讼/1";
        QTest::newRow("pending") << LitigationStatus::pending << "诉讼/1";
        QTest::newRow("execute pending") << LitigationStatus::executePending << "诉讼/1";
        QTest::newRow("lawsuit rejected") << LitigationStatus::lawsuitRejected << "诉讼/2";
        QTest::newRow("execution end") << LitigationStatus::executionEnd << "诉讼/2";
        // This status moves nothing: the result is the execution section at 0, where the test
        // starts.
        QTest::newRow("compromise before case") << LitigationStatus::compromiseBeforeCase << "执行/0";
    }
    void litigationJumps() {
        QFETCH(LitigationStatus, status);
        QFETCH(QString, after);
        auto &m = make({lawFirm()});
        // Starts outside litigation, so a jump that works is visible as a change of section as
        // well as of tab.
        m.selectSection(CaseHandleType::execution);
        _tabs->showCaseLitigationPage(status);
        QCOMPARE(shown(m), after);
        // Read but not taken: the litigation list takes it.
        QCOMPARE(_tabs->getInitLitigationStatus(), std::optional(status));
    }

    void nextTabAfterClaim() {
        auto &m = make({lawFirm(), external()});
        // The argument is the status the case was in before the claim, and the page moves to the
        // tab after it: pending leads to 1, doing to 2.
        m.goNextPage(CaseStatus::pending);
        QCOMPARE(shown(m), QStringLiteral("诉讼/1"));
        m.goNextPage(CaseStatus::doing);
        QCOMPARE(shown(m), QStringLiteral("诉讼/2"));
        // There is no further step after completed, so the page stays on tab 2 and does not move
        // on to the review tab.
        m.goNextPage(CaseStatus::completed);
        QCOMPARE(shown(m), QStringLiteral("诉讼/2"));
        _companies->upSelectedCompany(external());
        m.externalMediationGoNextPage(ExternalMediationCaseStatus::pending);
        QCOMPARE(shown(m), QStringLiteral("调解/1"));
        // External mediation differs here: completed leads to tab 3, the review tab.
        m.externalMediationGoNextPage(ExternalMediationCaseStatus::completed);
        QCOMPARE(shown(m), QStringLiteral("调解/3"));
    }
};

// No widgets are created, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestCasePageModel)
#include "tst_case_page_model.moc"
