// The newest notice's dialog over a window: the platform's HTML takes the news body's road. Notices of the shapes
// that held the window for minutes when imported and laid out whole on the UI thread open, show and are laid out
// again at other window widths with no long turn of the UI thread, their words in order; the notice shows its first
// paragraph, cut at 180 characters, without its pictures; its links open.
#include <QtTest>

#include <QDesktopServices>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QTextBlock>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <thread>

#include "config/build_config.h"
#include "support/test_env.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/page_stack.h"

namespace {
// The UI thread's longest turn, in its own processor time: this build (sanitized, -O0) on a loaded two-core machine
// holds it many times over, while the whole import and layout of these notices on the UI thread took minutes.
constexpr qint64 kLongestTurnMs = 2000;
// The process ends (failing) once the UI thread has not turned for this long: a notice that holds it for minutes
// ends the test instead of hanging it.
constexpr qint64 kHangMs = 30'000;

qint64 nowMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// The UI thread's longest turn of its event loop, in the thread's processor time (other processes on the machine
// do not lengthen it), between the ticks of a timer on it; a thread of its own ends the process when the UI thread
// stops turning.
class TurnWatch {
public:
    TurnWatch() {
        pthread_getcpuclockid(pthread_self(), &_cpu);
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
        _guard = std::thread([this] {
            while (!_done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (_running.load() && nowMs(CLOCK_MONOTONIC) - _lastTurn.load() > kHangMs) {
                    std::fprintf(stderr, "FAIL!  : the UI thread has not turned for %lld ms\n", (long long)kHangMs);
                    std::_Exit(1);
                }
            }
        });
    }
    ~TurnWatch() {
        _done.store(true);
        _guard.join();
    }
    void start() {
        _longest = 0;
        _lastCpu = nowMs(_cpu);
        _lastTurn.store(nowMs(CLOCK_MONOTONIC));
        _running.store(true);
        _timer.start();
    }
    qint64 stop() {
        tick();
        _timer.stop();
        _running.store(false);
        return _longest;
    }

private:
    void tick() {
        const qint64 cpu = nowMs(_cpu);
        _longest = std::max(_longest, cpu - _lastCpu);
        _lastCpu = cpu;
        _lastTurn.store(nowMs(CLOCK_MONOTONIC));
    }

    clockid_t _cpu{};
    QTimer _timer;
    qint64 _longest = 0, _lastCpu = 0;
    std::atomic<qint64> _lastTurn{0};
    std::atomic<bool> _running{false}, _done{false};
    std::thread _guard;
};

// `count` numbered words, each written by `unit` (its %1 the word), and the words in `words`.
QString numbered(const QString &unit, int count, QStringList *words) {
    QString html;
    for (int i = 0; i < count; ++i) {
        words->append(QStringLiteral("〔%1〕").arg(i));
        html += unit.arg(words->last());
    }
    return html;
}

// The words of `text` that stand in `words`' order from the first on: how many.
qsizetype wordsInOrder(const QString &text, const QStringList &words) {
    qsizetype at = 0, n = 0;
    for (const QString &w : words) {
        const qsizetype found = text.indexOf(w, at);
        if (found < 0)
            break;
        at = found + w.size();
        ++n;
    }
    return n;
}

// The height of a widget each time it is painted.
class PaintedHeights : public QObject {
public:
    QList<int> heights;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            heights << static_cast<QWidget *>(o)->height();
        return false;
    }
};

// Where the system browser would be asked to go.
class Opened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};
} // namespace

class TestNewestInformationDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> _window;
    PageStack *_stack = nullptr;

    NewestInformationDialog *open(const QString &content) {
        InformationInfo info;
        info.id = QStringLiteral("n9");
        info.title = QStringLiteral("平台公告");
        info.content = content;
        auto *dialog = new NewestInformationDialog(info);
        _stack->pushOverlay(dialog);
        return dialog;
    }
    // The window at `size`, the dialog's card and its text laid out for it: the text at its whole height, unless the
    // window leaves the card no more room (its foot has given way whole).
    static bool laidOutAt(QWidget *window, NewestInformationDialog *dialog, QSize size) {
        window->resize(size);
        return QTest::qWaitFor(
            [&] {
                const int card = std::min(NewestInformationDialog::kMaxWidth, size.width() - 48);
                NewsBodyBrowser *body = dialog->textBody();
                if (dialog->size() != size || dialog->contentRect().width() != card || body->isLoading() ||
                    body->width() != card - 35 || body->height() <= 0)
                    return false;
                const int text = int(std::ceil(body->document()->size().height()));
                return body->height() >= text || dialog->foot()->height() == 0;
            },
            60000);
    }

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("https://platform.example.cn/api"));
    }

    void init() {
        _window = std::make_unique<QWidget>();
        _window->resize(1400, 900);
        auto *l = new QVBoxLayout(_window.get());
        l->setContentsMargins(0, 0, 0, 0);
        _stack = new PageStack(_window.get());
        l->addWidget(_stack);
        _stack->push(new QWidget, RouteTransition::none);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup() {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Notices of the shapes that held the window when imported and laid out whole on the UI thread (tables nested
    // 20 deep: over fifteen minutes; lists 10,000 deep: a minute) open, show and are laid out again at two other
    // window sizes, no turn of the UI thread past the bound, their words in order (a cut one's words from the first
    // on, then "...").
    void heavyNoticesKeepTheWindowTurning_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("cut");
        QStringList words;
        QString html = numbered(QStringLiteral("<table><tr><td>%1"), 20, &words) + QStringLiteral("x") +
                       QStringLiteral("</td></tr></table>").repeated(20);
        QTest::newRow("tables nested 20 deep") << html << words << false;
        QTest::newRow("tables nested 20 deep, no word (661 characters)")
            << QStringLiteral("<table><tr><td>").repeated(20) + QStringLiteral("x") +
                   QStringLiteral("</td></tr></table>").repeated(20)
            << QStringList{QStringLiteral("x")} << false;
        words.clear();
        html = numbered(QStringLiteral("<ul><li>%1"), 10000, &words);
        QTest::newRow("lists 10,000 deep") << html << words << true;
    }
    void heavyNoticesKeepTheWindowTurning() {
        QFETCH(QString, content);
        QFETCH(QStringList, words);
        QFETCH(bool, cut);
        TurnWatch watch;
        watch.start();
        NewestInformationDialog *dialog = open(content);
        for (const QSize size : {QSize(1400, 900), QSize(375, 667), QSize(667, 375)}) {
            QVERIFY2(laidOutAt(_window.get(), dialog, size), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            const QString text = dialog->textBody()->document()->toPlainText();
            const qsizetype inOrder = wordsInOrder(text, words);
            if (cut) {
                QVERIFY2(inOrder > 0 && inOrder < words.size(), qPrintable(text));
                QVERIFY2(text.endsWith(QStringLiteral("...")), qPrintable(text));
                QVERIFY(text.size() <= NewestInformationDialog::kCut + 3);
            } else {
                QVERIFY2(inOrder == words.size(), qPrintable(text));
            }
        }
        const qint64 longest = watch.stop();
        QVERIFY2(longest < kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(longest)));
    }

    // The first paragraph, its opening and closing tags included, without pictures, cut after 180 characters the
    // reader sees (181 stay whole), no tag or character reference cut in half.
    void firstParagraphCutWithoutPictures_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("plain");
        QTest::newRow("two paragraphs: the first") << "<p>甲</p><p>乙</p>" << "甲";
        QTest::newRow("pictures left out") << "<p>看<img src=\"/p/1.png\" width=\"40\" height=\"40\">图"
                                              "<img align=\"left\" src=\"/p/2.png\"></p>"
                                           << "看图";
        QTest::newRow("181 stay whole") << QString(181, QChar('a')) << QString(181, QChar('a'));
        QTest::newRow("200 cut to 180") << QString(200, QChar('a')) << QString(180, QChar('a')) + "...";
        QTest::newRow("tags and entities are not cut")
            << "<p><b>" + QString(178, QChar('x')) + "</b>&amp;&lt;" + QString(10, QChar('y')) + "</p>"
            << QString(178, QChar('x')) + "&<" + "...";
        QTest::newRow("no closing tag: to the end") << "前言<p>正文<b>粗</b>" << "正文粗";
    }
    void firstParagraphCutWithoutPictures() {
        QFETCH(QString, content);
        QFETCH(QString, plain);
        NewestInformationDialog *dialog = open(content);
        NewsBodyBrowser *body = dialog->textBody();
        QTRY_VERIFY(!body->isLoading() && !body->accessibleName().isEmpty());
        QCOMPARE(body->document()->toPlainText(), plain);
        QCOMPARE(body->accessibleName(), plain);
        QVERIFY(body->requestedPictures().isEmpty());
        QVERIFY(!body->document()->toRawText().contains(QChar::ObjectReplacementCharacter));
    }

    // The paragraph shown is the first one a reader sees, as the body's import reads the notice as editors write it:
    // a paragraph's tag in any case and with attributes, comments, scripts and attribute values no paragraphs, a
    // comment inside it no end, an empty one passed over. The cut counts the characters a reader sees and never
    // splits one.
    void theFirstParagraphAReaderSees_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("styled") << "<p style=\"color:#333333\">第一段文字</p><p>第二段文字</p>" << "第一段文字"
                                << "第二段";
        QTest::newRow("Word") << "<p class=\"MsoNormal\"><span lang=\"EN-US\">Word</span>第一段</p>"
                                 "<p class=\"MsoNormal\">第二段</p>"
                              << "Word第一段" << "第二段";
        QTest::newRow("upper case") << "<P>第一段</P><P>第二段</P>" << "第一段" << "第二段";
        QTest::newRow("commented draft") << "<!-- <p>草稿：不应显示</p> --><p>正式内容</p>" << "正式内容" << "草稿";
        QTest::newRow("in a script") << "<script>var s = \"<p>脚本</p>\";</script><p>正文</p><p>次段</p>" << "正文"
                                     << "脚本";
        QTest::newRow("in a style sheet") << "<style>/* <p>样式</p> */</style><p>正文</p>" << "正文" << "样式";
        QTest::newRow("in an attribute value") << "<div title=\"<p>属性</p>\"><p>正文</p></div><p>次段</p>" << "正文"
                                               << "属性";
        QTest::newRow("an end in a comment") << "<p>第一段<!-- </p> -->后半段</p><p>第二段</p>" << "第一段后半段"
                                             << "第二段";
        QTest::newRow("empty") << "<p></p><p>正文</p><p>次段</p>" << "正文" << "次段";
        QTest::newRow("a line break") << "<p><br></p><p>正文</p><p>次段</p>" << "正文" << "次段";
        QTest::newRow("a no-break space") << "<p>&nbsp;</p><p> &#160; </p><p>正文</p><p>次段</p>" << "正文" << "次段";
        QTest::newRow("a picture alone") << "<p><img src=\"/p/1.png\"></p><p>正文</p><p>次段</p>" << "正文" << "次段";
        QTest::newRow("ended by the next") << "<p>第一段<p>第二段" << "第一段" << "第二段";
        QTest::newRow("ended by its cell") << "<table><tr><td><p>格一<td>格二</td></tr></table>" << "格一" << "格二";
        QTest::newRow("no paragraph: the whole text") << "<div>全文</div><div>续</div>" << "全文\n续" << "";
        QTest::newRow("only empty paragraphs: the whole text") << "<p></p>正文" << "正文" << "";
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the first plane: two UTF-16 units
        QTest::newRow("a surrogate pair at the cut")
            << QString(179, QChar('a')) + face + QString(10, QChar('b')) << QString(179, QChar('a')) + face + "..."
            << "b";
        QTest::newRow("a character's marks at the cut")
            << QString(179, QChar('a')) + QString::fromUtf8("e\xCC\x81\xCC\x82") + QString(10, QChar('b'))
            << QString(179, QChar('a')) + QString::fromUtf8("e\xCC\x81\xCC\x82") + "..." << "b";
        QTest::newRow("181 characters in 182 units stay whole")
            << QString(180, QChar('a')) + face << QString(180, QChar('a')) + face << "...";
    }
    void theFirstParagraphAReaderSees() {
        QFETCH(QString, content);
        QFETCH(QString, plain);
        QFETCH(QString, hidden);
        NewestInformationDialog *dialog = open(content);
        NewsBodyBrowser *body = dialog->textBody();
        QTRY_VERIFY(!body->isLoading() && !body->accessibleName().isEmpty());
        const QString text = body->document()->toPlainText();
        QCOMPARE(text, plain);
        if (!hidden.isEmpty())
            QVERIFY2(!text.contains(hidden), qPrintable(text));
        for (qsizetype i = 0; i < text.size(); ++i)
            QVERIFY2(!text.at(i).isSurrogate() || (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                                                   text.at(++i).isLowSurrogate()),
                     "a character split");
    }

    // The card is first drawn at its final size: never blank while its text is made (a long notice's import takes a
    // while), never growing when the text arrives.
    void theCardHoldsStill() {
        NewestInformationDialog *dialog = open(QStringLiteral("<p>") + QStringLiteral("公告正文，").repeated(20000) +
                                               QStringLiteral("</p><p>第二段</p>"));
        auto *top = dialog->findChild<QWidget *>(QStringLiteral("noticeTop")); // the card's upper part
        QVERIFY(top && top->parentWidget() != dialog);
        QWidget *card = top->parentWidget();
        PaintedHeights painted;
        card->installEventFilter(&painted);
        NewsBodyBrowser *body = dialog->textBody();
        QTRY_VERIFY_WITH_TIMEOUT(!body->isLoading() && !body->accessibleName().isEmpty(), 30000);
        QTRY_VERIFY(!painted.heights.isEmpty());
        QTRY_COMPARE(painted.heights.last(), card->height());
        const int text = int(std::ceil(body->document()->size().height()));
        QVERIFY2(text > 2 * body->fontMetrics().lineSpacing(), "the text takes several lines");
        for (const int h : std::as_const(painted.heights))
            QCOMPARE(h, card->height());
    }

    // In a window too low for the card, its foot gives way first, and the text that still does not fit scrolls in a
    // view that ends where a line ends: no line is cut through.
    void aLowWindowKeepsWholeLines() {
        QString lines;
        for (int i = 1; i <= 24; ++i)
            lines += QStringLiteral("第%1行<br>").arg(i);
        NewestInformationDialog *dialog = open(QStringLiteral("<p>") + lines + QStringLiteral("</p>"));
        QVERIFY(laidOutAt(_window.get(), dialog, QSize(667, 375)));
        NewsBodyBrowser *body = dialog->textBody();
        QCOMPARE(dialog->foot()->height(), 0);
        QVERIFY(body->verticalScrollBar()->maximum() > 0);
        QVERIFY(dialog->contentRect().height() <= 375 - 24);
        QList<int> ends; // where the lines of the text end
        QTextDocument *doc = body->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                ends << int(std::ceil(doc->documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(i).rect().bottom()));
        QVERIFY2(ends.contains(body->viewport()->height()),
                 qPrintable(QStringLiteral("the view ends at %1 px").arg(body->viewport()->height())));
        QVERIFY(body->viewport()->height() >= 2 * body->fontMetrics().lineSpacing());
    }

    // A cut inside a table keeps the table's text before it, in its order, and nothing after it: not the rest of its
    // row, not the rows below, not what follows the table.
    void aCutInsideATableKeepsWhatCameBefore() {
        const QString content = QStringLiteral("<table><tr><td>") + QString(100, QChar('a')) +
                                QStringLiteral("<table><tr><td>") + QString(100, QChar('b')) +
                                QStringLiteral("</td><td>c</td></tr><tr><td>d</td></tr></table></td><td>e</td></tr>"
                                               "<tr><td>f</td></tr></table><div>g</div>");
        NewestInformationDialog *dialog = open(content);
        NewsBodyBrowser *body = dialog->textBody();
        QTRY_VERIFY(!body->isLoading() && !body->accessibleName().isEmpty());
        QString text = body->document()->toPlainText();
        text.remove(u'\n');
        QVERIFY2(QRegularExpression(QStringLiteral("^a{100}b{60,80}\\.\\.\\.$")).match(text).hasMatch(), qPrintable(text));
    }

    // A link opens in the system browser; a relative one leads to the platform's own site.
    void linksOpen_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("relative") << "详情" << QUrl(QStringLiteral("https://platform.example.cn/notice/9"));
        QTest::newRow("absolute") << "外链" << QUrl(QStringLiteral("https://example.cn/x"));
    }
    void linksOpen() {
        QFETCH(QString, word);
        QFETCH(QUrl, url);
        Opened opened;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
        NewestInformationDialog *dialog = open(QStringLiteral("<p>请看<a href=\"/notice/9\">详情</a>与"
                                                              "<a href=\"https://example.cn/x\">外链</a>。</p>"));
        NewsBodyBrowser *body = dialog->textBody();
        QVERIFY(laidOutAt(_window.get(), dialog, QSize(1400, 900)));
        QTextCursor at = body->document()->find(word);
        QVERIFY(!at.isNull());
        at.setPosition(at.selectionStart() + 1);
        const QPoint point = body->cursorRect(at).center() - QPoint(4, 0);
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, point);
        QTRY_COMPARE(opened.urls, QList<QUrl>{url});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
};

QTEST_MAIN(TestNewestInformationDialog)
#include "tst_newest_information_dialog.moc"
