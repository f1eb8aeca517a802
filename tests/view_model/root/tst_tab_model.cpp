// The main window's tab model: every selection notifies, the listeners run once each, the jumps into
// the case tab are one-shot, and a disposed model calls nobody.
#include "view_model/root/tab_model.h"

#include <QtTest>

// Runs short scripts of operations against a TabModel and compares the calls it makes, in order,
// with an expected log, then checks how requested case and litigation statuses are read back. The
// model's signal, its listeners and the action given to its constructor append to one shared list,
// so a row proves their relative order as well as their number. Each test builds its own model.
class TestTabModel : public QObject {
    Q_OBJECT
private slots:
    // What a sequence of operations leaves in the log of calls ("n" notification, "l" listener,
    // "p" page-changed action, each with the index).
    void selections_data() {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("log");
        QTest::newRow("same tab twice") << "s1 s1" << "n1 l1 p1 n1 l1 p1";
        // One removal undoes both adds, so l2 is missing while the notification and the action
        // still run.
        QTest::newRow("listener added twice, removed once") << "a a r s2" << "n2 p2";
        QTest::newRow("same listener added twice") << "a a s3" << "n3 l3 p3";
        QTest::newRow("two listeners") << "a b s3" << "n3 l3 l3 p3";
        QTest::newRow("out of range taken as it comes") << "s7" << "n7 l7 p7";
        // With no "a" in the script the fixed listener is registered beforehand, so the empty log
        // covers signal, listener and action alike.
        QTest::newRow("disposed") << "d s1" << "";
    }
    void selections() {
        QFETCH(QString, ops);
        QFETCH(QString, log);
        QStringList calls;
        TabModel model([&](int i) { calls << QStringLiteral("p%1").arg(i); });
        // Reads the index during the signal, so the model must have stored the new one before it
        // notifies.
        connect(&model, &TabModel::changed, this, [&] { calls << QStringLiteral("n%1").arg(model.index()); });
        auto fixed = std::make_shared<TabModel::Listener>([&](int i) { calls << QStringLiteral("l%1").arg(i); });
        // Same body as the first but a separate object, so it counts as a second listener; the log
        // cannot tell which ran first.
        auto second = std::make_shared<TabModel::Listener>([&](int i) { calls << QStringLiteral("l%1").arg(i); });
        if (!ops.contains(QLatin1Char('a')))
            model.addPageChangedListener(fixed);
        for (const QString &op : ops.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (op == QLatin1String("a"))
                model.addPageChangedListener(fixed);
            else if (op == QLatin1String("b"))
                model.addPageChangedListener(second);
            else if (op == QLatin1String("r"))
                model.removePageChangedListener(fixed);
            else if (op == QLatin1String("d"))
                model.dispose();
            else
                model.changeSelectPage(op.mid(1).toInt());
        }
        QCOMPARE(calls.join(QLatin1Char(' ')), log);
    }

    void jumpsAreOneShot() {
        int selected = -1;
        TabModel model([&](int i) { selected = i; });
        model.showCasePage(CaseStatus::completed);
        QCOMPARE(selected, 1);
        QCOMPARE(model.getInitCaseStatus(), std::optional<CaseStatus>(CaseStatus::completed));
        QCOMPARE(model.getInitCaseStatus(), std::optional<CaseStatus>());

        const auto status = LitigationStatus(0);
        model.showCaseLitigationPage(status);
        model.showCasePage(CaseStatus::doing); // leaves the litigation request alone
        QCOMPARE(model.getInitLitigationStatus(), std::optional<LitigationStatus>(status));
        QCOMPARE(model.getInitLitigationStatus(), std::optional<LitigationStatus>(status));
        // Passing true still returns the status but clears it, so the next read is empty.
        QCOMPARE(model.getInitLitigationStatus(true), std::optional<LitigationStatus>(status));
        QCOMPARE(model.getInitLitigationStatus(), std::optional<LitigationStatus>());
        QCOMPARE(model.getInitCaseStatus(), std::optional<CaseStatus>(CaseStatus::doing));
    }
};

QTEST_MAIN(TestTabModel)
#include "tst_tab_model.moc"
