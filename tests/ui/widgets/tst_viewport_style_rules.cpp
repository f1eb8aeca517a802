// A scroll area whose style sheet gives it a background keeps its viewport out of the sheet's rules: the viewport
// has no styled background after the area is shown, after its sheet changes and after the window's style sheets
// are polished again, so Qt keeps nothing for a viewport that it would never drop; and the window looks the same.
#include <QtTest>

#include <QApplication>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

#include "support/test_env.h"
#include "ui/app/app_setup.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/viewport_style_rules.h"

namespace {
enum class Area { refreshList, chipBar, scrollArea };
enum class When { beforeShow, afterShow, repolished };

QAbstractScrollArea *make(Area kind, QWidget *parent) {
    switch (kind) {
    case Area::refreshList: {
        auto *list = new RefreshListView(parent);
        list->setModel(new QStringListModel({QStringLiteral("案件 1"), QStringLiteral("案件 2")}, list));
        return list;
    }
    case Area::chipBar: {
        auto *bar = new StatusChipBar({}, parent);
        bar->setChips({QStringLiteral("待接单"), QStringLiteral("处置中")});
        return bar;
    }
    case Area::scrollArea: {
        auto *area = new QScrollArea(parent);
        area->setWidget(new QWidget);
        keepViewportOutOfStyleRules(area);
        return area;
    }
    }
    return nullptr;
}
} // namespace

Q_DECLARE_METATYPE(Area)
Q_DECLARE_METATYPE(When)

class TestViewportStyleRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testenv::isolateSettings();
        appsetup::applyTheme(*qApp); // the client's style, under which the sheets are painted
    }

    void viewportHasNoStyledBackground_data() {
        QTest::addColumn<Area>("kind");
        QTest::addColumn<When>("when");
        QTest::addColumn<QString>("sheet");
        const QString list = QStringLiteral("QListView{background:#EDEDED;border:none;}");
        const QString area = QStringLiteral("QScrollArea{background:transparent;}");
        QTest::newRow("list, sheet before show") << Area::refreshList << When::beforeShow << list;
        QTest::newRow("list, sheet after show") << Area::refreshList << When::afterShow << list;
        QTest::newRow("list, repolished") << Area::refreshList << When::repolished << list;
        QTest::newRow("chip bar, its own sheet") << Area::chipBar << When::beforeShow << QString();
        QTest::newRow("chip bar, repolished") << Area::chipBar << When::repolished << QString();
        QTest::newRow("scroll area, sheet after show") << Area::scrollArea << When::afterShow << area;
    }
    void viewportHasNoStyledBackground() {
        QFETCH(Area, kind);
        QFETCH(When, when);
        QFETCH(QString, sheet);
        QWidget window;
        window.setObjectName(QStringLiteral("page"));
        window.setStyleSheet(QStringLiteral("#page{background:white;}"));
        auto *layout = new QVBoxLayout(&window);
        QAbstractScrollArea *area = make(kind, &window);
        layout->addWidget(area);
        if (when == When::beforeShow && !sheet.isEmpty())
            area->setStyleSheet(sheet);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (when != When::beforeShow && !sheet.isEmpty())
            area->setStyleSheet(sheet);
        if (when == When::repolished) // a sheet of an ancestor changes: everything below it is polished anew
            window.setStyleSheet(QStringLiteral("#page{background:#F5F6F8;}"));
        const QImage painted = window.grab().toImage();
        QVERIFY(!area->viewport()->testAttribute(Qt::WA_StyledBackground));
        // The viewport looks as it did with its styled background: under such a sheet that share drew nothing.
        area->viewport()->setAttribute(Qt::WA_StyledBackground, true);
        QCOMPARE(window.grab().toImage(), painted);
        area->viewport()->setAttribute(Qt::WA_StyledBackground, false);
        // A viewport with a sheet of its own is styled by Qt itself and left as it is.
        area->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
        area->viewport()->setAttribute(Qt::WA_StyledBackground, true);
        area->setStyleSheet(sheet + QLatin1Char(' '));
        QVERIFY(area->viewport()->testAttribute(Qt::WA_StyledBackground));
    }
};

QTEST_MAIN(TestViewportStyleRules)
#include "tst_viewport_style_rules.moc"
