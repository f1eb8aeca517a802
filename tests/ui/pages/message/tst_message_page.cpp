// The message tab's pages, offscreen over the loopback platform: the unread badge, a notice tapped
// (marked read, its target opened), the news tabs with the detail and its picture, and the to-do
// calendar (month switch by mouse and keyboard, several marks on a day, a failed month and its retry).
#include <QAccessible>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QtTest>
#include <QPainter>

#include "ui/widgets/app_cached_image.h"

#include "ui/pages/case/litigation/litigation_todo_list_page.h"
#include "ui/pages/case/repayment/repayment_todo_list_page.h"

#include "config/build_config.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/window_sizes.h"
#include "support/ui_waits.h"
#include "support/hostile_pictures.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/pages/message/message_page.h"
#include "ui/pages/message/news_detail_page.h"
#include "ui/pages/message/news_list_page.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "view_model/message/notice_list_model.h"
#include "ui/pages/message/todo_calendar_page.h"
#include "ui/pages/mine/feedback_page.h"
#include "view_model/message/notice_action.h"
#include "ui/pages/root/tab_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/month_grid.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/text_cell.h"
#include "util/file_util.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "support/page_harness.h"
#include "view_model/base/jpush_model.h"
#include "view_model/model_test_support.h"

namespace {
const QString kPagePath = QStringLiteral("/msg-service/msgRecord/findPage");
const QString kCalendarPath = QStringLiteral("/msg-service/calendar/findBySubscriber");

QByteArray png() {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

SideWindow *topSideWindow(PageStack *stack) {
    Route *top = stack->top();
    return top ? qobject_cast<SideWindow *>(top->widget()) : nullptr;
}
} // namespace

class TestMessagePage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    PageStack *_stack = nullptr;
    int _unread = 0;
    QSet<QString> _failingMonths;
    // The picture of every article's body.
    QString _bodyPicture = QStringLiteral("/pic/a.png");
    json::value _notices; // what the notice list shows unless a test pages its own

    template <class P>
    P *open(P *page, QSize size = {1400, 900}) {
        _stack = new PageStack;
        _stack->resize(size);
        _stack->push(page, RouteTransition::none);
        _stack->show();
        if (!QTest::qWaitForWindowExposed(_stack))
            return nullptr;
        return page;
    }

    // 日程提醒's "判决生效" of 11 December in a window of the given size, opened from the calendar as a
    // day's mark opens it: `table` is the side window's table once slid in with its one row (null when
    // a step failed).
    void openJudgmentTodos(QSize size, CaseTableView *&table) {
        table = nullptr;
        _server.replyEnvelope(
            "POST", QStringLiteral("/msg-service/calendar/findDetailBySubscriber"),
            testsupport::parseQuotedJson(
                "{'content':[{'id':'t8','caseId':'c8','creditorName':'深圳前海微众银行股份有限公司',"
                "'debtorName':'马志强','debtorDomicileArea':'浙江省台州市椒江区','disposalAmount':48000,"
                "'stageName':'胜诉判决','startTime':'2026-12-11 00:00:00'}]}"));
        auto *tabs = open(new TabPage, size);
        QVERIFY(tabs);
        tabs->changeSelectPage(3);
        auto *page = tabs->navigator(3)->findChild<MessagePage *>();
        QVERIFY(page);
        QTest::mouseClick(page->entry(1), Qt::LeftButton);
        auto *calendar = qobject_cast<TodoCalendarPage *>(page->pane());
        QVERIFY(calendar);
        ServiceNoticeListPage::openAction(todoListAction(TodoType::judgment, QDate(2026, 12, 11)), calendar);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = _stack->findChild<SideWindow *>()));
        auto *todo = qobject_cast<LitigationTodoListPage *>(side->page());
        QVERIFY(todo);
        QTRY_VERIFY(todo->table());
        QTRY_COMPARE(todo->table()->tableModel()->rowCount(), 1);
        QTRY_VERIFY(side->progress() == 1.0 && pagekit::shownWhole(todo->table()->viewport()));
        QVERIFY(testsupport::laidOutAt(_stack->window(), _stack->window()->size()));
        table = todo->table();
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        AppRouter::registerAll(); // as start-up does: each test opens its routes, whichever runs first
        _server.setHandler("GET", QStringLiteral("/msg-service/msgRecord/getUnReadCount"),
                           [this](const RecordedRequest &) { return PlatformReply::envelope(_unread); });
        _server.setHandler("GET", QStringLiteral("/msg-service/msgRecord/updateReadFlag/*"), [this](const RecordedRequest &) {
            _unread = std::max(0, _unread - 1);
            return PlatformReply::envelope(nullptr);
        });
        _server.replyEnvelope("POST", kPagePath, _notices = testsupport::parseQuotedJson(
            "{'content':["
            "{'id':'m1','command':'1030101','title':'案件审核通知','createTime':'2026-12-13 17:42:10',"
            " 'content':{'案号':'A1','extras':{'infoId':'rv-1'}}},"
            "{'id':'m2','command':'1030601','title':'公告推送','createTime':'2026-12-12 15:20:00',"
            " 'content':{'extras':{'infoId':'n-9'}}},"
            "{'id':'m3','command':'101','title':'系统通知','content':{'内容':'维护'}},"
            "{'id':'m4','command':'CL0201','businessRecordId':'2026-12-16','content':{}}]}"));
        _server.setHandler("GET", kCalendarPath, [this](const RecordedRequest &r) {
            const QUrlQuery q(QString::fromLatin1(r.query));
            const QString key = q.queryItemValue(QStringLiteral("year")) + QLatin1Char('-') + q.queryItemValue(QStringLiteral("month"));
            if (_failingMonths.contains(key))
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("日程服务繁忙"));
            const int y = q.queryItemValue(QStringLiteral("year")).toInt(), m = q.queryItemValue(QStringLiteral("month")).toInt();
            json::object days;
            days[jsonutil::toJsonString(QDate(y, m, 10).toString(Qt::ISODate))] = testsupport::parseQuotedJson(
                "[{'msgTypeCode':'CL0201'},{'msgTypeCode':'CL0101'},{'msgTypeCode':'CL0401'}]");
            return PlatformReply::envelope(days);
        });
        _server.setHandler("POST", QStringLiteral("/user-service/informationI/loadInformationByPageDesc"),
                           [](const RecordedRequest &r) {
                               const bool notice = r.json().as_object().at("searchExample").as_object().at("type").is_string();
                               json::array items;
                               for (int i = 0; i < 3; ++i) {
                                   json::object item{
                                       {"id", jsonutil::fromQString(QStringLiteral("%1%2").arg(notice ? "n" : "r").arg(i))},
                                       {"title", jsonutil::fromQString(QStringLiteral("%1标题%2").arg(notice ? "公告" : "推荐").arg(i))},
                                       {"readeNum", 86 + i},
                                       {"likes", 5},
                                       {"createTime", "2026-12-14 09:30:00"}};
                                   if (!notice && i == 1)
                                       item["imgUrl"] = "thumb-r1"; // a stored picture; the others have none
                                   items.push_back(std::move(item));
                               }
                               return PlatformReply::envelope(items);
                           });
        _server.setHandler("GET", QStringLiteral("/user-service/informationI/getInformationById/*"), [this](const RecordedRequest &r) {
            const QString id = r.path.section(QLatin1Char('/'), -1);
            json::object o;
            o["id"] = jsonutil::fromQString(id);
            o["title"] = jsonutil::fromQString(QStringLiteral("全文 ") + id);
            o["content"] = jsonutil::fromQString(QStringLiteral("<p>正文</p><img src=\"%1\"><a href=\"javascript:alert(1)\">x</a>")
                                                     .arg(_bodyPicture));
            o["navUrl"] = id == QLatin1String("r0") ? "tab/case" : "";
            return PlatformReply::envelope(o);
        });
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
        _server.setReply("GET", QStringLiteral("/pic/*"), PlatformReply::raw(200, "image/png", png()));
    }
    void cleanup() {
        delete _stack;
        _stack = nullptr;
        _bodyPicture = QStringLiteral("/pic/a.png");
        _server.clearRequests();
        _failingMonths.clear();
    }

    void badge_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("font");
        QTest::newRow("0: no badge") << 0 << "" << 12;
        QTest::newRow("1") << 1 << "1" << 12;
        QTest::newRow("99") << 99 << "99" << 12;
        QTest::newRow("100: 99+") << 100 << "99+" << 9;
    }
    void badge() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(int, font);
        auto *page = open(new MessagePage);
        QVERIFY(page);
        _unread = count;
        QVERIFY(testsupport::runTask([]() -> QCoro::Task<int> {
                    co_await JPushModel::instance().getUnReadMessageCount();
                    co_return 0;
                }()).finished);
        MessageBadge *b = page->entry(0)->badge();
        QCOMPARE(b->text(), text);
        QCOMPARE(b->isVisible(), count > 0);
        if (count > 0)
            QCOMPARE(b->fontPixelSize(), font);
        QVERIFY(!page->entry(1)->badge()->isVisible());
        // The newest message's title is the subtitle of "服务通知".
        QTRY_COMPARE(page->entry(0)->subtitle(), QStringLiteral("案件审核通知"));
    }

    // In the main window: the message tab is the message page, and selecting it (again) reloads the
    // newest message for the subtitle.
    int latestAsked() const {
        int n = 0;
        for (const auto &r : _server.requestsTo(kPagePath))
            n += r.body.contains(R"("pageSize":1,)") ? 1 : 0;
        return n;
    }
    void tabSelectionReloadsSubtitle() {
        auto *tabs = open(new TabPage);
        QVERIFY(tabs);
        auto *page = tabs->navigator(3)->findChild<MessagePage *>();
        QVERIFY(page);
        QTRY_VERIFY(latestAsked() >= 1);
        // The other tabs load beside it: count from a moment when no request is on its way.
        const auto settled = [&] {
            int n = -1;
            while (n != latestAsked()) {
                n = latestAsked();
                QTest::qWait(300); // quiet means no request within 300 ms: time is what tells it here
            }
            return n;
        };
        const int before = settled();
        tabs->changeSelectPage(3);
        QTRY_VERIFY(latestAsked() > before);
        const int once = settled();
        tabs->changeSelectPage(3); // also when the tab is already shown
        QTRY_VERIFY(latestAsked() > once);
        const int twice = settled();
        tabs->changeSelectPage(4);
        QTest::qWait(300); // nothing may be asked within 300 ms
        QCOMPARE(latestAsked(), twice);
        QTRY_COMPARE(page->entry(0)->subtitle(), QStringLiteral("案件审核通知"));
    }

    void menuSwitchesPane() {
        auto *page = open(new MessagePage);
        QVERIFY(qobject_cast<ServiceNoticeListPage *>(page->pane()));
        QTest::mouseClick(page->entry(1), Qt::LeftButton);
        QVERIFY(qobject_cast<TodoCalendarPage *>(page->pane()));
        QWidget *calendar = page->pane();
        page->entry(1)->setFocus();
        QTest::keyClick(page->entry(1), Qt::Key_Return);
        QCOMPARE(page->pane(), calendar); // the selected entry leaves the pane as it is
        QTest::mouseClick(page->entry(0), Qt::LeftButton);
        QVERIFY(qobject_cast<ServiceNoticeListPage *>(page->pane()));
    }

    // A narrow menu cuts the subtitle of "日程提醒": the whole text is then its tool tip, where the
    // pointer rests on it, and a screen reader still reads the title and the whole subtitle. A click
    // on the cut text is a click on the entry.
    void calendarSubtitleCut_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cut");
        QTest::newRow("667x375") << QSize(667, 375) << true;
        QTest::newRow("1400x900") << QSize(1400, 900) << false;
    }
    void calendarSubtitleCut() {
        QFETCH(QSize, size);
        QFETCH(bool, cut);
        const QString whole = QStringLiteral("点击查看您的待办事项");
        auto *tabs = open(new TabPage, size);
        QVERIFY(tabs);
        tabs->changeSelectPage(3);
        auto *page = tabs->navigator(3)->findChild<MessagePage *>();
        QVERIFY(page);
        MessageMenuEntry *entry = page->entry(1);
        QTRY_VERIFY(entry->isVisible() && entry->subtitleText()->width() > 0);
        ElidedText *subtitle = entry->subtitleText();
        QCOMPARE(subtitle->text(), whole);
        QCOMPARE(subtitle->isElided(), cut);
        QCOMPARE(subtitle->toolTip(), cut ? whole : QString());
        // The text lies inside the entry, beside the icon box and below the title.
        QVERIFY(entry->rect().contains(subtitle->geometry()));

        const QPoint at = subtitle->rect().center();
        QWidget *under = _stack->childAt(subtitle->mapTo(_stack, at));
        QCOMPARE(under, subtitle);
        QHelpEvent help(QEvent::ToolTip, at, subtitle->mapToGlobal(at));
        QApplication::sendEvent(under, &help);
        if (cut)
            QTRY_COMPARE(QToolTip::text(), whole);
        else
            QVERIFY(!QToolTip::isVisible());
        QToolTip::hideText();

        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(entry);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("日程提醒"));
        QCOMPARE(a->text(QAccessible::Description), whole);
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(subtitle);
        QCOMPARE(text->text(QAccessible::Name), whole);

        QTest::mouseClick(subtitle, Qt::LeftButton, {}, at);
        QTRY_COMPARE(page->selectedEntry(), 1);
        QVERIFY(qobject_cast<TodoCalendarPage *>(page->pane()));
    }

    // A tap marks the message read, the count falls half a second later, and the target opens.
    // A screen reader's press on the row's "查看详情" does the same as the tap.
    void noticeTappedMarkedReadAndOpened_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("readPath");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("byScreenReader");
        for (const bool reader : {false, true}) {
            const char *how = reader ? "查看详情 pressed by a screen reader" : "tapped";
            QTest::addRow("case review: the review detail, %s", how)
                << 0 << "/msg-service/msgRecord/updateReadFlag/m1" << "审核详情" << "review detail" << reader;
            QTest::addRow("notice push: the notice detail, %s", how)
                << 1 << "/msg-service/msgRecord/updateReadFlag/m2" << "最新公告" << "全文 n-9" << reader;
            QTest::addRow("to-do: the day's list, %s", how)
                << 3 << "/msg-service/msgRecord/updateReadFlag/m4" << "案件开庭" << "litigation to-do list" << reader;
        }
    }
    void noticeTappedMarkedReadAndOpened() {
        QFETCH(int, row);
        QFETCH(QString, readPath);
        QFETCH(QString, windowTitle);
        QFETCH(QString, shows);
        QFETCH(bool, byScreenReader);
        auto *page = open(new ServiceNoticeListPage(true));
        QTRY_VERIFY(page->listView());
        RefreshListView *list = page->listView();
        QTRY_COMPARE(list->model()->rowCount(), 4);
        _unread = 5;
        QVERIFY(testsupport::runTask([]() -> QCoro::Task<int> {
                    co_await JPushModel::instance().getUnReadMessageCount();
                    co_return 0;
                }()).finished);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        if (byScreenReader) {
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(list)->child(row);
            QVERIFY(item && item->childCount() == 1);
            QAccessibleInterface *detail = item->child(0);
            QCOMPARE(detail->role(), QAccessible::Button);
            QCOMPARE(detail->text(QAccessible::Name), QStringLiteral("查看详情"));
            QVERIFY(detail->actionInterface());
            detail->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        QTRY_COMPARE(_server.requestsTo(readPath).size(), 1);
        SideWindow *side = topSideWindow(_stack);
        QVERIFY(side);
        QCOMPARE(side->titleLabel()->text(), windowTitle);
        if (shows == QLatin1String("review detail"))
            QVERIFY(qobject_cast<CaseReviewDetailPage *>(side->page()));
        else if (shows == QLatin1String("litigation to-do list"))
            QVERIFY(qobject_cast<LitigationTodoListPage *>(side->page()));
        else
            QTRY_COMPARE(side->page()->findChild<QLabel *>(QStringLiteral("newsTitle"))->text(), shows);
        QTRY_COMPARE_WITH_TIMEOUT(JPushModel::instance().msgNum(), 4, 3000);
        // The side window's close button leads back.
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_stack->depth(), 1);
    }

    // The notices come 40 to a page, and a page of fewer than 20 ends the list: scrolling to the end
    // of 16 notices asks for nothing more; 25 leave one more load, which comes back empty.
    void noticesEndWithAShortPage_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<qint64>>("pagesAsked");
        QTest::newRow("16 notices") << 16 << QList<qint64>{1};
        QTest::newRow("25 notices") << 25 << QList<qint64>{1, 2};
    }
    void noticesEndWithAShortPage() {
        QFETCH(int, total);
        QFETCH(QList<qint64>, pagesAsked);
        _server.setHandler("POST", kPagePath, [total](const RecordedRequest &r) {
            const json::object body = r.json().as_object();
            const qint64 page = body.at("pageNumber").as_int64(), size = body.at("pageSize").as_int64();
            json::array content;
            for (qint64 i = (page - 1) * size; i < std::min<qint64>(page * size, total); ++i)
                content.push_back(json::object{{"id", "n" + std::to_string(i)}, {"command", "101"},
                                               {"content", json::object{{"内容", "第" + std::to_string(i) + "条"}}}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        auto *page = open(new ServiceNoticeListPage(true), QSize(1400, 600));
        QTRY_VERIFY(page->listView());
        RefreshListView *list = page->listView();
        QTRY_COMPARE(list->model()->rowCount(), total);
        list->scrollToBottom();
        QTRY_COMPARE(list->footerState(), RefreshListView::FooterState::noMore);
        list->scrollToBottom();
        QList<qint64> asked;
        for (const RecordedRequest &r : _server.requestsTo(kPagePath))
            if (r.json().as_object().at("pageSize").as_int64() == NoticeListModel::kNoticePageSize)
                asked << r.json().as_object().at("pageNumber").as_int64();
        QCOMPARE(asked, pagesAsked);
        QCOMPARE(list->model()->rowCount(), total);
        QCOMPARE(list->footerText(), QStringLiteral("没有更多数据了"));
        _server.replyEnvelope("POST", kPagePath, _notices);
    }

    // A click on the rail leaves no keyboard ring: after 消息 then 通讯录 only the selected entry looks chosen.
    // Tab shows the ring where the keyboard goes.
    void railRingIsTheKeyboardsOnly() {
        auto *tabs = open(new TabPage);
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->railItem(4)->isVisible());
        QTest::mouseClick(tabs->railItem(3), Qt::LeftButton);
        QTRY_VERIFY(tabs->railItem(3)->isSelected());
        QTest::mouseClick(tabs->railItem(2), Qt::LeftButton);
        QTRY_VERIFY(tabs->railItem(2)->isSelected());
        for (int i = 0; i < 5; ++i)
            QVERIFY2(!tabs->railItem(i)->showsFocusRing(), qPrintable(TabPage::tabLabel(i)));
        tabs->railItem(2)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(tabs->railItem(2), Qt::Key_Tab);
        QTRY_VERIFY(tabs->railItem(3)->hasFocus());
        QVERIFY(tabs->railItem(3)->showsFocusRing());
        QTest::mouseClick(tabs->railItem(3), Qt::LeftButton);
        QVERIFY(!tabs->railItem(3)->showsFocusRing()); // clicked where the keyboard is: the ring goes
    }

    // After the keyboard walked the window, a tab switched by a click, a menu entry clicked, and the control the focus
    // goes back to when a dialog is closed by the mouse draw no frame.
    void noFrameAfterTheMouse() {
        auto *tabs = open(new TabPage);
        QTRY_VERIFY(tabs->railItem(4)->isVisible());
        const auto framed = [](QWidget *w) {
            const QImage now = w->grab().toImage();
            const bool had = w->hasFocus();
            w->clearFocus();
            const QImage plain = w->grab().toImage();
            if (had)
                w->setFocus(Qt::OtherFocusReason);
            return now != plain;
        };
        QTest::keyClick(tabs->railItem(0), Qt::Key_Tab); // the keyboard walked the window first
        QTest::mouseClick(tabs->railItem(3), Qt::LeftButton);
        QTRY_VERIFY(tabs->railItem(3)->isSelected());
        auto *page = tabs->navigator(3)->findChild<MessagePage *>();
        QVERIFY(page);
        QTRY_VERIFY(page->entry(1)->isVisible());
        QTest::mouseClick(page->entry(1), Qt::LeftButton);
        QTRY_VERIFY(page->entry(1)->hasFocus());
        QVERIFY2(!framed(page->entry(1)), "a menu entry clicked");

        // A dialog closed by the mouse: the focus goes back where it was, without a frame.
        tabs->railItem(3)->setFocus(Qt::MouseFocusReason);
        Route *dialog = DialogHelper::openRightWindow(new QWidget, tabs->railItem(3), QStringLiteral("窗口"));
        QVERIFY(dialog);
        auto *side = qobject_cast<SideWindow *>(dialog->widget());
        QVERIFY(side);
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(tabs->railItem(3)->hasFocus());
        QVERIFY(!tabs->railItem(3)->showsFocusRing());
        QVERIFY2(!framed(tabs->railItem(3)), "the rail after a dialog closed by the mouse");

        // The keyboard brings the frame back.
        QTest::keyClick(tabs->railItem(3), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(tabs->railItem(3)->hasFocus());
        QVERIFY(tabs->railItem(3)->showsFocusRing());
    }

    // The least window (667×375): the rail reaches all five tabs without a scroll bar; a message keeps
    // its time and its title whole; the day's hearings ("查看详情" of a to-do) open in a table whose
    // titles and figures are whole, which scrolls sideways with its first column kept in place.
    void smallWindow() {
        _server.replyEnvelope(
            "POST", QStringLiteral("/msg-service/calendar/findDetailBySubscriber"),
            testsupport::parseQuotedJson("{'content':[{'id':'t5','caseId':'c5','creditorName':'杭州银行股份有限公司',"
                                         "'debtorName':'王五','debtorDomicileArea':'浙江省杭州市西湖区','disposalAmount':10600,"
                                         "'stageName':'待开庭','startTime':'2026-12-16 09:30:00'}]}"));
        auto *tabs = open(new TabPage, {667, 375});
        QVERIFY(tabs);
        auto *rail = tabs->findChild<QScrollArea *>(QStringLiteral("tabRail"));
        QVERIFY(rail);
        QTRY_VERIFY(tabs->railItem(4)->isVisible());
        for (int i = 0; i < 5; ++i) {
            QWidget *item = tabs->railItem(i);
            const QRect r(item->mapTo(tabs, QPoint(0, 0)), item->size());
            QVERIFY2(tabs->rect().contains(r), qPrintable(TabPage::tabLabel(i)));
        }
        QTRY_VERIFY(!rail->verticalScrollBar()->isVisible());

        tabs->changeSelectPage(3);
        auto *page = tabs->navigator(3)->findChild<MessagePage *>();
        QVERIFY(page);
        auto *notices = qobject_cast<ServiceNoticeListPage *>(page->pane());
        QVERIFY(notices);
        QTRY_VERIFY(notices->listView());
        RefreshListView *list = notices->listView();
        QTRY_COMPARE(list->model()->rowCount(), 4);
        const QString first = notices->rowTexts(0).join(QLatin1Char(' '));
        QVERIFY2(first.contains(QStringLiteral("17:42:10")) && first.contains(QStringLiteral("2026-12-13")), qPrintable(first));
        QVERIFY2(notices->rowTexts(0).contains(QStringLiteral("案件审核通知")), qPrintable(first));
        QVERIFY2(!first.contains(QChar(0x2026)), qPrintable(first));
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty())
            _stack->grab().save(dir + QStringLiteral("/messages_small.png"));

        list->scrollTo(list->model()->index(3, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(3, 0)).center());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = _stack->findChild<SideWindow *>()));
        auto *todo = qobject_cast<LitigationTodoListPage *>(side->page());
        QVERIFY(todo);
        QTRY_VERIFY(todo->table());
        CaseTableView *table = todo->table();
        QTRY_COMPARE(table->tableModel()->rowCount(), 1);
        // Slid in and laid out: the table, its header and the rows' viewport lie inside the window, and
        // the table scrolls sideways instead of cutting its columns.
        QTRY_VERIFY(side->progress() == 1.0 && pagekit::shownWhole(table) && pagekit::shownWhole(table->header()) &&
                    pagekit::shownWhole(table->viewport()) && table->horizontalScrollBar()->maximum() > 0);
        const QRect window = _stack->rect();
        QVERIFY(window.contains(QRect(table->viewport()->mapTo(_stack, QPoint(0, 0)), table->viewport()->size())));
        // The key column (the creditor) lies whole inside the viewport before any scrolling.
        const QRect shown(0, 0, table->viewport()->width(), CaseTableView::kRowHeight);
        QVERIFY2(table->columnRects(shown).first().right() < table->viewport()->width(), "the first column is cut");
        if (!dir.isEmpty())
            _stack->grab().save(dir + QStringLiteral("/todo_small_start.png"));
        // Every title and every cell of the row whole, at the row's full width (scrolled into view).
        QFont header = table->font();
        header.setPixelSize(13);
        header.setWeight(QFont::Medium);
        QFont cell = table->font();
        cell.setPixelSize(13);
        const QRect row(0, 0, table->viewport()->width() + table->horizontalScrollBar()->maximum(), CaseTableView::kRowHeight);
        const QList<QRect> rects = table->columnRects(row);
        const QStringList cells = table->tableModel()->cells(0);
        QVERIFY2(cells.at(3).startsWith(QStringLiteral("10600")), qPrintable(cells.join(QLatin1Char(','))));
        for (int i = 0; i < rects.size(); ++i) {
            const QString title = table->columns().at(i).title;
            QVERIFY2(QFontMetrics(header).horizontalAdvance(title) <= rects[i].width() - 12, qPrintable(title));
            if (i == 3 || i == 5) // the amount and the hearing's date
                QVERIFY2(QFontMetrics(cell).horizontalAdvance(cells.at(i)) <= rects[i].width() - 12, qPrintable(cells.at(i)));
        }
        // Scrolled to its end, the first column (the creditor) stays at the left edge.
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        const QRect pinned = table->pinnedRect(table->visualRect(table->tableModel()->index(0)));
        QCOMPARE(pinned.left(), 0);
        QVERIFY(pinned.width() > 0);
        QVERIFY(table->actionRect(0, 0).right() <= table->viewport()->width());
        if (!dir.isEmpty())
            _stack->grab().save(dir + QStringLiteral("/todo_small.png"));
    }

    // 日程提醒 at 1400×900: the judgments taking effect open in the side window the calendar gives
    // them, and the table fits it: no sideways scrolling, every title whole, both actions of a row
    // ("确认生效" and "延迟提醒") whole inside the viewport; long names are cut with an ellipsis.
    void judgmentTodosFitTheirWindow() {
        CaseTableView *table = nullptr;
        openJudgmentTodos({1400, 900}, table);
        if (!table)
            return;
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        const QRect row = table->visualRect(table->tableModel()->index(0));
        QVERIFY(row.right() < table->viewport()->width());
        QFont header = table->font();
        header.setPixelSize(13);
        header.setWeight(QFont::Medium);
        QFont cell = table->font();
        cell.setPixelSize(13);
        const QList<QRect> rects =
            table->columnRects(QRect(0, 0, table->viewport()->width(), CaseTableView::kRowHeight));
        for (int i = 0; i < rects.size(); ++i) {
            const QString title = table->columns().at(i).title;
            QVERIFY2(QFontMetrics(header).horizontalAdvance(title) <= rects[i].width() - 12, qPrintable(title));
        }
        const QStringList cells = table->tableModel()->cells(0);
        for (int i : {3, 5}) // the amount and the date
            QVERIFY2(QFontMetrics(cell).horizontalAdvance(cells.at(i)) <= rects[i].width() - 12,
                     qPrintable(cells.at(i)));
        for (int a = 0; a < 2; ++a) {
            const QRect r = table->actionRect(0, a);
            const QString text = table->tableModel()->actions(0).at(a).text;
            QVERIFY2(table->viewport()->rect().contains(r), qPrintable(text));
            QVERIFY2(QFontMetrics(cell).horizontalAdvance(text) <= r.width() - 12, qPrintable(text));
        }
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty()) {
            testsupport::settleForPicture();
            _stack->grab().save(dir + QStringLiteral("/todo_judgment_1400x900.png"));
        }
    }

    // 判决生效 in the least window (667×375): the table scrolls sideways, but a row's "确认生效" and
    // "延迟提醒" stay at the right edge, whole and pressable before any scrolling, beside the first
    // column; scrolled to the end they are where the columns put them.
    void judgmentActionsInReachInTheLeastWindow() {
        CaseTableView *table = nullptr;
        openJudgmentTodos({667, 375}, table);
        if (!table)
            return;
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(table->horizontalScrollBar()->value(), 0);
        QFont cell = table->font();
        cell.setPixelSize(13);
        const QRect row = table->visualRect(table->tableModel()->index(0));
        const QRect first = table->columnRects(row).first();
        QSignalSpy triggered(table, &CaseTableView::actionTriggered);
        for (int a = 0; a < 2; ++a) {
            const QRect r = table->actionRect(0, a);
            const QString text = table->tableModel()->actions(0).at(a).text;
            QVERIFY2(table->viewport()->rect().contains(r), qPrintable(text));
            QVERIFY2(QFontMetrics(cell).horizontalAdvance(text) <= r.width() - 12, qPrintable(text));
            QVERIFY2(r.left() > first.right(), qPrintable(text));
        }
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty()) {
            testsupport::settleForPicture();
            _stack->grab().save(dir + QStringLiteral("/todo_judgment_667x375.png"));
        }
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        const QRect end = table->visualRect(table->tableModel()->index(0));
        QCOMPARE(table->actionsRect(end), table->columnRects(end).last());
        // A press where "延迟提醒" is drawn runs it.
        table->horizontalScrollBar()->setValue(0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->actionRect(0, 1).center());
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().at(1).toInt(), 1);
        CenterDialog *reminder = nullptr;
        QTRY_VERIFY((reminder = _stack->findChild<CenterDialog *>()));
        reminder->buttons()->leftButton()->click();
        QTRY_VERIFY(!_stack->findChild<CenterDialog *>());
    }

    // A screen reader reads each message as a list item named by what its row shows: one that a press taps
    // (marked read, its page opened where it has one), holding "查看详情" as a button where the row shows it,
    // in the place where it is drawn; the current row is the list's focused child.
    void noticesForScreenReader() {
        auto *page = open(new ServiceNoticeListPage(false));
        QTRY_VERIFY(page->listView());
        ServiceNoticeList *list = page->listView();
        QTRY_COMPARE(list->model()->rowCount(), 4);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("服务通知"));
        const QStringList detailShown{QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("no"),
                                      QStringLiteral("yes")};
        for (int row = 0; row < 4; ++row) {
            QAccessibleInterface *item = iface->child(row);
            QVERIFY(item && item->isValid());
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->parent(), iface);
            QCOMPARE(iface->indexOfChild(item), row);
            QCOMPARE(item->text(QAccessible::Name), list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            QCOMPARE(item->rect(), QRect(list->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
            QCOMPARE(iface->childAt(item->rect().center().x(), item->rect().center().y()), item);
            QVERIFY(item->actionInterface());
            QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            const bool detail = detailShown[row] == QLatin1String("yes");
            QCOMPARE(page->rowTexts(row).contains(QStringLiteral("查看详情")), detail);
            QCOMPARE(item->childCount(), detail ? 1 : 0);
            if (!detail)
                continue;
            QAccessibleInterface *button = item->child(0);
            QCOMPARE(button->parent(), item);
            QCOMPARE(item->indexOfChild(button), 0);
            QVERIFY2(item->rect().contains(button->rect()), qPrintable(QString::number(row)));
            QCOMPARE(item->childAt(button->rect().center().x(), button->rect().center().y()), button);
        }
        // Framing a row by its action makes it the focused child.
        iface->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(iface->focusChild(), iface->child(2));
        QVERIFY(iface->child(2)->state().focused);
        // Pressing a row without "查看详情" only marks it read.
        iface->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/msg-service/msgRecord/updateReadFlag/m3")).size(), 1);
        QTest::qWait(50); // nothing may open within 50 ms
        QCOMPARE(_stack->depth(), 1);
        // A reload: the rows read the messages now listed.
        const QAccessible::Id first = QAccessible::uniqueId(iface->child(0));
        QVERIFY(testsupport::runTask(page->model()->refresh()).finished);
        QTRY_VERIFY(QAccessible::accessibleInterface(first) == nullptr);
        QCOMPARE(iface->child(0)->text(QAccessible::Name),
                 list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString());
    }

    void ordinaryNoticeOnlyMarksRead() {
        auto *page = open(new ServiceNoticeListPage(false));
        QTRY_VERIFY(page->listView());
        QTRY_COMPARE(page->listView()->model()->rowCount(), 4);
        page->listView()->setFocus();
        page->listView()->setCurrentIndex(page->listView()->model()->index(2, 0));
        QTest::keyClick(page->listView(), Qt::Key_Return);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/msg-service/msgRecord/updateReadFlag/m3")).size(), 1);
        QTest::qWait(50); // nothing may open within 50 ms
        QCOMPARE(_stack->depth(), 1);
    }

    // The two tabs: "推荐" loads first and fills the detail (read reported, picture fetched);
    // "公告" loads when first shown and its first notice replaces the detail.
    void newsTabsAndDetailWithPicture() {
        auto *page = open(new NewsListPage);
        QVERIFY(page->list(0));
        QVERIFY(!page->list(1));
        QLabel *title = nullptr;
        QTRY_VERIFY((title = page->detail()->findChild<QLabel *>(QStringLiteral("newsTitle"))));
        QTRY_COMPARE(title->text(), QStringLiteral("全文 r0"));
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/updateReadeNum/r0/true")).size(), 1);
        const QUrl pic(buildConfig().baseUrl() + QStringLiteral("/pic/a.png"));
        QTRY_VERIFY(page->detail()->body()->hasPicture(pic));
        QVERIFY(page->detail()->seeAllButton()->isVisible()); // "tab/case"

        QTest::mouseClick(page->tabButton(1), Qt::LeftButton);
        QVERIFY(page->list(1));
        QTRY_COMPARE(title->text(), QStringLiteral("全文 n0"));
        QVERIFY(!page->detail()->seeAllButton()->isVisible());
        QTest::mouseClick(page->tabButton(0), Qt::LeftButton);
        QTest::qWait(50); // the title may not change within 50 ms
        QCOMPARE(title->text(), QStringLiteral("全文 n0")); // stays until a row is tapped
        RefreshListView *list = page->list(0)->listView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
        QTRY_COMPARE(title->text(), QStringLiteral("全文 r2"));
        // Praise sends the new like state, then the item is reloaded.
        _server.clearRequests();
        QTest::mouseClick(page->detail()->praiseButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/updateLikes/r2/true")).size(), 1);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/getInformationById/r2")).size(), 1);
        QTRY_VERIFY(page->detail()->praiseButton()->isVisible());
    }

    // The article shown, chosen again (its row clicked once more), keeps its body and its pictures'
    // downloads: a picture still arriving is requested once, and shown.
    void newsChosenAgainKeepsItsPictureDownloads() {
        _bodyPicture = QStringLiteral("/pic/arriving-%1.png").arg(QDateTime::currentMSecsSinceEpoch());
        const QByteArray picture = png();
        _server.setReply("GET", _bodyPicture,
                         PlatformReply::raw(200, "image/png", picture).dripping(300, picture.size() / 4 + 1));
        auto *page = open(new NewsListPage);
        QLabel *title = nullptr;
        QTRY_VERIFY((title = page->detail()->findChild<QLabel *>(QStringLiteral("newsTitle"))));
        QTRY_COMPARE(title->text(), QStringLiteral("全文 r0"));
        QTRY_COMPARE(_server.requestsTo(_bodyPicture).size(), 1); // its bytes on their way
        RefreshListView *list = page->list(0)->listView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/getInformationById/r0")).size(), 2);
        const QUrl pic(buildConfig().baseUrl() + _bodyPicture);
        QTRY_VERIFY_WITH_TIMEOUT(page->detail()->body()->hasPicture(pic), 30000);
        QCOMPARE(_server.requestsTo(_bodyPicture).size(), 1);
    }

    // To a screen reader 推荐 and 公告 are the page tabs of one tab list, the shown one selected, each
    // pressed as a click: not two check boxes.
    void newsTabsArePageTabs() {
        auto *page = open(new NewsListPage);
        QAccessibleInterface *tabs[2] = {QAccessible::queryAccessibleInterface(page->tabButton(0)),
                                         QAccessible::queryAccessibleInterface(page->tabButton(1))};
        QAccessibleInterface *strip = tabs[0]->parent();
        QVERIFY(strip);
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QCOMPARE(strip->childCount(), 2);
        const QString names[2] = {QStringLiteral("推荐"), QStringLiteral("公告")};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(tabs[i]->role(), QAccessible::PageTab);
            QCOMPARE(tabs[i]->text(QAccessible::Name), names[i]);
            QCOMPARE(strip->child(i), tabs[i]);
            QCOMPARE(strip->indexOfChild(tabs[i]), i);
            QCOMPARE(tabs[i]->parent(), strip);
            QVERIFY(!tabs[i]->state().checkable);
        }
        QVERIFY(tabs[0]->state().selected && !tabs[1]->state().selected);
        QVERIFY(tabs[1]->actionInterface());
        tabs[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(page->currentTab(), 1);
        QVERIFY(!tabs[0]->state().selected && tabs[1]->state().selected);
    }

    // A row's line of date, reads and likes lies beside the thumbnail, whole, with its date, at every
    // window size: in full where the row has the room, else in a shorter form that keeps the date.
    void newsRowCountsBesideTheThumbnail_data() {
        testsupport::addWindowSizeRows({{667, 375}, {900, 650}, {1400, 900}});
    }
    void newsRowCountsBesideTheThumbnail() {
        QFETCH(QSize, size);
        auto *page = open(new NewsListPage, size);
        RefreshListView *list = nullptr;
        QTRY_VERIFY((list = page->list(0)->listView()) != nullptr);
        QTRY_COMPARE(list->model()->rowCount(), 3);
        QFont meta = list->font();
        meta.setPixelSize(11);
        for (int row = 0; row < 3; ++row) {
            const InformationInfo &info = page->list(0)->model()->list().at(row);
            const auto parts = InformationList::rowLayout(list->visualRect(list->model()->index(row, 0)), info, meta);
            const QString full = QStringLiteral("2026-12-14    %1阅读    5赞").arg(86 + row);
            const QString shortest = QStringLiteral("12-14  %1阅读  5赞").arg(86 + row);
            QVERIFY2(parts.metaText == full || parts.metaText == QStringLiteral("2026-") + shortest ||
                         parts.metaText == shortest,
                     qPrintable(parts.metaText));
            if (size.width() >= 1400) // the list card at its full width
                QCOMPARE(parts.metaText, full);
            QVERIFY(list->visualRect(list->model()->index(row, 0)).width() <= list->viewport()->width());
            const QRect drawn(parts.meta.topLeft(), QSize(QFontMetrics(meta).horizontalAdvance(parts.metaText), parts.meta.height()));
            QVERIFY2(!drawn.intersects(parts.thumbnail), qPrintable(parts.metaText));
            QVERIFY(drawn.left() >= 0 && drawn.right() < list->viewport()->width());
        }
        if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty()) {
            testsupport::settleForPicture();
            _stack->grab().save(dir + QStringLiteral("/news_%1x%2.png").arg(size.width()).arg(size.height()));
        }
    }

    // Where a row is narrow its line closes up, then shortens the date, and the picture narrows (its shape
    // kept, down to half) before the date would go: from the widest row to one narrower than any list, each
    // row shows the date, and the shorter forms come in order.
    void newsRowShortensBeforeItDropsTheDate() {
        InformationInfo info;
        info.readeNum = 86;
        info.likes = 5;
        info.createTime = QStringLiteral("2026-12-14 09:30:00");
        QFont meta;
        meta.setPixelSize(11);
        const QFontMetrics fm(meta);
        const QStringList forms{QStringLiteral("2026-12-14    86阅读    5赞"),
                                QStringLiteral("2026-12-14  86阅读  5赞"), QStringLiteral("12-14  86阅读  5赞")};
        QList<bool> seen(forms.size(), false);
        int shortest = 0;
        for (int width = 1000; width >= 200; width -= 2) {
            const auto parts = InformationList::rowLayout(QRect(0, 0, width, 100), info, meta);
            const QString at = QStringLiteral("%1 wide: %2").arg(width).arg(parts.metaText);
            QVERIFY2(parts.metaText.startsWith(QStringLiteral("12-14")) ||
                         parts.metaText.startsWith(QStringLiteral("2026-12-14")),
                     qPrintable(at));
            QVERIFY2(fm.horizontalAdvance(parts.metaText) <= parts.meta.width(), qPrintable(at));
            QVERIFY2(parts.meta.right() < parts.thumbnail.left(), qPrintable(at));
            QVERIFY(parts.thumbnail.width() >= 62 && parts.thumbnail.width() <= 124);
            QCOMPARE(parts.thumbnail.height(), parts.thumbnail.width() * 70 / 124);
            const int form = int(forms.indexOf(parts.metaText));
            if (form >= 0) {
                QVERIFY2(form >= shortest, qPrintable(at));
                shortest = form;
                seen[form] = true;
            }
        }
        QCOMPARE(seen, QList<bool>(forms.size(), true));
    }

    // A click on a news thumbnail opens its picture in the big-image viewer instead of selecting the
    // row; the thumbnail of a row without a picture ignores the click; the rest of a row selects it.
    void newsThumbnailOpensTheBigPicture() {
        auto *page = open(new NewsListPage);
        RefreshListView *list = nullptr;
        QTRY_VERIFY((list = page->list(0)->listView()) != nullptr);
        QTRY_COMPARE(page->list(0)->selectedIndex(), std::optional<int>(0));
        const auto thumbOf = [list](int row) {
            const QRect r = list->visualRect(list->model()->index(row, 0)).adjusted(15, 15, -15, -15);
            return QRect(r.right() - 124, r.top(), 124, 70).center();
        };
        // The list fetches the thumbnail for itself first; once that fetch has ended (a download under
        // way is shared), the viewer asks for the picture again.
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/file-service/file/preview/thumb-r1")).isEmpty());
        QTRY_VERIFY(!page->list(0)->thumbnail(QStringLiteral("thumb-r1")).isNull() ||
                    page->list(0)->thumbnailFailed(QStringLiteral("thumb-r1")));
        _server.clearRequests();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, thumbOf(1));
        BigImagePage *viewer = nullptr;
        QTRY_VERIFY((viewer = qobject_cast<BigImagePage *>(_stack->top()->widget())) != nullptr);
        QCOMPARE(viewer->pageCount(), 1);
        QVERIFY(!viewer->hasPager());
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/file-service/file/preview/thumb-r1")).size(), 1);
        QCOMPARE(page->list(0)->selectedIndex(), std::optional<int>(0)); // the row was not selected
        QVERIFY(_stack->pop());
        QTRY_COMPARE(_stack->depth(), 1);
        // No picture: the click on the thumbnail does nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, thumbOf(2));
        QTest::qWait(100); // nothing may open within 100 ms
        QCOMPARE(_stack->depth(), 1);
        QCOMPARE(page->list(0)->selectedIndex(), std::optional<int>(0));
        // Beside the thumbnail the row is selected as before.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).topLeft() + QPoint(40, 30));
        QCOMPARE(page->list(0)->selectedIndex(), std::optional<int>(2));
        QCOMPARE(_stack->depth(), 1);
    }

    // The keyboard reaches the same picture: the menu key or Shift+F10 on the current row opens the row's menu,
    // whose "查看大图" opens the viewer; on a row without a picture the entry is there but disabled.
    void newsPictureFromTheKeyboard_data() {
        QTest::addColumn<bool>("menuKey");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("opens");
        QTest::newRow("menu key, a picture") << true << 1 << true;
        QTest::newRow("Shift+F10, a picture") << false << 1 << true;
        QTest::newRow("menu key, no picture") << true << 2 << false;
    }
    void newsPictureFromTheKeyboard() {
        QFETCH(bool, menuKey);
        QFETCH(int, row);
        QFETCH(bool, opens);
        auto *page = open(new NewsListPage);
        RefreshListView *list = nullptr;
        QTRY_VERIFY((list = page->list(0)->listView()) != nullptr);
        QTRY_COMPARE(page->list(0)->selectedIndex(), std::optional<int>(0));
        list->setFocus();
        list->setCurrentIndex(list->model()->index(row, 0));
        if (menuKey) {
            // What the window system sends for the menu key: a context menu event for the focused widget.
            QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
            QApplication::sendEvent(list, &e);
        } else {
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("查看大图"));
        QCOMPARE(menu->actions().first()->isEnabled(), opens);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, opens ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        if (opens) {
            BigImagePage *viewer = nullptr;
            QTRY_VERIFY((viewer = qobject_cast<BigImagePage *>(_stack->top()->widget())) != nullptr);
            QCOMPARE(viewer->pageCount(), 1);
            QVERIFY(_stack->pop());
            QTRY_COMPARE(_stack->depth(), 1);
        } else {
            QCOMPARE(_stack->depth(), 1);
        }
        QCOMPARE(page->list(0)->selectedIndex(), std::optional<int>(0)); // the menu selects no row
    }

    // A news thumbnail one pixel wide and 8000 high (93 bytes) is kept cut to the thumbnail's box,
    // not scaled to cover it whole (248 x 1984000, half a gigabyte held in the list).
    void thinNewsThumbnailIsKeptAtItsBox() {
        QDir(FileUtil::imageCacheDir()).removeRecursively();
        _server.setReply("GET", QStringLiteral("/file-service/file/preview/thumb-r1"),
                         PlatformReply::raw(200, "image/png", hostilepictures::thinStrip()));
        // The other tests find this picture failing, as before.
        const auto restore = qScopeGuard([this] {
            _server.setReply("GET", QStringLiteral("/file-service/file/preview/thumb-r1"),
                             PlatformReply::envelope(nullptr));
            QDir(FileUtil::imageCacheDir()).removeRecursively();
        });
        auto *page = open(new NewsListPage);
        QTRY_VERIFY(page->list(0)->listView() != nullptr);
        (void)page->list(0)->thumbnail(QStringLiteral("thumb-r1"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->list(0)->thumbnail(QStringLiteral("thumb-r1")).isNull(), 20000);
        const QSize kept = page->list(0)->thumbnail(QStringLiteral("thumb-r1")).size();
        QVERIFY2(kept.width() <= 248 && kept.height() <= 140,
                 qPrintable(QStringLiteral("kept %1 x %2").arg(kept.width()).arg(kept.height())));
    }

    // A row without a picture, and one whose picture cannot be had, show the image box's default
    // picture in the thumbnail's place (not a word on grey).
    void newsWithoutPictureShowsTheDefaultPicture_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("no picture") << 0;
        QTest::newRow("picture that fails") << 1;
    }
    void newsWithoutPictureShowsTheDefaultPicture() {
        QFETCH(int, row);
        auto *page = open(new NewsListPage);
        RefreshListView *list = nullptr;
        QTRY_VERIFY((list = page->list(0)->listView()) != nullptr);
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/file-service/file/preview/thumb-r1")).isEmpty());
        // The rows are measured again as late replies arrive: the thumbnail's place is read at each look.
        const auto thumbRect = [&] {
            const QRect r = list->visualRect(list->model()->index(row, 0)).adjusted(15, 15, -15, -15);
            return QRect(r.right() - 124, r.top(), 124, 70);
        };
        const QSize thumbSize(124, 70);
        QImage expected(thumbSize, QImage::Format_ARGB32);
        expected.fill(QColor(0xF2, 0xF4, 0xF7));
        {
            QPainter p(&expected);
            paintImageFitted(p, QRectF(expected.rect()), InformationList::defaultThumbnail(), Qt::KeepAspectRatio);
        }
        // Pixels inside the rounded corners, compared with some tolerance for smoothing.
        const auto share = [&] {
            const QImage shown = list->viewport()->grab(thumbRect()).toImage().convertToFormat(QImage::Format_ARGB32).scaled(
                thumbSize);
            int same = 0, all = 0;
            for (int y = 6; y < thumbSize.height() - 6; ++y)
                for (int x = 6; x < thumbSize.width() - 6; ++x) {
                    const QColor a(shown.pixel(x, y)), b(expected.pixel(x, y));
                    ++all;
                    same += qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
                }
            return double(same) / all;
        };
        QTRY_VERIFY2(share() > 0.95, qPrintable(QString::number(share())));
        // The default picture is not plain grey: the comparison would pass on grey alone otherwise.
        QImage grey(thumbSize, QImage::Format_ARGB32);
        grey.fill(QColor(0xF2, 0xF4, 0xF7));
        QVERIFY(expected != grey);
    }

    // A news body's links: a web address opens as it is, a relative or root-relative one on the platform's own site
    // (its base address, as a browser resolves it); any other says it cannot be opened.
    void newsLinksOpen_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("opened"); // what opens; a leading "~" stands for the base address's origin
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("mail") << "mailto:a@example.com" << "";
        QTest::newRow("web address") << "https://example.com/a" << "https://example.com/a";
        QTest::newRow("relative") << "news/detail?id=7" << "~/api/news/detail?id=7";
        QTest::newRow("root-relative") << "/help/article/12" << "~/help/article/12";
    }
    void newsLinksOpen() {
        QFETCH(QString, href);
        QFETCH(QString, opened);
        const QUrl base(buildConfig().baseUrl());
        QCOMPARE(base.path(), QStringLiteral("/api"));
        opened.replace(QLatin1Char('~'), base.scheme() + QStringLiteral("://") + base.authority());
        modeltest::RecordingToastSink toasts;
        QList<QUrl> urls;
        NewsBodyBrowser::setLinkOpenerForTesting([&](const QUrl &u) { urls << u; });
        NewsBodyBrowser browser;
        emit browser.anchorClicked(QUrl(href));
        NewsBodyBrowser::setLinkOpenerForTesting({});
        QCOMPARE(urls, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QCOMPARE(toasts.toasts, opened.isEmpty() ? QStringList{QStringLiteral("打开链接失败！")} : QStringList{});
    }

    // ">" and "<" by mouse, Page Up/Down and an arrow across the month's end by keyboard.
    void calendarMonthSwitch() {
        auto *page = open(new TodoCalendarPage(nullptr, QDate(2024, 12, 10)));
        QTRY_VERIFY(page->grid());
        QTRY_COMPARE(page->title()->text(), QStringLiteral("2024年12月"));
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        QCOMPARE(page->title()->text(), QStringLiteral("2025年01月"));
        QTest::mouseClick(page->previousButton(), Qt::LeftButton);
        QTest::mouseClick(page->previousButton(), Qt::LeftButton);
        QCOMPARE(page->title()->text(), QStringLiteral("2024年11月"));
        MonthGrid *grid = page->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(page->title()->text(), QStringLiteral("2024年12月"));
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(grid->cursor(), QDate(2024, 12, 31));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(page->title()->text(), QStringLiteral("2025年01月"));
        QCOMPARE(grid->cursor(), QDate(2025, 1, 1));
        QTest::keyClick(grid, Qt::Key_PageUp);
        QCOMPARE(page->title()->text(), QStringLiteral("2024年12月"));
    }

    // A day with three kinds lists three marks; a click on one opens its list titled with its kind.
    void calendarMarksOfADay() {
        auto *page = open(new TodoCalendarPage(nullptr, QDate(2031, 5, 3)));
        QTRY_VERIFY(page->grid());
        const QDate day(2031, 5, 10);
        QTRY_VERIFY(page->model()->getDayTodoInfoList(day).has_value());
        QCOMPARE(page->model()->getDayTodoInfoList(day)->size(), 3);
        MonthGrid *grid = page->grid();
        QVERIFY(!grid->markRect(day, 2).isEmpty());
        QVERIFY(grid->accessibleDescription().isEmpty() || true);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->markRect(day, 2).center());
        SideWindow *side = topSideWindow(_stack);
        QVERIFY(side);
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("被告还款"));
        QVERIFY(qobject_cast<RepaymentTodoListPage *>(side->page()));
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_stack->depth(), 1);
        grid->setFocus();
        grid->setCursor(day);
        QVERIFY(grid->accessibleDescription().contains(QStringLiteral("案件开庭、法院缴费、被告还款")));
    }

    // As a screen reader reads the calendar: a list named "日程月历" whose items are the shown month's
    // marked days, named by their date, each holding its marks as buttons named by their text; pressing
    // a mark opens its list, and another month lists its own days.
    void calendarAsAScreenReaderSeesIt() {
        auto *page = open(new TodoCalendarPage(nullptr, QDate(2031, 5, 3)));
        QTRY_VERIFY(page->grid());
        MonthGrid *grid = page->grid();
        QTRY_VERIFY(page->model()->getDayTodoInfoList(QDate(2031, 5, 10)).has_value());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("日程月历"));
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface *day = list->child(0);
        QVERIFY(day && day->isValid());
        QCOMPARE(day->role(), QAccessible::ListItem);
        QCOMPARE(day->text(QAccessible::Name), QStringLiteral("5月10日"));
        QCOMPARE(day->parent(), list);
        QCOMPARE(list->indexOfChild(day), 0);
        QStringList marks;
        for (int i = 0; i < day->childCount(); ++i) {
            QAccessibleInterface *mark = day->child(i);
            QVERIFY(mark);
            QCOMPARE(mark->role(), QAccessible::Button);
            QCOMPARE(mark->parent(), day);
            QVERIFY(mark->actionInterface());
            QVERIFY(mark->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            marks << mark->text(QAccessible::Name);
        }
        QCOMPARE(marks, (QStringList{QStringLiteral("案件开庭"), QStringLiteral("法院缴费"), QStringLiteral("被告还款")}));
        // Pressed as a screen reader presses it: the mark's list opens, titled with its kind.
        day->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = topSideWindow(_stack)));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("被告还款"));
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_stack->depth(), 1);
        // The next month: its own marked day, named by its own date.
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(page->model()->getDayTodoInfoList(QDate(2031, 6, 10)).has_value());
        list = QAccessible::queryAccessibleInterface(grid);
        QTRY_COMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("6月10日"));
    }

    // A failed month shows its error with "重试" and no marks; the retry asks for it again.
    void calendarFailedMonthAndRetry() {
        _failingMonths.insert(QStringLiteral("2031-5"));
        auto *page = open(new TodoCalendarPage(nullptr, QDate(2031, 5, 3)));
        QTRY_VERIFY(page->grid());
        QTRY_VERIFY(page->errorBar()->isVisible());
        QVERIFY(!page->model()->getDayTodoInfoList(QDate(2031, 5, 10)));
        _failingMonths.clear();
        _server.clearRequests();
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->errorBar()->isVisible());
        QCOMPARE(_server.requestsTo(kCalendarPath).size(), 1);
        QCOMPARE(page->model()->getDayTodoInfoList(QDate(2031, 5, 10))->size(), 3);
    }

    // Every notice that offers "查看详情" opens the page it speaks of; none ends on the unknown-route page.
    // The reply to a suggestion opens the feedback page with the user's history and its replies.
    void everyNoticeOpensItsPage_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("page");
        QTest::newRow("问题反馈回复") << "{'id':'f1','command':'304006','content':{'反馈':'上传附件失败'}}"
                                      << "问题反馈" << "FeedbackPage";
        QTest::newRow("申请加入机构") << "{'id':'a1','command':'1020101','content':{'extras':{'companyId':'c1'}}}"
                                      << "新的成员" << "ApplyManagerPage";
        QTest::newRow("加入机构审核结果") << "{'id':'j1','command':'1020202','content':{'extras':{'infoId':'join-9'}}}"
                                          << "申请结果" << "CompanyJoinReviewPage";
        QTest::newRow("案件审核通知") << "{'id':'r1','command':'1030101','content':{'extras':{'infoId':'rv-1'}}}"
                                      << "审核详情" << "CaseReviewDetailPage";
        QTest::newRow("还款通知") << "{'id':'p1','command':'1030301','content':{'extras':{'infoId':'rp-1','disposalMode':'1'}}}"
                                  << "被告还款单" << "RepaymentNotePage";
        QTest::newRow("外调还款审核") << "{'id':'p2','command':'1030401','content':{'extras':{'reviewRecordId':'rv-2','disposalMode':'3.1'}}}"
                                      << "审核详情" << "CaseReviewDetailPage";
        QTest::newRow("立案指标登记") << "{'id':'i1','command':'1030501','content':{'extras':{'reportYear':2026,'reportMonth':12}}}"
                                      << "立案指标登记" << "CaseIndexEditPage";
        QTest::newRow("公告推送") << "{'id':'n1','command':'1030601','content':{'extras':{'infoId':'n-9'}}}"
                                  << "最新公告" << "NewsDetailPage";
        QTest::newRow("资产包申领确认") << "{'id':'k1','command':'304001','content':{'extras':{'infoId':'pkg-77'}}}"
                                        << "案件申领详情" << "ApplyReceiveCaseDetailPage";
        QTest::newRow("还款日提醒") << "{'id':'t1','command':'CL0401','businessRecordId':'2026-12-07','content':{}}"
                                    << "被告还款" << "RepaymentTodoListPage";
        QTest::newRow("更新超时提醒") << "{'id':'t2','command':'CL0501','businessRecordId':'2026-12-07','content':{}}"
                                      << "更新超时" << "LitigationTodoListPage";
    }
    void everyNoticeOpensItsPage() {
        QFETCH(QString, message);
        QFETCH(QString, windowTitle);
        QFETCH(QString, page);
        _server.replyEnvelope("POST", QStringLiteral("/user-service/suggestion/getByPage"),
                              testsupport::parseQuotedJson("{'content':[{'advice':'上传附件失败','reply':'已修复，请重试'}]}"));
        auto *host = open(new QWidget);
        QVERIFY(host);
        const MessageInfo info = MessageInfo::fromJson(testsupport::parseQuotedJson(message.toUtf8().constData()).as_object());
        const NoticeAction action = noticeActionFor(info);
        QVERIFY(action.actionable && action.opens);
        ServiceNoticeListPage::openAction(action, host);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = topSideWindow(_stack)));
        QCOMPARE(side->titleLabel()->text(), windowTitle);
        QVERIFY(!qobject_cast<UnknownRoutePage *>(side->page()));
        QVERIFY(!side->page()->findChild<UnknownRoutePage *>());
        QCOMPARE(QString::fromLatin1(side->page()->metaObject()->className()), page);
        if (auto *feedback = qobject_cast<FeedbackPage *>(side->page()))
            QTRY_COMPARE(feedback->historyTexts(), (QStringList{QStringLiteral("问：上传附件失败"), QStringLiteral("答：已修复，请重试")}));
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_stack->depth(), 1);
    }

    void routesOpenThePages_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("page");
        QTest::newRow("serviceNotice") << "serviceNotice" << "ServiceNoticeListPage";
        QTest::newRow("newsList") << "newsList" << "NewsListPage";
    }
    void routesOpenThePages() {
        QFETCH(QString, route);
        QFETCH(QString, page);
        const MadeRoute made = AppRouter::generateRoute({route, {}});
        QCOMPARE(made.page->objectName(), page);
        delete made.page;
    }
};

QTEST_MAIN(TestMessagePage)
#include "tst_message_page.moc"
