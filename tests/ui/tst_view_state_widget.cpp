// The view-state panels and the page-model binding.
#include <QtTest>
#include <QLabel>

#include "support/test_env.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "res/image_names.h"

namespace {
// The smallest model the binding needs: a notification signal and dispose().
class CounterModel : public QObject {
    Q_OBJECT
public:
    // The count belongs to the test, which can then read it after the page and its model are gone;
    // it has to outlive the model.
    explicit CounterModel(int *disposed) : _disposed(disposed) {}
    void dispose() { ++*_disposed; }
    // The value goes up before the signal, so a builder run by the signal already reads the new
    // number.
    void bump() {
        ++value;
        emit changed();
    }
    int value = 0;
    // Raised by the load callback the test hands to the binding, never by the model itself.
    int loads = 0;

signals:
    void changed();

private:
    int *_disposed;
};
} // namespace

// Checks two things: what each empty or error panel shows and whether its button works, and how
// ProviderWidget loads, rebuilds and disposes a CounterModel. The model counts its loads and
// disposals and the builders show its value in a QLabel, so each step of the binding can be read
// back as a number or a text.
class TestViewStateWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void panelsShowTheirTexts_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("image"); // "" = the default icon
        QTest::addColumn<QString>("button"); // "" = no button
        QTest::newRow("empty") << "empty" << "暂无数据" << ImageNames::emptyData << "";
        QTest::newRow("empty with message") << "emptyMsg" << "暂无案件" << ImageNames::emptyData << "";
        QTest::newRow("no search result") << "noSearch" << "无查询结果" << ImageNames::noSearchResult << "";
        QTest::newRow("network time-out") << "timeout" << "网络异常" << ImageNames::networkError << "重试";
        QTest::newRow("default error") << "default" << "加载失败" << ImageNames::networkError << "重试";
        // Shares its title and picture with the plain empty panel; the retry button is what tells
        // the two apart.
        QTest::newRow("empty error") << "emptyError" << "暂无数据" << ImageNames::emptyData << "重试";
        // No branch below names "none", so this row reaches the final else, which builds the error
        // widget from std::nullopt. It expects the default error's title, but with no picture of
        // its own.
        QTest::newRow("no error") << "none" << "加载失败" << "" << "重试";
        QTest::newRow("unauthorised") << "unauth" << "未登录" << "" << "登录";
    }
    void panelsShowTheirTexts() {
        QFETCH(QString, which);
        QFETCH(QString, title);
        QFETCH(QString, image);
        QFETCH(QString, button);
        // Declared before the widget that holds the callback, so the counter is still there when
        // the widget is destroyed.
        int presses = 0;
        auto retry = [&] { ++presses; };
        std::unique_ptr<QWidget> w;
        ViewStateWidget *panel = nullptr;
        // An error widget wraps its panel, while the empty and no-search widgets are the panel
        // themselves. This returns the outer widget for ownership and leaves the inner one in
        // `panel` for the checks. The message text is a marker that is searched for later.
        auto error = [&](ViewStateErrorType t) {
            auto *e = new ViewStateErrorWidget(ViewStateError{t, QStringLiteral("不显示的消息"), QStringLiteral("tech")}, retry);
            panel = e->panel();
            return e;
        };
        if (which == "empty")
            w.reset(panel = new ViewStateEmptyWidget());
        else if (which == "emptyMsg")
            w.reset(panel = new ViewStateEmptyWidget(QStringLiteral("暂无案件")));
        else if (which == "noSearch")
            w.reset(panel = new ViewStateNoSearchWidget());
        else if (which == "timeout")
            w.reset(error(ViewStateErrorType::networkTimeOutError));
        else if (which == "default")
            w.reset(error(ViewStateErrorType::defaultError));
        else if (which == "emptyError")
            w.reset(error(ViewStateErrorType::emptyError));
        else if (which == "unauth")
            w.reset(error(ViewStateErrorType::unauthorizedError));
        else {
            auto *e = new ViewStateErrorWidget(std::nullopt, retry);
            panel = e->panel();
            w.reset(e);
        }
        w->resize(400, 500);
        w->show();
        QCOMPARE(panel->title(), title);
        QCOMPARE(panel->image(), image);
        // The error's message never shows.
        for (auto *l : w->findChildren<QLabel *>())
            QVERIFY(!l->text().contains(QStringLiteral("不显示的消息")));
        // Checks both ways: a row with an empty button text must have no button at all, and the
        // others must have one.
        QCOMPARE(panel->button() != nullptr, !button.isEmpty());
        if (panel->button()) {
            QCOMPARE(panel->button()->accessibleName(), button);
            // The mouse click and the Return key must each run the callback once. A button that
            // ignored the keyboard would leave the count at 1, and one that fired twice for a
            // press would go past 2.
            QTest::mouseClick(panel->button(), Qt::LeftButton);
            panel->button()->setFocus();
            QTest::keyClick(panel->button(), Qt::Key_Return);
            QTRY_COMPARE(presses, 2);
        }
    }

    void bindingKeepsItsModelAndDisposesIt() {
        int disposed = 0;
        auto *model = new CounterModel(&disposed);
        int builds = 0;
        auto *page = new ProviderWidget<CounterModel>(
            model,
            [&](auto *, CounterModel *m, QWidget *current) -> QWidget * {
                ++builds;
                // `current` is the content of the previous build. On the first build there is no
                // label to reuse, so one is made; later builds only change its text and hand the
                // same widget back.
                auto *label = qobject_cast<QLabel *>(current);
                if (!label)
                    label = new QLabel;
                label->setText(QString::number(m->value));
                return label;
            },
            [](CounterModel *m) { ++m->loads; });
        // Both have already happened when the constructor returns: one load and one first build.
        QCOMPARE(model->loads, 1);
        QCOMPARE(builds, 1);
        auto *first = page->content();
        model->bump();
        model->bump();
        // One build at the start plus one for each bump. No event loop runs in between, so the
        // rebuild has to happen within the signal itself.
        QCOMPARE(builds, 3);
        QCOMPARE(page->content(), first); // the builder kept its content
        QCOMPARE(qobject_cast<QLabel *>(first)->text(), QStringLiteral("2"));
        // This builder ignores the current content and returns a new label, so the text checked
        // below shows that setBuilder() rebuilds at once, without a notification from the model.
        page->setBuilder([](auto *, CounterModel *, QWidget *) -> QWidget * { return new QLabel(QStringLiteral("新")); });
        QCOMPARE(page->model(), model); // a later build keeps the first model
        QCOMPARE(qobject_cast<QLabel *>(page->content())->text(), QStringLiteral("新"));
        // Neither the notifications nor the new builder may load the model again.
        QCOMPARE(model->loads, 1);
        // Deleting the page must dispose the model exactly once; the count is readable afterwards
        // because it is a local of the test.
        delete page;
        QCOMPARE(disposed, 1);
    }

    // Content that a rebuild replaced leaves the screen at once, though its deletion comes later: also when
    // its own show was still queued (two notifications in one turn) or the page resizes before it is gone.
    // Once the posted events are through, only the content in place is on show, at the page's size.
    void replacedContentLeavesTheScreen_data() {
        // How many times the content is replaced before events run again.
        QTest::addColumn<int>("bumps");
        // True lets the replacement be laid out first and then resizes the page, so a replaced
        // label still waiting for deletion meets the resize.
        QTest::addColumn<bool>("settleBetween");
        QTest::newRow("two in one turn") << 2 << false;
        QTest::newRow("three in one turn") << 3 << false;
        QTest::newRow("laid out, then replaced and resized") << 1 << true;
    }
    void replacedContentLeavesTheScreen() {
        QFETCH(int, bumps);
        QFETCH(bool, settleBetween);
        int disposed = 0;
        auto *model = new CounterModel(&disposed);
        // Returns a new label on every build, unlike the reusing builder in the test above, so
        // each bump leaves one replaced widget behind.
        ProviderWidget<CounterModel> page(model, [](auto *, CounterModel *m, QWidget *) -> QWidget * {
            return new QLabel(QString::number(m->value));
        });
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first content must fill the page before the bumps start, so that what is replaced is
        // really on screen.
        QTRY_COMPARE(page.content()->geometry(), page.rect());
        // No events are handled between the bumps. With three of them, the labels "1" and "2" are
        // replaced in the same turn they were made, and only "3" may be seen.
        for (int i = 0; i < bumps; ++i)
            model->bump();
        if (settleBetween) {
            QCoreApplication::sendPostedEvents();
            page.resize(200, 150);
        }
        // The events through, the replaced contents' deletion not yet.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(page.content()->isVisible());
        QCOMPARE(page.content()->geometry(), page.rect());
        // Replaced labels may still be children of the page here, so the check is that they are
        // hidden, not that they are gone.
        for (const QWidget *w : page.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w == page.content() || !w->isVisible(),
                     qPrintable(QStringLiteral("content \"%1\" on show at %2,%3 %4x%5 beside \"%6\"")
                                    .arg(qobject_cast<const QLabel *>(w)->text())
                                    .arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(qobject_cast<const QLabel *>(page.content())->text())));
    }
};

QTEST_MAIN(TestViewStateWidget)
#include "tst_view_state_widget.moc"
