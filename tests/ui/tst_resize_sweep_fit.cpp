// What a page shows after the window changes size, in the signed-in window over the demo's data
// (tests/support/resize_sweep.h): a list shrunk with the window lays its rows out as a page opened at the new
// size does, and 我的 stays inside its window whatever its panel shows.
#include <QtTest>

#include "support/resize_sweep.h"
#include "support/window_sizes.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/pages/message/message_routes.h"
#include "ui/pages/message/news_list_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/route_registry.h"
#include "view_model/base/company_select_model.h"

namespace {
constexpr QSize kShrunk{900, 650};

// Each row's place in its list, as the list draws it, and the width the list gives its rows.
struct RowGeometry {
    int viewportWidth = 0;
    QList<QRect> rows;
    QList<QRect> parts; // the "组卷" of each package row
};

RowGeometry rowGeometry(const QListView *list) {
    RowGeometry g;
    g.viewportWidth = list->viewport()->width();
    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
        const QModelIndex index = list->model()->index(r, 0, list->rootIndex());
        g.rows << list->visualRect(index);
        if (auto *packages = qobject_cast<const PackageColumn *>(list))
            g.parts << packages->groupVolumeRect(r);
    }
    return g;
}

// What the window shows of a list's rows now: its painted pixels, not a fresh rendering of the list.
QImage shownPixels(QListView *list) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QWidget *viewport = list->viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
        .toImage();
}

QString describe(const RowGeometry &g) {
    QStringList rows;
    for (const QRect &r : g.rows)
        rows << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return QStringLiteral("viewport %1: ").arg(g.viewportWidth) + rows.join(QStringLiteral("; "));
}
} // namespace

class TestResizeSweepFit : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;
    int _depth = 1;

    bool resizeTo(QSize size) {
        _sweep.app->resize(size);
        return testsupport::settleLayouts() && _sweep.waitLoaded();
    }

    // The case tab's 诉讼 section on its 处置中 tab, its cases loaded; a change of section builds the lists
    // afresh, so with `fresh` the section is left and entered again first.
    LitigationListPage *openDoing(bool fresh) {
        if (!_sweep.selectTab(1))
            return nullptr;
        auto *page = _sweep.shown<CasePage>();
        if (!page)
            return nullptr;
        const auto section = [page](const QString &text) -> CaseSectionTab * {
            for (CaseSectionTab *t : page->sectionTabs())
                if (t->text() == text)
                    return t;
            return nullptr;
        };
        if (fresh) {
            if (CaseSectionTab *other = section(QStringLiteral("执行"))) {
                QTest::mouseClick(other, Qt::LeftButton);
                if (!QTest::qWaitFor([other] { return other->isCurrent(); }) || !_sweep.waitLoaded())
                    return nullptr;
            }
        }
        CaseSectionTab *litigation = section(QStringLiteral("诉讼"));
        if (!litigation)
            return nullptr;
        QTest::mouseClick(litigation, Qt::LeftButton);
        if (!QTest::qWaitFor([litigation] { return litigation->isCurrent(); }))
            return nullptr;
        for (StatusChip *chip : page->statusTabs()->chips())
            if (chip->text().startsWith(QStringLiteral("处置中")))
                chip->click();
        LitigationListPage *list = nullptr;
        const auto shownWithRows = [&] {
            list = _sweep.shown<LitigationListPage>();
            return list && list->caseTable() && list->caseTable()->isVisible() &&
                   list->caseTable()->tableModel()->rowCount() > 0;
        };
        // What loads meanwhile may build the tab's content anew: the list is the one shown once all has loaded.
        if (!QTest::qWaitFor(shownWithRows, 15000) || !_sweep.waitLoaded() || !QTest::qWaitFor(shownWithRows, 15000))
            return nullptr;
        return list;
    }
    PackageColumn *openPackages(bool fresh) {
        LitigationListPage *list = openDoing(fresh);
        return list && list->packageColumn() && list->packageColumn()->isVisible() ? list->packageColumn() : nullptr;
    }

    // 热门资讯 pushed on the window, its 推荐 list loaded.
    RefreshListView *openNews() {
        Route *pushed = routes::push(_sweep.app->rootStack(), messageroutes::newsList, {});
        if (!pushed || !QTest::qWaitFor([pushed] { return pushed->widget() && pushed->widget()->isVisible(); }))
            return nullptr;
        auto *page = qobject_cast<NewsListPage *>(pushed->widget());
        QPointer<RefreshListView> list;
        if (!page ||
            !QTest::qWaitFor(
                [&] {
                    list = page->list(0) ? page->list(0)->listView() : nullptr;
                    return list && list->isVisible() && list->model()->rowCount() > 0;
                },
                15000) ||
            !_sweep.waitLoaded())
            return nullptr;
        return list.data();
    }

private slots:
    void initTestCase() {
        // The newest notice would lie over every page: it waits past the test.
        setNewestNoticeDelayForTesting(3600 * 1000);
        _sweep.start(QStringLiteral(DEMO_DATA_DIR));
        QVERIFY(_sweep.closeOverlays());
    }
    void cleanupTestCase() { _sweep.stop(); }
    // Back to the window alone, whatever a failed test left on top of it.
    void init() { _depth = _sweep.app->rootStack()->depth(); }
    void cleanup() {
        while (_sweep.app->rootStack()->depth() > _depth)
            _sweep.app->rootStack()->pop();
        QVERIFY(testsupport::settleLayouts());
    }

    // Shrunk from the largest window, a list's rows stand where a list opened at the smaller size puts them,
    // as wide as its viewport, without the pointer passing over them first.
    void rowsFollowShrink_data() {
        QTest::addColumn<bool>("news");
        QTest::addColumn<QSize>("size");
        // (At 900x650 the case table beside the package column would be too narrow: the page shows its
        // narrow form without the column, see tableTakesNarrowForm.)
        QTest::newRow("处置中 packages at 1100x700") << false << QSize(1100, 700);
        QTest::newRow("热门资讯 at 900x650") << true << kShrunk;
    }
    void rowsFollowShrink() {
        QFETCH(bool, news);
        QFETCH(QSize, size);
        QVERIFY(resizeTo(testsupport::ResizeSweep::kLargest));
        QListView *list = news ? static_cast<QListView *>(openNews()) : openPackages(false);
        QVERIFY(list);
        const RowGeometry wide = rowGeometry(list);
        QVERIFY(resizeTo(size));
        QVERIFY(list->viewport()->width() < wide.viewportWidth);
        const RowGeometry shrunk = rowGeometry(list);
        const QImage shrunkPixels = shownPixels(list);
        for (const QRect &row : shrunk.rows)
            QVERIFY2(row.width() <= shrunk.viewportWidth, qPrintable(describe(shrunk)));

        // The same list opened at this size.
        if (news)
            _sweep.app->rootStack()->pop();
        QListView *again = news ? static_cast<QListView *>(openNews()) : openPackages(true);
        QVERIFY(again);
        QVERIFY(again != list || news);
        const RowGeometry fresh = rowGeometry(again);
        QCOMPARE(describe(shrunk), describe(fresh));
        QCOMPARE(shrunk.parts, fresh.parts);
        // And drawn so: what the window shows of the list is what it shows of the fresh one (the package rows;
        // a news row's thumbnail comes when its picture has loaded).
        if (!news) {
            const QImage freshPixels = shownPixels(again);
            if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
                !dir.isEmpty() && freshPixels != shrunkPixels) {
                shrunkPixels.save(dir + QStringLiteral("/packages_shrunk.png"));
                freshPixels.save(dir + QStringLiteral("/packages_fresh.png"));
            }
            QVERIFY2(freshPixels == shrunkPixels, "the shrunk list shows other pixels than a fresh one");
        }
    }

    // Every column the 处置中 table shows is wide enough to read (four characters): where the table beside the
    // member and package columns could not show them all so, the page takes its narrow form. Under each of
    // the user's organisations (an administrator's has the member column).
    void tableColumnsReadable_data() {
        testsupport::addWindowSizeRows({{1400, 900}, {1100, 700}, {900, 650}, {667, 375}});
    }
    void tableColumnsReadable() {
        QFETCH(QSize, size);
        QVERIFY(resizeTo(size));
        QVERIFY(_sweep.selectTab(1));
        QTRY_VERIFY_WITH_TIMEOUT(!CompanySelectModel::instance().companies().isEmpty(), 15000);
        bool members = false;
        // A copy: choosing an organisation reloads the list.
        const QList<Company> companies = CompanySelectModel::instance().companies();
        for (const Company &company : companies) {
            if (company.companyType() != CompanyType::lawFirm)
                continue;
            CompanySelectModel::instance().upSelectedCompany(company);
            QTRY_VERIFY(CompanySelectModel::sCompany() && CompanySelectModel::sCompany()->id == company.id);
            QVERIFY(_sweep.waitLoaded());
            LitigationListPage *list = openDoing(false);
            QVERIFY2(list, qPrintable(company.id));
            QVERIFY(resizeTo(size));
            members = members || !list->model()->memberList().isEmpty();
            CaseTableView *table = list->caseTable();
            const QList<QRect> columns = table->columnRects(table->visualRect(table->tableModel()->index(0)));
            const int readable = CaseTableView::cellWidth(QString(4, QChar(0x4E2D)), table->font());
            for (int c = 0; c < columns.size(); ++c)
                if (!table->hiddenColumns().contains(c))
                    QVERIFY2(columns[c].width() >= readable,
                             qPrintable(QStringLiteral("%1: column %2 is %3 wide, the table %4 (narrow form: %5)")
                                            .arg(company.id)
                                            .arg(c)
                                            .arg(columns[c].width())
                                            .arg(table->viewport()->width())
                                            .arg(list->isNarrow())));
            QCOMPARE(list->packageColumn()->isVisible(), !list->isNarrow());
            if (const QString dir = qEnvironmentVariable("SCREENSHOT_DIR"); !dir.isEmpty())
                _sweep.app->grab().save(
                    dir + QStringLiteral("/doing_%1_%2x%3.png").arg(company.id).arg(size.width()).arg(size.height()));
        }
        QVERIFY2(members, "no organisation of the demo shows the member column");
    }

    // 我的 with a wide panel page chosen, opened at 900x650 or reached by a shrink, under each of the user's
    // organisations: the page, its column and everything on show (the bill card's 累计收益, the system settings'
    // switches) stay inside the window, on the chosen page and on every page chosen after it. When only the width
    // shrinks, the column's one row keeps the height it had (the content fits the list either way): the row must
    // follow the width alone.
    void mineFitsItsWindow_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QSize>("from"); // the size the panel page is chosen at
        QTest::addColumn<QSize>("to");
        const QSize tall{kShrunk.width(), testsupport::ResizeSweep::kLargest.height()};
        for (const char *entry : {"律师能力评估", "案件申领记录"}) {
            const QString name = QString::fromUtf8(entry);
            QTest::newRow(qPrintable(name + QStringLiteral(" at 900x650"))) << name << kShrunk << kShrunk;
            QTest::newRow(qPrintable(name + QStringLiteral(" after a shrink to 900x650")))
                << name << testsupport::ResizeSweep::kLargest << kShrunk;
            QTest::newRow(qPrintable(name + QStringLiteral(" after a shrink to 900x900")))
                << name << testsupport::ResizeSweep::kLargest << tall;
        }
    }
    void mineFitsItsWindow() {
        QFETCH(QString, entry);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QVERIFY(_sweep.selectTab(4));
        QTRY_VERIFY_WITH_TIMEOUT(!CompanySelectModel::instance().companies().isEmpty(), 15000);
        // A copy: choosing an organisation reloads the list.
        const QList<Company> companies = CompanySelectModel::instance().companies();
        for (const Company &company : companies) {
            QVERIFY(resizeTo(from));
            CompanySelectModel::instance().upSelectedCompany(company);
            QTRY_VERIFY(CompanySelectModel::sCompany() && CompanySelectModel::sCompany()->id == company.id);
            QVERIFY(_sweep.waitLoaded());
            MinePage *page = nullptr;
            QTRY_VERIFY((page = _sweep.shown<MinePage>()));
            QTRY_VERIFY(!page->menuRows().isEmpty());
            const QStringList titles = page->menuTitles();
            const int index = int(titles.indexOf(entry));
            if (index < 0)
                continue; // not offered under this organisation
            page->selectMenu(index);
            QVERIFY(_sweep.waitLoaded());
            QVERIFY(resizeTo(to));
            QCOMPARE(_sweep.app->size(), to);
            for (int next = index; next < titles.size(); ++next) {
                if (next != index)
                    page->selectMenu(next);
                QVERIFY(resizeTo(to)); // settled: nothing asks for another layout
                const QString what = company.id + QLatin1Char(' ') + titles.at(next);
                QVERIFY2(page->width() <= _sweep.app->width(), qPrintable(what));
                // The pull area's one row is the column of cards: as wide as the area's viewport.
                RefreshListView *area = page->pullArea();
                QVERIFY(area);
                QWidget *column = area->indexWidget(area->model()->index(0, 0));
                QVERIFY(column);
                QVERIFY2(column->width() <= area->viewport()->width(),
                         qPrintable(what + QStringLiteral(": column %1 in a viewport of %2")
                                               .arg(column->width())
                                               .arg(area->viewport()->width())));
                const QStringList outside = _sweep.outsideWindow(page);
                QVERIFY2(outside.isEmpty(),
                         qPrintable(what + QStringLiteral(": ") + outside.join(QStringLiteral("; "))));
            }
        }
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepFit)
#include "tst_resize_sweep_fit.moc"
