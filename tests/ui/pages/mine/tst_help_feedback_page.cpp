/*
 * Runs the help page and its feedback window inside a real application window against a scripted
 * platform server, and checks what the user sees as well as what was sent. init() gives each test
 * a fresh window and a signed-in server with empty request records. The test then scripts its
 * replies, builds the page, drives it with clicks, keys or a drag, and compares widgets, toasts
 * and the recorded requests. Replies arrive through the event loop, so results are mostly awaited
 * with the QTRY macros. cleanup() destroys the window before the next test starts.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "mine_ui_fixture.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/feedback_page.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/my_button.h"

using namespace minefixture;
using namespace mineui;

// Each test sets its replies before it builds the page that asks for them, because the first load
// can go out as soon as the page is up.
class TestHelpFeedbackPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Created in init() and deleted in cleanup(), so no page or window state passes from one test
    // to the next.
    MyApp *_app = nullptr;
    // The bottom page of the stack. Tests that need no help page open the feedback window over it.
    QWidget *_base = nullptr;

private slots:
    void initTestCase() { prepare(_server); }
    void init() {
        // Routes and records are cleared before anything is set up: the server object lives for
        // the whole run, and the tests count requests exactly.
        _server.clearRoutes();
        _server.clearRequests();
        signIn(_server);
        _server.setReply("GET", QStringLiteral("/file-service/file/preview/*"),
                         PlatformReply::raw(200, "image/png", filefixtures::makePng(40, 20)));
        _app = new MyApp;
        _app->resize(1400, 900);
        _base = new QWidget;
        _app->rootStack()->push(_base, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        // articleShown() installs an opener that holds a reference to one of its local lists. It
        // is dropped here so that no later click can reach a list that is gone.
        NewsBodyBrowser::setLinkOpenerForTesting({});
        delete _app;
        _app = nullptr;
        // Objects handed to deleteLater() are destroyed now instead of during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An article: rendered as HTML, the first one open, pictures only from the platform's own
    // address, links only when they are web addresses.
    void articleShown() {
        // One picture on the platform's path and one on a foreign host, one script link and one
        // web link: each pair has one to accept and one to refuse.
        const QString html = QStringLiteral("<p>进入<b>个人信息</b>上传证件。</p>"
                                            "<img src=\"/file-service/file/preview/pic-1\"><img src=\"http://elsewhere.example/x.png\">"
                                            "<a href=\"javascript:alert(1)\">坏链接</a> <a href=\"https://example.com/rules\">规则</a>");
        // The second article has neither id nor content. It must still get its row, closed, with
        // an empty body.
        _server.replyEnvelope("GET", kHelp,
                              json::array{json::object{{"id", "h1"}, {"title", "如何完成资质认证？"}, {"content", jsonutil::fromQString(html)}},
                                          json::object{{"title", "无内容的文章"}}});
        auto *page = new HelpFeedbackPage;
        _app->rootStack()->push(page, RouteTransition::none);
        QTRY_COMPARE(page->articles().size(), 2);
        QVERIFY(page->articles().at(0)->isExpanded());
        QVERIFY(!page->articles().at(1)->isExpanded());
        NewsBodyBrowser *body = page->articleBody(0);
        QVERIFY(body);
        QTRY_VERIFY(body->toPlainText().contains(QStringLiteral("进入个人信息上传证件。")));
        // Of the two pictures in the HTML only the platform's is requested; the foreign one must
        // not even be asked for.
        QTRY_COMPARE(body->requestedPictures().size(), 1);
        const QUrl picture = body->requestedPictures().first();
        // The picture's root-relative path is appended to the base URL, whereas a root-relative
        // link further down resolves against the origin.
        QCOMPARE(picture.toString(), _server.baseUrl() + QStringLiteral("/file-service/file/preview/pic-1"));
        QTRY_VERIFY(body->hasPicture(picture));
        QVERIFY(sentTo(_server, QStringLiteral("/file-service/file/preview/pic-1")).size() == 1);
        QCOMPARE(page->articleBody(1)->toPlainText(), QString());

        QList<QUrl> opened;
        NewsBodyBrowser::setLinkOpenerForTesting([&opened](const QUrl &u) { opened << u; });
        // The signal is emitted directly, which tests the page's link handling without having to
        // find the link's position in the text.
        emit body->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        emit body->anchorClicked(QUrl(QStringLiteral("https://example.com/rules")));
        // Relative and root-relative links lead into the platform's own site.
        emit body->anchorClicked(QUrl(QStringLiteral("news/detail?id=7")));
        emit body->anchorClicked(QUrl(QStringLiteral("/help/article/12")));
        // Four clicks leave three entries, in click order: the script link is dropped,
        // "news/detail?id=7" goes under the base URL and "/help/article/12" under the origin.
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/rules")),
                                      QUrl(_server.baseUrl() + QStringLiteral("/news/detail?id=7")),
                                      QUrl(_server.origin() + QStringLiteral("/help/article/12"))}));
        shot(_app, QStringLiteral("help_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("help_667"));

        // F5 reloads; a failed reload keeps the articles.
        _server.replyEnvelope("GET", kHelp, nullptr, 500, QStringLiteral("忙"));
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        // Two requests: the load when the page opened and the one from F5.
        QTRY_COMPARE(sentTo(_server, kHelp).size(), 2);
        // The error has to be in before the articles are counted; otherwise the count would pass
        // simply because the reply had not arrived.
        QTRY_VERIFY(page->model()->isError());
        QCOMPARE(page->articles().size(), 2);
    }

    // The articles lie on the pull-to-refresh list: a pull past its top reloads them and ends the
    // pull whatever the outcome (a failure keeps the articles); opening an article makes its row
    // as tall as its text.
    void pullDownReloadsTheArticles_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("reloaded") << false;
        QTest::newRow("reload fails") << true;
    }
    void pullDownReloadsTheArticles() {
        QFETCH(bool, fails);
        json::array articles;
        for (int i = 0; i < 3; ++i)
            articles.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("h%1").arg(i))},
                                            {"title", jsonutil::fromQString(QStringLiteral("文章%1").arg(i))},
                                            {"content", "<p>第一行</p><p>第二行</p><p>第三行</p><p>第四行</p>"}});
        _server.replyEnvelope("GET", kHelp, articles);
        auto *page = new HelpFeedbackPage;
        _app->rootStack()->push(page, RouteTransition::none);
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        QTRY_COMPARE(page->articles().size(), 3);
        FinanceRowList *list = page->list();
        QVERIFY(list);
        QVERIFY(!list->footerShown());
        // A closed article's row grows when it opens, to hold its text.
        const auto rowHeight = [list](int row) { return list->visualRect(list->model()->index(row, 0)).height(); };
        // The closed height is the yardstick: the open row must exceed it by more than 40 pixels
        // and also reach the article's own size hint.
        const int closed = rowHeight(1);
        QTest::mouseClick(page->articles().at(1)->header(), Qt::LeftButton);
        QTRY_VERIFY(page->articles().at(1)->isExpanded());
        QTRY_VERIFY(rowHeight(1) > closed + 40);
        QTRY_VERIFY(rowHeight(1) >= page->articles().at(1)->sizeHint().height());

        // The reply is held back 300 ms so that the refreshing header can still be seen after the
        // pull. The successful reply carries one article instead of three, which tells a real
        // reload from a list left as it was.
        if (fails)
            _server.setReply("GET", kHelp, PlatformReply::envelope(nullptr, 500, QStringLiteral("忙")).delayed(300));
        else
            _server.setReply("GET", kHelp, PlatformReply::envelope(json::array{articles.at(0)}).delayed(300));
        // Forgets the first load, so that the single request expected below is the one the pull
        // caused.
        _server.clearRequests();
        QSignalSpy spy(list, &RefreshListView::refreshRequested);
        // QScroller follows the pointer on its own frame timer; a loaded machine may miss a pull.
        for (int attempt = 0; attempt < 3 && spy.isEmpty(); ++attempt) {
            // Held at the end until the header says "松开刷新", as a hand waits for it.
            testsupport::handDrag(list->rowWidget(0), QPoint(200, 10), QPoint(200, 290), 20,
                                  [&] { return list->headerState() == RefreshListView::HeaderState::armed; });
            (void)QTest::qWaitFor([&] { return !spy.isEmpty(); }, 3000);
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list->headerText(), QStringLiteral("刷新中…"));
        QTRY_COMPARE(sentTo(_server, kHelp).size(), 1);
        QTRY_VERIFY(list->headerState() != RefreshListView::HeaderState::refreshing);
        // The same text is expected in both runs, also after the 500 reply.
        QCOMPARE(list->headerText(), QStringLiteral("刷新成功"));
        // The failed reload keeps the three old articles; the successful one leaves the single new
        // one.
        QTRY_COMPARE(page->articles().size(), fails ? 3 : 1);
        // The reload fills the existing list and does not replace it, so pointers to it stay
        // valid.
        QCOMPARE(page->list(), list);
    }

    // The feedback form: blanks send nothing, the text goes trimmed and once, the window closes on
    // success; the history shows the replies.
    void feedbackForm() {
        _server.replyEnvelope("GET", kHelp, json::array{});
        // The three replies differ on purpose: a text is shown as it is, null becomes "回复中..." and
        // an empty string stays an empty answer.
        _server.replyEnvelope("POST", kSuggestions,
                              js("{'content':[{'advice':'能否增加导出','reply':'已排期'},{'advice':'登录慢','reply':null},"
                                 "{'advice':'空回复','reply':''}]}"));
        // The delay keeps the submission under way long enough to see the disabled button and to
        // try a second click.
        _server.setReply("POST", kSaveSuggestion, PlatformReply::envelope(nullptr).delayed(300));
        auto *help = new HelpFeedbackPage;
        _app->rootStack()->push(help, RouteTransition::none);
        QTRY_VERIFY(help->addFeedbackRow());
        click(help->addFeedbackRow());
        FeedbackPage *page = nullptr;
        QTRY_VERIFY((page = sidePage<FeedbackPage>(_app)));
        QCOMPARE(top<SideWindow>(_app)->titleLabel()->text(), QStringLiteral("问题反馈"));
        QTRY_COMPARE(page->historyTexts(), (QStringList{QStringLiteral("问：能否增加导出"), QStringLiteral("答：已排期"),
                                                        QStringLiteral("问：登录慢"), QStringLiteral("答：回复中..."),
                                                        QStringLiteral("问：空回复"), QStringLiteral("答：")}));
        shot(_app, QStringLiteral("feedback_1400"));

        // Spaces and a line break count as blank: the hint appears and no request goes out.
        page->field()->setPlainText(QStringLiteral("   \n "));
        click(page->submitButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请输入意见或建议")));
        QVERIFY(sentTo(_server, kSaveSuggestion).isEmpty());

        // 230 characters are cut to the limit of 200, and the counter shows the cut length.
        page->field()->setPlainText(QString(230, QChar(u'长')));
        QCOMPARE(page->field()->toPlainText().size(), 200);
        QCOMPARE(page->counter()->text(), QStringLiteral("200/200"));
        page->field()->setPlainText(QStringLiteral("  希望支持批量上传  "));
        click(page->submitButton());
        // Checked without waiting, because the button must be disabled before the delayed reply
        // comes back.
        QVERIFY(!page->submitButton()->isEnabled());
        QTest::mouseClick(page->submitButton(), Qt::LeftButton); // a second click while it runs sends nothing
        QTRY_VERIFY(toastShown(_app, QStringLiteral("反馈成功")));
        // Counted after the success toast, so a request from the blank attempt or from the second
        // click would show up here as well.
        QCOMPARE(sentTo(_server, kSaveSuggestion).size(), 1);
        QCOMPARE(sentTo(_server, kSaveSuggestion).first().body, QByteArray("{\"advice\":\"希望支持批量上传\"}"));
        QTRY_VERIFY(!top<SideWindow>(_app));
    }

    // Closing the feedback window after typing asks first, by the close button and by Escape: "否" keeps
    // the window and the text, "是" closes it. Opened and closed untouched, it closes at once.
    void closingWithTypedTextAsks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("untouched, Escape") << QString() << true;
        QTest::newRow("typed, close button") << QStringLiteral("导出失败") << false;
        QTest::newRow("typed, Escape") << QStringLiteral("导出失败") << true;
    }
    void closingWithTypedTextAsks() {
        QFETCH(QString, typed);
        QFETCH(bool, byEscape);
        _server.replyEnvelope("POST", kSuggestions, js("{'content':[]}"));
        auto *page = new FeedbackPage;
        DialogHelper::openRightWindow(page, _base, QStringLiteral("问题反馈"));
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>(_app)));
        // Keyboard focus needs an active window; without it the field would not get focus and
        // Escape would have no widget to go to.
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app));
        page->field()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(page->field()->hasFocus());
        if (!typed.isEmpty())
            page->field()->insertPlainText(typed); // typed through the input method
        // Escape is sent to whichever widget has the focus, here the text field, so it must find
        // its way from there to the window.
        const auto close = [&] {
            if (byEscape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        };
        close();
        if (typed.isEmpty()) {
            QTRY_VERIFY(!top<SideWindow>(_app));
            return;
        }
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = top<CenterAlert>(_app)));
        QStringList texts;
        for (QLabel *l : alert->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("当前页面存在未提交的数据，是否要关闭页面。")), qPrintable(texts.join(u'|')));
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        // Compares with the pointer taken at the start: the same window must be on top again, not
        // a newly opened one.
        QTRY_VERIFY(top<SideWindow>(_app) == side);
        QCOMPARE(page->field()->toPlainText(), typed);
        // Closed again by its button once the answer is back (a close while it is on its way does
        // nothing): asks again, and "是" closes.
        QTRY_VERIFY((side->closeButton()->click(), alert = top<CenterAlert>(_app)));
        // The alert pointer was set again by the wait above, so this presses the button of the
        // second alert, not of the one already answered.
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!top<SideWindow>(_app) && !top<CenterAlert>(_app));
    }

    // A refused suggestion keeps its text and the window.
    void feedbackRefused() {
        _server.replyEnvelope("POST", kSuggestions, js("{'content':[]}"));
        _server.replyEnvelope("POST", kSaveSuggestion, nullptr, 500, QStringLiteral("内容含有敏感词"));
        auto *page = new FeedbackPage;
        DialogHelper::openRightWindow(page, _base, QStringLiteral("问题反馈"));
        page->field()->setPlainText(QStringLiteral("某某建议"));
        click(page->submitButton());
        // The toast carries the server's own message.
        QTRY_VERIFY(toastShown(_app, QStringLiteral("内容含有敏感词")));
        // The button comes back after the refusal, so the kept text can be changed and sent again.
        QTRY_VERIFY(page->submitButton()->isEnabled());
        QCOMPARE(page->field()->toPlainText(), QStringLiteral("某某建议"));
        QVERIFY(sidePage<FeedbackPage>(_app));
        // The history was loaded empty and stays so: a refused suggestion is not added to it.
        QVERIFY(page->historyTexts().isEmpty());
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHelpFeedbackPage)
#include "tst_help_feedback_page.moc"
