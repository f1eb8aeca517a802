// Where the update page of a litigation case may be opened from (the lists' "更新", the case page's
// "更新案件状态", the resumption of an execution); and the summary a report hands to its completion view.
#include "view_model/case/litigation/litigation_update_access.h"
#include "view_model/case/litigation/litigation_update_summary.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace litigationaccess;

// Puts one case through three separate decisions: whether a list lets this user update it, whether
// the case page does, and whether a company gets a status list for resuming an execution.
// mayUpdate_data() supplies the inputs with the three expected answers, and mayUpdate() builds a
// list row and a detail record from the same inputs. The last test stands apart and follows a
// report summary from filling it to taking its next status out.
class TestLitigationUpdateAccess : public QObject {
    Q_OBJECT
private slots:
    void mayUpdate_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("lawyerId");
        QTest::addColumn<QString>("disposalLawyerId");
        QTest::addColumn<bool>("reviewing");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<bool>("onCasePage");
        QTest::addColumn<bool>("resumes");
        // The lists' "更新" asks only whose case it is and whether a report waits: a final stage stays
        // open there (the update page offers what the platform's tasks allow); the case page stops it.
        QTest::newRow("own case, filed") << "u1" << "u1" << "" << false << "412" << "c9" << true << true << false;
        // u1 is not the lawyer but equals the disposal lawyer id, so a match on either id is
        // enough.
        QTest::newRow("disposal lawyer") << "u1" << "u2" << "u1" << false << "421" << "c9" << true << true << false;
        // The case page check takes no user id, so it stays true here while the list check
        // refuses.
        QTest::newRow("a colleague's case") << "u1" << "u2" << "u3" << false << "412" << "c9" << false << true << false;
        // Empty lawyer texts leave both ids of the row unset; treating unset as equal to the empty
        // user id would be a false match.
        QTest::newRow("no signed-in user never matches") << "" << "" << "" << false << "412" << "c9" << false << true
                                                         << false;
        QTest::newRow("a report waits for review") << "u1" << "u1" << "" << true << "412" << "c9" << false << false
                                                   << false;
        QTest::newRow("withdrawn") << "u1" << "u1" << "" << false << "493" << "c9" << true << false << false;
        QTest::newRow("settled") << "u1" << "u1" << "" << false << "498" << "c9" << true << false << false;
        QTest::newRow("execution ended") << "u1" << "u1" << "" << false << "592" << "c9" << true << false << false;
        // Only the company id differs from the row above, so that id decides the resumption.
        QTest::newRow("execution ended, organisation resumes") << "u1" << "u1" << "" << false << "592" << "1002" << true
                                                                << false << true;
        QTest::newRow("execution closed, organisation resumes") << "u1" << "u1" << "" << false << "593" << "1002"
                                                                 << true << false << true;
        // initStatusListFor() gets no review flag: a waiting report closes both update checks but
        // not the resumption.
        QTest::newRow("resuming organisation, reviewing") << "u1" << "u1" << "" << true << "593" << "1002" << false
                                                           << false << true;
        // The company id alone is not enough: stage 440 yields no list.
        QTest::newRow("judgment in effect") << "u1" << "u1" << "" << false << "440" << "1002" << true << true << false;
    }
    void mayUpdate() {
        QFETCH(QString, userId);
        QFETCH(QString, lawyerId);
        QFETCH(QString, disposalLawyerId);
        QFETCH(bool, reviewing);
        QFETCH(QString, stage);
        QFETCH(QString, companyId);
        QFETCH(bool, fromList);
        QFETCH(bool, onCasePage);
        QFETCH(bool, resumes);
        CaseInfo row;
        if (!lawyerId.isEmpty())
            row.lawyerId = lawyerId;
        if (!disposalLawyerId.isEmpty())
            row.disposalLawyerId = disposalLawyerId;
        row.reviewStatus = reviewing;
        row.litigationStatus = getLitigationStatus(stage);
        QCOMPARE(mayUpdateFromList(row, userId), fromList);
        CaseInfoDetail info;
        info.isReviewing = reviewing;
        info.caseStage = row.litigationStatus;
        QCOMPARE(canUpdateLitigationCase(info), onCasePage);
        const auto list = initStatusListFor(companyId, row.litigationStatus);
        // QCOMPARE leaves the function on a mismatch, so *list below is read only when it holds a
        // value.
        QCOMPARE(list.has_value(), resumes);
        if (resumes)
            QCOMPARE(*list, QList<LitigationStatus>{LitigationStatus::executeCase});
    }

    void summaryKeepsOrderAndGivesUpItsNextStatusOnce() {
        UpdateSummary s;
        s.setNextStatus(LitigationStatus::win);
        s.add(u"判决时间"_s, u"2024-05-20"_s);
        s.add(u"附件上传（判决书）"_s, QList<CaseAnnex>{});
        s.add(u"判决时间"_s, u"2024-05-21"_s); // a key given again keeps its place
        QCOMPARE(s.entries().size(), 3);
        // The next status was set first and takes entry 0, which puts the date at 1 and the
        // annexes at 2.
        QCOMPARE(s.entries().at(1).first, u"判决时间"_s);
        QCOMPARE(std::get<QString>(s.entries().at(1).second), u"2024-05-21"_s);
        // Taking the status also removes its entry: the size drops from 3 to 2 and a second call
        // finds nothing.
        QCOMPARE(s.takeNextStatus(), std::optional(LitigationStatus::win));
        QCOMPARE(s.takeNextStatus(), std::nullopt);
        QCOMPARE(s.entries().size(), 2);
    }
};

QTEST_MAIN(TestLitigationUpdateAccess)
#include "tst_litigation_update_access.moc"
