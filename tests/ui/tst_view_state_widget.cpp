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
    explicit CounterModel(int *disposed) : _disposed(disposed) {}
    void dispose() { ++*_disposed; }
    void bump() {
        ++value;
        emit changed();
    }
    int value = 0;
    int loads = 0;

signals:
    void changed();

private:
    int *_disposed;
};
} // namespace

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
        QTest::newRow("empty error") << "emptyError" << "暂无数据" << ImageNames::emptyData << "重试";
        QTest::newRow("no error") << "none" << "加载失败" << "" << "重试";
        QTest::newRow("unauthorised") << "unauth" << "未登录" << "" << "登录";
    }
    void panelsShowTheirTexts() {
        QFETCH(QString, which);
        QFETCH(QString, title);
        QFETCH(QString, image);
        QFETCH(QString, button);
        int presses = 0;
        auto retry = [&] { ++presses; };
        std::unique_ptr<QWidget> w;
        ViewStateWidget *panel = nullptr;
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
        QCOMPARE(panel->button() != nullptr, !button.isEmpty());
        if (panel->button()) {
            QCOMPARE(panel->button()->accessibleName(), button);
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
                auto *label = qobject_cast<QLabel *>(current);
                if (!label)
                    label = new QLabel;
                label->setText(QString::number(m->value));
                return label;
            },
            [](CounterModel *m) { ++m->loads; });
        QCOMPARE(model->loads, 1);
        QCOMPARE(builds, 1);
        auto *first = page->content();
        model->bump();
        model->bump();
        QCOMPARE(builds, 3);
        QCOMPARE(page->content(), first); // the builder kept its content
        QCOMPARE(qobject_cast<QLabel *>(first)->text(), QStringLiteral("2"));
        page->setBuilder([](auto *, CounterModel *, QWidget *) -> QWidget * { return new QLabel(QStringLiteral("新")); });
        QCOMPARE(page->model(), model); // a later build keeps the first model
        QCOMPARE(qobject_cast<QLabel *>(page->content())->text(), QStringLiteral("新"));
        QCOMPARE(model->loads, 1);
        delete page;
        QCOMPARE(disposed, 1);
    }
};

QTEST_MAIN(TestViewStateWidget)
#include "tst_view_state_widget.moc"
