// The resize sweep (tests/support/resize_sweep.h) over the case tab of the signed-in window over the demo's
// data: under each of the user's organisations, each section and each status tab.
#include <QtTest>

#include "support/resize_sweep.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/pages/message/message_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

class TestResizeSweepCase : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;

    TabPage *tabs() const { return _sweep.tabs(); }

private slots:
    void initTestCase() {
        // The newest notice would lie over every page, holding it out of reach: it waits past the test.
        setNewestNoticeDelayForTesting(3600 * 1000);
        _sweep.start(QStringLiteral(DEMO_DATA_DIR));
        QVERIFY(_sweep.closeOverlays());
    }
    void cleanupTestCase() { _sweep.stop(); }

    // The case tab under each organisation, each section and each status tab.
    void caseTab_data() {
        QTest::addColumn<int>("organisation");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(QStringLiteral("organisation %1").arg(i))) << i;
    }
    void caseTab() {
        QFETCH(int, organisation);
        QVERIFY(_sweep.selectTab(1));
        CasePage *page = nullptr;
        QTRY_VERIFY((page = _sweep.shown<CasePage>()));
        // The user's organisations, once loaded.
        QTRY_VERIFY_WITH_TIMEOUT(CompanySelectModel::instance().companies().size() > organisation, 15000);
        const QList<Company> companies = CompanySelectModel::instance().companies();
        {
            const Company company = companies.at(organisation);
            CompanySelectModel::instance().upSelectedCompany(company);
            QTRY_VERIFY(CompanySelectModel::sCompany() && CompanySelectModel::sCompany()->id == company.id);
            QVERIFY(_sweep.waitLoaded());
            const int sections = std::max<int>(1, int(page->sectionTabs().size()));
            for (int s = 0; s < sections; ++s) {
                if (!page->sectionTabs().isEmpty()) {
                    QTest::mouseClick(page->sectionTabs().at(s), Qt::LeftButton);
                    QTRY_VERIFY(page->sectionTabs().at(s)->isCurrent());
                }
                const int chips = int(page->statusTabs()->chips().size());
                for (int c = 0; c < std::max(1, chips); ++c) {
                    if (chips > 0)
                        page->statusTabs()->chips().at(c)->click();
                    QVERIFY(_sweep.waitLoaded());
                    const QString name =
                        QStringLiteral("案件 %1 %2 %3")
                            .arg(company.id,
                                 page->sectionTabs().isEmpty() ? QString() : page->sectionTabs().at(s)->text(),
                                 chips > 0 ? page->statusTabs()->chips().at(c)->text() : QString());
                    _sweep.sweep(name, page);
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        }
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepCase)
#include "tst_resize_sweep_case.moc"
