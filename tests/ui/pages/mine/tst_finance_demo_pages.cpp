// Every finance page over the demo platform's data set, at the largest and the smallest window: each
// shows real content (no empty, busy or error view), as the run command shows it.
#include <QtTest>

#include "config/build_config.h"
#include "support/demo_platform.h"
#include "support/page_harness.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bill/bill_detail_list_page.h"
#include "ui/pages/mine/bill/pay_able_list_page.h"
#include "ui/pages/mine/cash_out_log_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/company_select_model.h"

namespace {
QString demoDir() {
    // This file's folder (the compiler names it relative to the build folder, one above the test).
    const QString self = QStringLiteral(__FILE__);
    const QString source = QFileInfo(self).isAbsolute()
                               ? self
                               : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../") + self);
    return QFileInfo(source).dir().filePath(QStringLiteral("../../../../demo"));
}
} // namespace

class TestFinanceDemoPages : public QObject {
    Q_OBJECT
    DemoPlatform _demo;
    PageHarness _w;

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        QString error;
        QVERIFY2(QFileInfo::exists(demoDir() + QStringLiteral("/routes.json")), qPrintable(demoDir()));
        QVERIFY2(_demo.load(demoDir(), &error), qPrintable(error));
        QVERIFY2(_demo.start(0, &error), qPrintable(error));
        BuildConfig::setBaseUrlOverrideForTesting(_demo.baseUrl());
        Company firm;
        firm.id = QStringLiteral("demo-org-1");
        firm.companyName = QStringLiteral("杭州明衡律师事务所");
        firm.businessType = QStringLiteral("2");
        CompanySelectModel::instance().setSelectedCompanies({firm}, false);
    }
    void init() {
        _w.open();
    }
    void cleanup() {
        _w.close();
    }

    void everyPageHasContent_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title"); // empty: a panel page
        QTest::addColumn<QSize>("size");
        const QList<QPair<MinePage::PageKind, QString>> pages{{MinePage::PageKind::bankCard, QString()},
                                                          {MinePage::PageKind::organBill, QString()},
                                                          {MinePage::PageKind::payAbleList, QStringLiteral("待付账单")},
                                                          {MinePage::PageKind::billDetailList, QStringLiteral("费用明细")},
                                                          {MinePage::PageKind::cashOutLog, QStringLiteral("累计收益")}};
        const QStringList names{"bankCard", "organBill", "payAbleList", "billDetailList", "cashOutLog"};
        for (int i = 0; i < pages.size(); ++i)
            for (const QSize size : {QSize(1400, 900), QSize(667, 375)})
                QTest::addRow("%s %dx%d", qPrintable(names.at(i)), size.width(), size.height())
                    << int(pages.at(i).first) << pages.at(i).second << size;
    }
    void everyPageHasContent() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        _w.app->resize(size);
        QWidget *page = MinePage::makePage(MinePage::PageKind(kind));
        QVERIFY(page);
        if (title.isEmpty())
            _w.host->layout()->addWidget(page);
        else
            DialogHelper::openRightWindow(page, _w.host, title, 2.2);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<FinanceRowList *>() && page->findChild<FinanceRowList *>()->rowCount() >= 3,
                                 8000);
        QVERIFY(!page->findChild<ViewStateEmptyWidget *>());
        QVERIFY(!page->findChild<ViewStateErrorWidget *>());
        // Nothing wider than the window.
        auto *list = page->findChild<FinanceRowList *>();
        QTest::qWait(100);
        for (int row = 0; row < list->rowCount(); ++row)
            QVERIFY2(list->rowWidget(row)->width() <= list->viewport()->width(), qPrintable(QString::number(row)));
        _w.shot(QStringLiteral("demo_%1_%2x%3").arg(page->objectName()).arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(TestFinanceDemoPages)
#include "tst_finance_demo_pages.moc"
