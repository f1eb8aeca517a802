// Scroll areas and the Tab key, walked on pages of each kind in the smallest window: a scroll area over
// controls is never a Tab stop (Tab reaches its controls, and it scrolls each into sight); one over text
// alone is a stop, under the page's title, so that the keyboard can scroll it and a screen reader names it.
#include "../pages/address_list/address_page_fixture.h"
#include "support/page_harness.h"
#include "res/theme.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/address_list/detail/company_info_edit_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/pages/address_list/detail/member_info_page.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
#include "ui/pages/case/repayment/repayment_note_page.h"
#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/mine/case_index/case_index_edit_page.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "view_model/address_list/address_list_model.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QFocusFrame>
#include <QScrollBar>
#include <QScrollArea>

#include <functional>

using namespace addresspages;
using PageFactory = std::function<QWidget *(QWidget *host, PlatformServer &server)>;
Q_DECLARE_METATYPE(PageFactory)

namespace {
bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible(); }

// The control inside a scroll area's content that Tab could reach, if there is one.
QWidget *controlInside(QAbstractScrollArea *area) {
    for (QWidget *w : area->viewport()->findChildren<QWidget *>())
        if (takesTab(w))
            return w;
    return nullptr;
}

// The particulars of a case with four debtors: more text than the smallest window shows.
CaseInfoDetail longParticulars() {
    json::array debtors;
    for (int i = 1; i <= 4; ++i)
        debtors.push_back(json::object{{"debtorName", "债务人" + std::to_string(i)}, {"debtorNation", "汉"},
                                       {"debtorAddressIdCard", "浙江省杭州市西湖区文三路"},
                                       {"debtorAddress", "浙江省杭州市西湖区文三路"}, {"debtorPhone", "13800000000"},
                                       {"debtorDomicile", "杭州市西湖区"}});
    return CaseInfoDetail::fromJson(json::object{{"creditorName", "示例银行股份有限公司"},
                                                 {"creditorAddress", "上海市浦东新区"},
                                                 {"creditorLegalPerson", "张三"},
                                                 {"debtorDtoList", std::move(debtors)}});
}

// The bill of a case with two repayments, the first with its receipt (a link) or without.
QWidget *billPage(PlatformServer &server, bool receipt) {
    server.setHandler("GET", QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/*"),
                      [receipt](const RecordedRequest &) {
        json::object first{{"repaymentAmount", 10000}, {"repaymentDate", "2026-12-01"}, {"reviewStatus", "1"}};
        if (receipt) {
            first["certificateUrl"] = "demo-voucher";
            first["certificateName"] = "转账凭证.png";
        }
        return PlatformReply::envelope(json::object{
            {"caseId", "case-1"}, {"caseNo", "(2026)浙0102民初88号"}, {"disposalAmount", 60000}, {"repaymentMode", "2"},
            {"instalmentCount", 6}, {"agreedRepaymentAmount", 30000}, {"agreedRepaymentDate", "2027-01-15 00:00:00"},
            {"repaymentAmount", 15000}, {"remainingAmount", 15000}, {"repaymentStatus", "1"},
            {"repaymentRecordList",
             json::array{first, json::object{{"repaymentAmount", 5000}, {"repaymentDate", "2026-12-10"},
                                             {"reviewStatus", "0"}}}}});
    });
    return new RepaymentNotePage(QStringLiteral("case-1"));
}

QString describe(const QWidget *w) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(), w->objectName());
}
} // namespace

class TestScrollColumn : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PageHarness _h;

private slots:
    void initTestCase() {
        setUpPlatform(_server);
        signIn();
        standardReplies(_server);
    }
    void init() { _h.open(QSize(667, 375)); }
    void cleanup() { _h.close(); }

    void tabWalksTheControlsNotTheirScrollArea_data() {
        QTest::addColumn<PageFactory>("page");
        QTest::addColumn<QString>("textArea"); // the name of the one scroll area over text alone, if any
        QTest::newRow("a form (案件指数 编辑)")
            << PageFactory([](QWidget *, PlatformServer &) { return new CaseIndexEditPage(CaseIndexInfo{}); }) << QString();
        QTest::newRow("a form of switches and rows (机构设置)") << PageFactory([](QWidget *, PlatformServer &) {
            return new CompanyInfoEditPage(AddressListItem::fromJson(book().at(0).as_object()).company);
        }) << QString();
        QTest::newRow("a profile with tiles and member rows (通讯录)") << PageFactory([](QWidget *host, PlatformServer &) {
            return new CompanyInfoPage(AddressListItem::fromJson(book().at(0).as_object()), new AddressListModel(host));
        }) << QString();
        QTest::newRow("text over a bar of actions (成员详情)") << PageFactory([](QWidget *, PlatformServer &) {
            Emp member = AddressListItem::fromJson(book().at(0).as_object()).empList.at(1);
            member.description = QStringLiteral("专注金融不良资产处置，擅长诉讼与调解。").repeated(30);
            return new MemberInfoPage(member);
        }) << QStringLiteral("成员详情");
        QTest::newRow("text with a button under it (账户注销)")
            << PageFactory([](QWidget *, PlatformServer &) { return new AccountCancellationPage; }) << QString();
        QTest::newRow("a column of rows (规则文档)")
            << PageFactory([](QWidget *, PlatformServer &) { return new ProxyRulesDocListPage(true); }) << QString();
        QTest::newRow("a list of ticks (多选)") << PageFactory([](QWidget *, PlatformServer &) {
            QStringList labels;
            for (int i = 1; i <= 20; ++i)
                labels << QStringLiteral("选项%1").arg(i);
            return pickers::buildMultipleChoiceBody(labels, {});
        }) << QString();
        QTest::newRow("a bill with a receipt's link (被告还款单)")
            << PageFactory([](QWidget *, PlatformServer &server) { return billPage(server, true); }) << QString();
        QTest::newRow("a bill of text alone (被告还款单)")
            << PageFactory([](QWidget *, PlatformServer &server) { return billPage(server, false); })
            << QStringLiteral("被告还款单");
        QTest::newRow("text alone (详细信息)")
            << PageFactory([](QWidget *, PlatformServer &) { return new LitigationInfoDetailPage(longParticulars()); })
            << QStringLiteral("详细信息");
    }
    void tabWalksTheControlsNotTheirScrollArea() {
        QFETCH(PageFactory, page);
        QFETCH(QString, textArea);
        QWidget *p = page(_h.host, _server);
        _h.host->layout()->addWidget(p);
        p->show();
        QTRY_VERIFY(p->findChild<QAbstractScrollArea *>()); // a page that loads shows its content
        QVERIFY(testsupport::laidOutAt(_h.app, QSize(667, 375)));
        QTRY_VERIFY(_h.app->isActiveWindow());

        // Tab from the stop before the page's first one (the window's own, or the page's last), then once round.
        QWidget *first = nullptr;
        for (QWidget *w = p->nextInFocusChain(); w && w != p && !first; w = w->nextInFocusChain())
            if (p->isAncestorOf(w) && takesTab(w))
                first = w;
        QVERIFY2(first, "the page has no Tab stop at all");
        QWidget *before = first->previousInFocusChain();
        while (before != first && !takesTab(before))
            before = before->previousInFocusChain();
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QStringList namedAreas;
        QWidget *focus = first;
        for (int step = 0; step < 200; ++step) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(focus)) {
                if (QWidget *inside = controlInside(area))
                    QFAIL(qPrintable(QStringLiteral("Tab stopped on %1, a scroll area over %2")
                                         .arg(describe(area), describe(inside))));
                QVERIFY2(!area->accessibleName().isEmpty(),
                         qPrintable(QStringLiteral("Tab stopped on %1, which has no name").arg(describe(area))));
                namedAreas << area->accessibleName();
                // It shows that it has the focus: a frame in the focus colour along its edge.
                const QImage shot = _h.app->grab().toImage();
                const QPoint edge = area->mapTo(_h.app, QPoint(0, area->height() / 2));
                QCOMPARE(shot.pixelColor(edge * shot.devicePixelRatio()), Colours::argb(Colours::kFocusBlue));
                // The frame is no node of its own for a screen reader.
                QAccessibleInterface *node = QAccessible::queryAccessibleInterface(area);
                for (int i = 0; node && i < node->childCount(); ++i)
                    QVERIFY(!qobject_cast<QFocusFrame *>(node->child(i)->object()));
            }
            // A control inside a scroll area is scrolled into its sight, however Tab came to it.
            for (QWidget *up = focus->parentWidget(); up; up = up->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget()->isAncestorOf(focus)) {
                    const QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
                    QVERIFY2(area->viewport()->rect().intersects(shown),
                             qPrintable(describe(focus) + QStringLiteral(" has the focus out of sight")));
                }
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
            QVERIFY2(focus, qPrintable(QStringLiteral("the focus was lost after %1 presses of Tab").arg(step + 1)));
            if (focus == first)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), first); // once round, never stuck
        if (!textArea.isEmpty()) {
            QVERIFY2(namedAreas.contains(textArea), qPrintable(namedAreas.join(u',')));
            // The keyboard scrolls it.
            QAbstractScrollArea *area = nullptr;
            for (auto *a : p->findChildren<QAbstractScrollArea *>())
                if (a->accessibleName() == textArea)
                    area = a;
            QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
            area->setFocus(Qt::TabFocusReason);
            QTest::keyClick(area, Qt::Key_PageDown);
            QVERIFY(area->verticalScrollBar()->value() > 0);
        }
    }
};

QTEST_MAIN(TestScrollColumn)
#include "tst_scroll_column.moc"
