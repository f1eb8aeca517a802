// Scroll areas and the Tab key, walked on pages of each kind in the smallest window: a scroll area over
// controls is never a Tab stop (Tab reaches its controls, and it scrolls each into sight); one over text
// alone is a stop, under the page's title, so that the keyboard can scroll it and a screen reader names it.
#include "../pages/address_list/address_page_fixture.h"
#include "support/page_harness.h"
#include "res/theme.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/address_list/detail/company_info_edit_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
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
using PageFactory = std::function<QWidget *(QWidget *host)>;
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
            << PageFactory([](QWidget *) { return new CaseIndexEditPage(CaseIndexInfo{}); }) << QString();
        QTest::newRow("a form of switches and rows (机构设置)") << PageFactory([](QWidget *) {
            return new CompanyInfoEditPage(AddressListItem::fromJson(book().at(0).as_object()).company);
        }) << QString();
        QTest::newRow("a profile with tiles and member rows (通讯录)") << PageFactory([](QWidget *host) {
            return new CompanyInfoPage(AddressListItem::fromJson(book().at(0).as_object()), new AddressListModel(host));
        }) << QString();
        QTest::newRow("text with a button under it (账户注销)")
            << PageFactory([](QWidget *) { return new AccountCancellationPage; }) << QString();
        QTest::newRow("a column of rows (规则文档)")
            << PageFactory([](QWidget *) { return new ProxyRulesDocListPage(true); }) << QString();
        QTest::newRow("a list of ticks (多选)") << PageFactory([](QWidget *) {
            QStringList labels;
            for (int i = 1; i <= 20; ++i)
                labels << QStringLiteral("选项%1").arg(i);
            return pickers::buildMultipleChoiceBody(labels, {});
        }) << QString();
        QTest::newRow("text alone (详细信息)")
            << PageFactory([](QWidget *) { return new LitigationInfoDetailPage(longParticulars()); })
            << QStringLiteral("详细信息");
    }
    void tabWalksTheControlsNotTheirScrollArea() {
        QFETCH(PageFactory, page);
        QFETCH(QString, textArea);
        QWidget *p = page(_h.host);
        _h.host->layout()->addWidget(p);
        p->show();
        QVERIFY(testsupport::laidOutAt(_h.app, QSize(667, 375)));
        QTRY_VERIFY(_h.app->isActiveWindow());

        // From the page's first stop, once round the window's Tab chain.
        QWidget *first = nullptr;
        for (QWidget *w = p->nextInFocusChain(); w && w != p && !first; w = w->nextInFocusChain())
            if (p->isAncestorOf(w) && takesTab(w))
                first = w;
        QVERIFY2(first, "the page has no Tab stop at all");
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList namedAreas;
        for (int step = 0; step < 200; ++step) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus, qPrintable(QStringLiteral("the focus was lost after %1 presses of Tab").arg(step)));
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
            // A control inside a scroll area is scrolled into its sight.
            for (QWidget *up = focus->parentWidget(); up; up = up->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget()->isAncestorOf(focus)) {
                    const QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
                    QVERIFY2(area->viewport()->rect().intersects(shown),
                             qPrintable(describe(focus) + QStringLiteral(" has the focus out of sight")));
                }
            QTest::keyClick(focus, Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), first); // once round, never stuck
        if (!textArea.isEmpty()) {
            QVERIFY2(namedAreas.contains(textArea), qPrintable(namedAreas.join(u',')));
            // The keyboard scrolls it.
            auto *area = qobject_cast<QAbstractScrollArea *>(QApplication::focusWidget());
            QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
            QTest::keyClick(area, Qt::Key_PageDown);
            QVERIFY(area->verticalScrollBar()->value() > 0);
        }
    }
};

QTEST_MAIN(TestScrollColumn)
#include "tst_scroll_column.moc"
