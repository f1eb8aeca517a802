#include <QtTest>

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "../model_test_support.h"
#include "view_model/base/base_list_model.h"
#include "view_model/base/base_refresh_list_model.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <QHash>

using namespace modeltest;

// One row of the test list, as the platform sends it.
struct Row {
    QString id;
    static Row fromJson(const json::object &o) { return {jsonutil::optString(jsonutil::member(o, "id")).value_or("")}; }
};

namespace {
const QString kListPath = QStringLiteral("/test-service/row/list");

// A real request to the loopback platform: the paged body, the rows under "content".
QCoro::Task<QList<Row>> fetchRows(int pageNum, QString keyword) {
    json::object search;
    search["keyword"] = jsonutil::fromQString(keyword);
    HttpResponse reply =
        co_await apiClient().post(kListPath, json::value(serviceframe::pagedBody(pageNum, std::move(search))));
    co_return serviceframe::lenientListFromContent<Row>(std::move(reply));
}

QStringList ids(const QList<Row> &rows) {
    QStringList out;
    for (const Row &r : rows)
        out.append(r.id);
    return out;
}

// Runs a task whose value is optional, telling "null" from a count of items.
QString shown(const std::optional<QList<Row>> &rows) { return rows ? QString::number(rows->size()) : QStringLiteral("null"); }
} // namespace

class RowsModel : public BaseRefreshListModel<Row> {
    Q_OBJECT
public:
    using BaseRefreshListModel<Row>::BaseRefreshListModel;

protected:
    QCoro::Task<QList<Row>> loadData(int pageNum) override { return fetchRows(pageNum, QString()); }
};

class SearchRowsModel : public BaseRefreshListSearchModel<Row> {
    Q_OBJECT
public:
    using BaseRefreshListSearchModel<Row>::BaseRefreshListSearchModel;

protected:
    QCoro::Task<QList<Row>> loadData(int pageNum, QString keyword) override { return fetchRows(pageNum, keyword); }
};

class WholeRowsModel : public BaseListModel<Row> {
    Q_OBJECT
public:
    using BaseListModel<Row>::BaseListModel;

protected:
    QCoro::Task<QList<Row>> loadData() override { return fetchRows(1, QStringLiteral("all")); }
};

class TestListModels : public QObject {
    Q_OBJECT
    PlatformServer _server;

    // What the server answers for a page: a number of rows (-1: an envelope error), after a delay.
    struct Page {
        int count = 0;
        int delayMs = 0;
        QString tag = QStringLiteral("a"); // tells the rows of different rounds apart
    };
    QHash<int, Page> _pages;

    void plan(int page, int count, int delayMs = 0, const QString &tag = QStringLiteral("a")) {
        _pages[page] = Page{count, delayMs, tag};
    }
    QList<qint64> pagesAsked() const {
        QList<qint64> out;
        for (const auto &r : _server.requestsTo(kListPath))
            out.append(r.json().as_object().at("pageNumber").as_int64());
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _server.setHandler("POST", kListPath, [this](const RecordedRequest &r) {
            const json::object body = r.json().as_object();
            const int pageNum = int(body.at("pageNumber").as_int64());
            const QString keyword = jsonutil::toQString(body.at("searchExample").as_object().at("keyword").as_string());
            const Page page = _pages.value(pageNum);
            if (page.count < 0)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙")).delayed(page.delayMs);
            json::array content;
            for (int i = 0; i < page.count; ++i)
                content.push_back(json::object{
                    {"id", jsonutil::fromQString(QStringLiteral("%1%2-p%3-%4").arg(keyword, page.tag).arg(pageNum).arg(i))}});
            return PlatformReply::envelope(json::object{{"content", content}}).delayed(page.delayMs);
        });
    }

    void init() {
        _pages.clear();
        _server.clearRequests();
    }

    // A page makes its list once the first page is there, after the model reported the footer: the
    // list attached then is told at once whether loading more is still open, so that scrolling to
    // its end never asks for a page after the last one.
    void listAttachedAfterTheFirstPage_data() {
        QTest::addColumn<int>("page1");
        QTest::addColumn<int>("page2"); // -2: no load-more before the list is attached
        QTest::addColumn<QString>("told");
        QTest::newRow("16 items: no more") << 16 << -2 << "noMoreData";
        QTest::newRow("20 items: more may follow") << 20 << -2 << "";
        QTest::newRow("a second page of 3: no more") << 20 << 3 << "noMoreData";
        QTest::newRow("a failed second page: failed") << 20 << -1 << "loadFailed";
        QTest::newRow("no items: the footer reset") << 0 << -2 << "";
    }
    void listAttachedAfterTheFirstPage() {
        QFETCH(int, page1);
        QFETCH(int, page2);
        QFETCH(QString, told);
        RowsModel model;
        plan(1, page1);
        QVERIFY(testsupport::runTask(model.initData()).finished);
        if (page2 != -2) {
            plan(2, page2);
            QVERIFY(testsupport::runTask(model.loadMore()).finished);
        }
        RecordingController list;
        model.refreshController().attachUnguarded(&list);
        QCOMPARE(list.joined(), told);
        model.refreshController().detach();
    }

    // The first page: how many items came decides the state, the footer and what the list holds.
    void refreshRules_data() {
        QTest::addColumn<bool>("init");
        QTest::addColumn<int>("before");  // items already shown (0: none)
        QTest::addColumn<int>("page1");   // items of page 1; -1 the load fails
        QTest::addColumn<QString>("notified");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<int>("result");
        QTest::newRow("20 items leave loading more open")
            << true << 0 << 20 << "busy idle" << 20 << "refreshCompleted loadComplete" << 20;
        QTest::newRow("19 items close it") << true << 0 << 19 << "busy idle" << 19 << "refreshCompleted noMoreData" << 19;
        QTest::newRow("no items: empty, footer reset") << true << 0 << 0 << "busy empty" << 0 << "refreshCompleted+reset" << 0;
        QTest::newRow("pull-down with no items clears the list")
            << false << 5 << 0 << "empty" << 0 << "refreshCompleted+reset" << 0;
        QTest::newRow("pull-down replaces the items") << false << 5 << 7 << "idle" << 7 << "refreshCompleted noMoreData" << 7;
        QTest::newRow("failed first load") << true << 0 << -1 << "busy error" << 0 << "refreshFailed" << 0;
        QTest::newRow("failed first load empties the list") << true << 5 << -1 << "busy error" << 0 << "refreshFailed" << 0;
        QTest::newRow("failed pull-down keeps the items") << false << 5 << -1 << "error" << 5 << "refreshFailed" << 0;
    }
    void refreshRules() {
        QFETCH(bool, init);
        QFETCH(int, before);
        QFETCH(int, page1);
        QFETCH(QString, notified);
        QFETCH(int, listSize);
        QFETCH(QString, outcomes);
        QFETCH(int, result);

        RecordingToastSink sink;
        RowsModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        if (before > 0) {
            plan(1, before);
            QVERIFY(testsupport::runTask(model.refresh()).finished);
            QCOMPARE(model.list().size(), before);
            controller.outcomes.clear();
        }
        plan(1, page1, 0, QStringLiteral("b"));
        Listener listener(&model);
        std::optional<QList<Row>> returned;
        if (init) {
            auto run = [&]() -> QCoro::Task<int> {
                co_await model.initData();
                co_return 0;
            };
            QVERIFY(testsupport::runTask(run()).finished);
            returned = model.list();
        } else {
            returned = testsupport::runTask(model.refresh(init)).value;
        }
        QVERIFY(returned);
        QCOMPARE(listener.joined(), notified);
        QCOMPARE(model.list().size(), listSize);
        QCOMPARE(controller.joined(), outcomes);
        QCOMPARE(model.currentPage(), 1);
        if (!init)
            QCOMPARE(returned->size(), result);
        if (page1 > 0)
            QCOMPARE(model.list().first().id, QStringLiteral("b-p1-0"));
        if (page1 < 0 && before > 0 && !init)
            QCOMPARE(model.list().first().id, QStringLiteral("a-p1-0"));
        if (page1 < 0) {
            QCOMPARE(model.viewStateError()->message, QStringLiteral("服务繁忙"));
            model.showErrorMessage();
            settle();
            QCOMPARE(sink.toasts, QStringList{QStringLiteral("服务繁忙")});
        }
    }

    // The next page after a full first page.
    void loadMoreRules_data() {
        QTest::addColumn<int>("page2"); // -1: the load fails
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("notified");
        QTest::newRow("a full page") << 20 << 2 << 40 << "loadComplete" << "20" << 1;
        QTest::newRow("a short page") << 5 << 2 << 25 << "noMoreData" << "5" << 1;
        QTest::newRow("no items: the page counter steps back") << 0 << 1 << 20 << "noMoreData" << "0" << 0;
        QTest::newRow("failure: the page counter steps back") << -1 << 1 << 20 << "loadFailed" << "null" << 0;
    }
    void loadMoreRules() {
        QFETCH(int, page2);
        QFETCH(int, currentPage);
        QFETCH(int, listSize);
        QFETCH(QString, outcome);
        QFETCH(QString, result);
        QFETCH(int, notified);

        RecordingToastSink sink;
        RowsModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        plan(1, 20);
        plan(2, page2);
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        controller.outcomes.clear();
        Listener listener(&model);
        ConsoleRecorder console;
        const auto outcomeOfLoad = testsupport::runTask(model.loadMore());
        QVERIFY(outcomeOfLoad.finished);
        QCOMPARE(shown(*outcomeOfLoad.value), result);
        QCOMPARE(model.currentPage(), currentPage);
        QCOMPARE(model.list().size(), listSize);
        QCOMPARE(controller.joined(), outcome);
        QCOMPARE(listener.count(), notified);
        QCOMPARE(toString(model.viewState()), toString(ViewState::idle)); // load-more never changes the state
        QCOMPARE(console.contains(QStringLiteral("error--->\n")), page2 < 0);
        QCOMPARE(console.contains(QStringLiteral("statck--->\n")), page2 < 0);
        settle();
        QVERIFY(sink.toasts.isEmpty());
        QVERIFY(sink.errorToasts.isEmpty());

        // Scrolling again asks for the page after the last one loaded.
        plan(currentPage + 1, 3);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(pagesAsked(), (QList<qint64>{1, 2, currentPage + 1}));
        QCOMPARE(model.currentPage(), currentPage + 1);
    }

    // A pull-down after three pages starts again from page 1 and holds only the new first page.
    void refreshAfterThreePages() {
        RowsModel model;
        plan(1, 20);
        plan(2, 20);
        plan(3, 20);
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QVERIFY(testsupport::runTask(model.loadMore()).finished);
        QCOMPARE(model.currentPage(), 3);
        QCOMPARE(model.list().size(), 60);
        plan(1, 20, 0, QStringLiteral("new"));
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QCOMPARE(model.currentPage(), 1);
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(model.list().first().id, QStringLiteral("new-p1-0"));
    }

    // The searched list sends its keyword, sets busy itself on a first refresh and completes a
    // failed load with an empty list.
    void searchModel() {
        SearchRowsModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        plan(1, 20);
        plan(2, -1);
        Listener listener(&model);
        auto first = [&]() -> QCoro::Task<int> {
            co_await model.initData();
            co_return 0;
        };
        QVERIFY(testsupport::runTask(first()).finished);
        QCOMPARE(listener.joined(), QStringLiteral("busy busy idle"));
        QCOMPARE(model.list().first().id, QStringLiteral("a-p1-0"));

        const auto failed = testsupport::runTask(model.loadMore(QStringLiteral("张")));
        QVERIFY(failed.value && failed.value->isEmpty());
        QCOMPARE(model.currentPage(), 1);

        plan(2, 4);
        const auto more = testsupport::runTask(model.loadMore(QStringLiteral("张")));
        QCOMPARE(ids(*more.value).first(), QStringLiteral("张a-p2-0"));
        QCOMPARE(model.list().size(), 24);

        plan(1, -1);
        const auto refreshed = testsupport::runTask(model.refresh(false, QStringLiteral("李")));
        QVERIFY(refreshed.value && refreshed.value->isEmpty());
        QCOMPARE(model.list().size(), 24);
        QVERIFY(model.isError());
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete loadFailed noMoreData refreshFailed"));

        QStringList keywords;
        for (const auto &r : _server.requestsTo(kListPath))
            keywords.append(jsonutil::toQString(r.json().as_object().at("searchExample").as_object().at("keyword").as_string()));
        QCOMPARE(keywords, (QStringList{"", "张", "张", "李"}));
    }

    // The model that loads a whole list at once.
    void wholeList_data() {
        QTest::addColumn<bool>("init");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("count"); // -1: the load fails
        QTest::addColumn<QString>("notified");
        QTest::addColumn<int>("listSize");
        QTest::newRow("items") << true << 0 << 3 << "busy idle" << 3;
        QTest::newRow("no items") << true << 0 << 0 << "busy empty" << 0;
        QTest::newRow("pull-down with no items") << false << 2 << 0 << "empty" << 0;
        QTest::newRow("failed first load") << true << 2 << -1 << "busy error" << 0;
        QTest::newRow("failed refresh keeps the items") << false << 2 << -1 << "error" << 2;
    }
    void wholeList() {
        QFETCH(bool, init);
        QFETCH(int, before);
        QFETCH(int, count);
        QFETCH(QString, notified);
        QFETCH(int, listSize);
        WholeRowsModel model;
        if (before > 0) {
            plan(1, before);
            auto run = [&]() -> QCoro::Task<int> {
                co_await model.refresh();
                co_return 0;
            };
            QVERIFY(testsupport::runTask(run()).finished);
        }
        plan(1, count);
        Listener listener(&model);
        auto run = [&]() -> QCoro::Task<int> {
            if (init)
                co_await model.initData();
            else
                co_await model.refresh();
            co_return 0;
        };
        QVERIFY(testsupport::runTask(run()).finished);
        QCOMPARE(listener.joined(), notified);
        QCOMPARE(model.list().size(), listSize);
    }

    // A reply that arrives after a newer load of the same model started is dropped.
    void staleRepliesDropped() {
        RowsModel model;
        RecordingController controller;
        model.refreshController().attachUnguarded(&controller);
        plan(1, 20);
        QVERIFY(testsupport::runTask(model.refresh(true)).finished);
        controller.outcomes.clear();

        // A load-more overtaken by a pull-down: its old page 2 never joins the new page 1.
        plan(2, 20, 300, QStringLiteral("old"));
        auto slowMore = model.loadMore();
        QVERIFY(_server.waitForRequests(2));
        plan(1, 20, 0, QStringLiteral("new"));
        QCOMPARE(testsupport::runTask(model.refresh()).value->size(), 20);
        QCOMPARE(shown(*testsupport::runTask(std::move(slowMore)).value), QStringLiteral("null"));
        QCOMPARE(model.list().size(), 20);
        QCOMPARE(model.list().last().id, QStringLiteral("new-p1-19"));
        QCOMPARE(model.currentPage(), 1);
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));

        // Two pull-downs: the slower, older one does not overwrite the newer list.
        controller.outcomes.clear();
        plan(1, 20, 300, QStringLiteral("older"));
        auto slowRefresh = model.refresh();
        QVERIFY(_server.waitForRequests(4));
        plan(1, 5, 0, QStringLiteral("newer"));
        QVERIFY(testsupport::runTask(model.refresh()).finished);
        QVERIFY(testsupport::runTask(std::move(slowRefresh)).value->isEmpty());
        QCOMPARE(model.list().size(), 5);
        QCOMPARE(model.list().first().id, QStringLiteral("newer-p1-0"));
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted noMoreData"));

        // A load-more while a pull-down runs is not sent: the page it would need is not known yet.
        plan(1, 20, 200, QStringLiteral("third"));
        auto pending = model.refresh();
        QVERIFY(model.isLoading());
        QCOMPARE(shown(*testsupport::runTask(model.loadMore()).value), QStringLiteral("null"));
        QVERIFY(testsupport::runTask(std::move(pending)).finished);
        QCOMPARE(pagesAsked(), (QList<qint64>{1, 2, 1, 1, 1, 1}));
        QCOMPARE(model.currentPage(), 1);
        QCOMPARE(model.list().size(), 20);

        // The whole-list model: the newer refresh wins as well.
        WholeRowsModel whole;
        plan(1, 9, 300, QStringLiteral("older"));
        auto older = whole.refresh();
        QVERIFY(_server.waitForRequests(7));
        plan(1, 2, 0, QStringLiteral("newer"));
        auto newer = [&]() -> QCoro::Task<int> {
            co_await whole.refresh();
            co_await std::move(older);
            co_return 0;
        };
        QVERIFY(testsupport::runTask(newer()).finished);
        QCOMPARE(whole.list().size(), 2);
        QCOMPARE(whole.list().first().id, QStringLiteral("allnewer-p1-0"));
    }

    // A model destroyed (or only disposed) while its load is in flight is left alone when the reply
    // comes: nothing is touched, notified or reported.
    void endedWhileLoading_data() {
        QTest::addColumn<QString>("load");
        QTest::addColumn<bool>("destroy");
        for (const char *load : {"refresh", "load more", "search refresh", "search load more", "whole list"}) {
            QTest::addRow("%s, destroyed", load) << QString::fromLatin1(load) << true;
            QTest::addRow("%s, disposed", load) << QString::fromLatin1(load) << false;
        }
    }
    void endedWhileLoading() {
        QFETCH(QString, load);
        QFETCH(bool, destroy);
        plan(1, 20);
        plan(2, 20);
        RecordingController controller;
        BaseModel *model = nullptr;
        std::optional<QCoro::Task<QList<Row>>> listTask;
        std::optional<QCoro::Task<std::optional<QList<Row>>>> moreTask;
        std::optional<QCoro::Task<void>> wholeTask;
        if (load.startsWith(QLatin1String("search"))) {
            auto *m = new SearchRowsModel;
            m->refreshController().attachUnguarded(&controller);
            QVERIFY(testsupport::runTask(m->refresh(true)).finished);
            plan(1, 20, 200);
            plan(2, 20, 200);
            listTask.emplace(load.endsWith(QLatin1String("more")) ? m->loadMore() : m->refresh());
            model = m;
        } else if (load == "whole list") {
            auto *m = new WholeRowsModel;
            plan(1, 20, 200);
            wholeTask.emplace(m->initData());
            model = m;
        } else {
            auto *m = new RowsModel;
            m->refreshController().attachUnguarded(&controller);
            QVERIFY(testsupport::runTask(m->refresh(true)).finished);
            plan(1, 20, 200);
            plan(2, 20, 200);
            if (load == "refresh")
                listTask.emplace(m->refresh());
            else
                moreTask.emplace(m->loadMore());
            model = m;
        }
        controller.outcomes.clear();
        Listener listener(model);
        const ViewState stateBefore = model->viewState();
        if (destroy) {
            delete model;
            model = nullptr;
        } else {
            model->dispose();
        }
        // The reply has landed.
        if (listTask)
            QTRY_VERIFY(listTask->isReady());
        if (moreTask)
            QTRY_VERIFY(moreTask->isReady());
        QCOMPARE(listener.count(), 0);
        QCOMPARE(controller.joined(), QString());
        if (model) {
            // Disposed only: the reply still lands, silently.
            QVERIFY(model->viewState() == ViewState::idle || model->viewState() == stateBefore);
            delete model;
        }
        if (listTask)
            QVERIFY(testsupport::runTask(std::move(*listTask)).finished);
        if (moreTask)
            QVERIFY(testsupport::runTask(std::move(*moreTask)).finished);
    }
};

QTEST_GUILESS_MAIN(TestListModels)
#include "tst_list_models.moc"
