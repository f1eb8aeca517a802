// The pickers over a page: the action sheet and its payment and single-choice forms, the
// multiple-choice dialog and the date (and time) picker; each by mouse and by keyboard, and each
// cancelled. With SCREENSHOT_DIR set, each picker is also saved as a picture over its page.
#include <QtTest>
#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>

#include "support/pixmap_cache.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/picker_fixture.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/round_check_box.h"
#include "ui/widgets/wheel_picker.h"

namespace {
// What a picker's coroutine leaves for the test that waits on it. A cancelled picker finishes
// without a value, so an empty value alone can't tell "closed with nothing" from "still open";
// done makes that difference.
template <typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
};

// Runs a picker's task to its end and stores the result. A QCoro task starts at once, so when this
// returns the picker has been opened and only its answer is pending, which lets a test look for
// the dialog on the next line. Both parameters are taken by value because the coroutine goes on
// after the caller's statement has ended; a reference could dangle by then.
template <typename T>
QCoro::Task<> await(QCoro::Task<std::optional<T>> task, std::shared_ptr<Outcome<T>> out) {
    // The value goes in before the flag, so whoever sees done set can read the final value.
    out->value = co_await std::move(task);
    out->done = true;
}

// The same for pickers that report through a callback and return nothing. Only done is used here;
// the value of the outcome stays empty.
QCoro::Task<> awaitVoid(QCoro::Task<void> task, std::shared_ptr<Outcome<bool>> out) {
    co_await std::move(task);
    out->done = true;
}

// Local time with the seconds at zero, so expected results can be compared with whole QDateTime
// values.
QDateTime at(int y, int m, int d, int hh, int mm) { return QDateTime(QDate(y, m, d), QTime(hh, mm)); }

// The centre of a day's cell in the calendar's grid.
QPoint dayCell(QCalendarWidget *cal, QDate day) {
    // The cells show bare day numbers, so the day is found by its text and by where in the grid it
    // stands. The month of the date is not looked at: the calendar must already show it.
    auto *view = cal->findChild<QTableView *>();
    const auto *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            // One number can stand in the grid twice. Days above 20 are refused in rows 0 and 1,
            // where the previous month ends, and days below 10 from row 4 down, where the next
            // month begins. The 5th is thus taken from rows 0 to 3 and a 5 further down is passed
            // over.
            if (i.data().toString() == QString::number(day.day()) &&
                // the first rows may hold the end of the previous month
                !(r < 2 && day.day() > 20) && !(r > 3 && day.day() < 10))
                return view->visualRect(i).center();
        }
    // Nothing matched: the null point, which callers must test for before clicking, since it would
    // otherwise land in the top left corner.
    return {};
}
} // namespace

// Qt Test calls init() and cleanup() around every row of a data table, so each row gets its own
// window and no picker is carried over to the next. A slot ending in _data fills the table for the
// slot of the same name without the ending.
class TestPickers : public QObject {
    Q_OBJECT
private:
    pickertest::Window _win;
    // Both are taken from _win by init() for each row, and hold only until cleanup() closes that
    // window.
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;

    template <typename T>
    T *top() {
        // Gives null when no T is on top, which the multiple-choice tests use to see that their
        // dialog has gone.
        return _win.top<T>();
    }
    void shot(const QString &name) { _win.shot(name); }

private slots:
    // Runs once, before the first test. What is set here holds for the whole process, so init()
    // doesn't repeat it for every window.
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        // The client's style, palette and font: what the pickers draw with, and what the style caches.
        appsetup::applyTheme(*qApp);
    }

    void init() {
        // Noon on Wednesday, 18 March 2026, is "now" for every picker. The expected dates in the
        // tables are counted from this day, so changing it means changing them too.
        pickers::setClock([] { return at(2026, 3, 18, 12, 0); });
        QVERIFY(_win.open(QStringLiteral("回款登记")));
        _app = _win.app;
        _page = _win.page;
    }

    void cleanup() {
        _win.close();
        // The clock is shared by the whole process, so the fixed time is taken out again after
        // each row, a failed one included.
        pickers::setClock({});
    }

    // ---- action sheet ----

    void actionSheet_data() {
        // Each row gives what the sheet is made of, one way to leave it, and the index that should
        // come back. The part of action after the colon is a number read by actionSheet().
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QString>("action"); // row:<n>, keys:<downs>, cancel, barrier, escape
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected"); // -1: nothing
        const QStringList abc{"甲", "乙", "丙"};
        QTest::newRow("click a row") << abc << QStringList() << "row:1" << 3 << 1;
        // The third row is clicked but 0 is expected: its text equals that of the first row, and
        // the answer is the first index with that text.
        QTest::newRow("equal texts give the first index") << QStringList{"甲", "乙", "甲"} << QStringList() << "row:2"
                                                          << 3 << 0;
        // Three items and two children give two rows, so the items add nothing, and the index
        // counts among the children.
        QTest::newRow("children win over items") << abc << QStringList{"子一", "子二"} << "row:1" << 2 << 1;
        QTest::newRow("keyboard: down twice and enter") << abc << QStringList() << "keys:2" << 3 << 2;
        // Focus starts on row 0. Two presses reach row 2 and the third goes on to the cancel row,
        // where Return closes the sheet without a value.
        QTest::newRow("keyboard: down past the rows reaches cancel") << abc << QStringList() << "keys:3" << 3 << -1;
        QTest::newRow("cancel") << abc << QStringList() << "cancel" << 3 << -1;
        QTest::newRow("barrier") << abc << QStringList() << "barrier" << 3 << -1;
        QTest::newRow("escape") << abc << QStringList() << "escape" << 3 << -1;
        QTest::newRow("neither items nor children: only cancel") << QStringList() << QStringList() << "cancel" << 0
                                                                 << -1;
    }
    void actionSheet() {
        QFETCH(QStringList, items);
        QFETCH(QStringList, children);
        QFETCH(QString, action);
        QFETCH(int, rows);
        QFETCH(int, expected);
        QList<QWidget *> controls;
        for (const QString &c : children)
            controls << new QLabel(c);
        auto out = std::make_shared<Outcome<int>>();
        auto task = await(showCupertinoActionSheets(_page, items, controls), out);
        auto *sheet = top<ActionSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->rows().size(), rows);
        QCOMPARE(sheet->cancelRow()->text(), QStringLiteral("取消"));
        // The box grows with its rows up to a limit of 280. Three rows give 3 * 44 + 12 + 44 = 188
        // and no rows give 56. Five rows would still fit with 276; six would need 320 and are cut
        // to 280.
        QCOMPARE(sheet->box()->height(), std::min(280, rows * 44 + 12 + 44));
        QVERIFY(sheet->box()->width() <= 400);
        if (!children.isEmpty())
            QCOMPARE(sheet->rows().first()->text(), children.first()); // a reader hears the row's text
        if (action.startsWith("row:")) {
            QTest::mouseClick(sheet->rows().at(action.mid(4).toInt()), Qt::LeftButton);
        } else if (action.startsWith("keys:")) {
            // The keys below go to whichever widget has the focus, so the sheet must have taken it
            // before the first one is sent.
            QTRY_VERIFY(sheet->rows().first()->hasFocus()); // opening focuses the first row
            for (int i = 0; i < action.mid(5).toInt(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // The focus widget is asked for anew at every key because Down moves the focus;
            // keeping the first row would send Return to the wrong one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action == "cancel") {
            QTest::mouseClick(sheet->cancelRow(), Qt::LeftButton);
        } else if (action == "barrier") {
            // The point (5, 5) is in the corner of the sheet, outside its box, so the click hits
            // the barrier and counts as a cancel.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            // Any other action word ends up here as well, so a misspelt one in the table would be
            // run as Escape.
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        QTRY_VERIFY(out->done);
        // Checked before the value is read: a failed QCOMPARE leaves the function, so an empty
        // optional is never dereferenced below.
        QCOMPARE(out->value.has_value(), expected >= 0);
        if (expected >= 0)
            QCOMPARE(*out->value, expected);
    }

    void manyRowsScrollInsideTheBox() {
        QStringList items;
        for (int i = 0; i < 12; ++i)
            items << QStringLiteral("选项%1").arg(i);
        auto out = std::make_shared<Outcome<int>>();
        auto task = await(showCupertinoActionSheets(_page, items), out);
        auto *sheet = top<ActionSheet>();
        // Twelve rows would need 12 * 44 + 56 = 584, so this is the limit at work and the rows
        // have to scroll.
        QCOMPARE(sheet->box()->height(), 280);
        shot(QStringLiteral("action_sheet"));
        // The keyboard reaches the last row, which scrolls into view.
        for (int i = 0; i < 11; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Eleven presses from row 0 end on row 11, the last one. A twelfth would leave the rows.
        QVERIFY(sheet->rows().last()->hasFocus());
        // The visible region is clipped by the parents, so a row that has focus but is still
        // scrolled out of the box would have a height of 0.
        QVERIFY(sheet->rows().last()->visibleRegion().boundingRect().height() > 0);
        // Space chooses the focused row just as Return does in actionSheet().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(out->done);
        QCOMPARE(*out->value, 11);
    }

    // The sheet shows no title; a screen reader names it by what it chooses, as its opener gives it.
    void actionSheetIsNamedByWhatItChooses() {
        auto out = std::make_shared<Outcome<int>>();
        auto task =
            await(showCupertinoActionSheets(_page, {"否", "25件以内"}, {}, QStringLiteral("是否能批量立案")), out);
        auto *sheet = top<ActionSheet>();
        QVERIFY(sheet);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sheet);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        // The name comes from the fourth argument of the call; the empty list before it stands for
        // "no children".
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("是否能批量立案"));
        QTest::mouseClick(sheet->cancelRow(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
    }

    // Row -1 stands for the cancel row. The expected method is kept as an int so that -1, the
    // starting value of chosen, can mean that none was picked.
    void paymentMethods_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expected"); // -1: the action does not run
        QTest::newRow("bank") << 0 << int(PaymentModeEnum::bank);
        QTest::newRow("cash") << 3 << int(PaymentModeEnum::cash);
        QTest::newRow("other") << 4 << int(PaymentModeEnum::other);
        QTest::newRow("cancel") << -1 << -1;
    }
    void paymentMethods() {
        QFETCH(int, row);
        QFETCH(int, expected);
        int chosen = -1;
        int calls = 0;
        auto out = std::make_shared<Outcome<bool>>();
        // The callback writes to locals of this test by reference, so the test must not return
        // while the sheet can still call it; waiting for done below sees to that. Counting the
        // calls also catches a choice that is reported twice.
        auto task = awaitVoid(showPaymentModelPicker(_page, [&](PaymentModeEnum m) {
            chosen = int(m);
            ++calls;
        }), out);
        auto *sheet = top<ActionSheet>();
        QStringList texts;
        for (auto *r : sheet->rows())
            texts << r->text();
        QCOMPARE(texts, (QStringList{"银行转账", "微信", "支付宝", "现金", "其他"}));
        // One picture is enough, so only the first row of the table takes it.
        if (row == 0)
            shot(QStringLiteral("payment_picker"));
        QTest::mouseClick(row < 0 ? sheet->cancelRow() : sheet->rows().at(row), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(calls, expected < 0 ? 0 : 1);
        QCOMPARE(chosen, expected);
    }

    // This picker hands over the chosen element itself, not its index. On cancel the callback
    // doesn't run and chosen stays a null string, which compares equal to the empty one in the
    // table.
    void singleChoice_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("second") << 1 << "李四";
        QTest::newRow("cancel") << -1 << "";
    }
    void singleChoice() {
        QFETCH(int, row);
        QFETCH(QString, expected);
        QString chosen;
        int calls = 0;
        auto out = std::make_shared<Outcome<bool>>();
        const QStringList people{"张三", "李四", "王五"};
        // The first function builds the widget for each person, and the second receives the
        // choice. The text of a row is read from the label built here, as the check on the third
        // row shows.
        auto task = awaitVoid(showSingleChoicePicker<QString>(_page, [](const QString &s) { return new QLabel(s); },
                                                              people, [&](const QString &s) {
                                                                  chosen = s;
                                                                  ++calls;
                                                              }),
                              out);
        auto *sheet = top<ActionSheet>();
        QCOMPARE(sheet->rows().size(), 3);
        QCOMPARE(sheet->rows().at(2)->text(), QStringLiteral("王五"));
        QTest::mouseClick(row < 0 ? sheet->cancelRow() : sheet->rows().at(row), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(calls, row < 0 ? 0 : 1);
        QCOMPARE(chosen, expected);
    }

    // ---- multiple choice ----

    void multipleChoice_data() {
        QTest::addColumn<QStringList>("ticks"); // labels clicked in order
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("expected");
        // The clicks give A, then A B, then B as A is unticked, then B A. Unticking removes an
        // entry and ticking again appends it, so the result follows the clicks and not the order
        // of the list.
        QTest::newRow("the order of ticking") << QStringList{"A", "B", "A", "A"} << true << QStringList{"B", "A"};
        QTest::newRow("nothing ticked confirms an empty list") << QStringList() << true << QStringList();
        // C is ticked before the cancel, so this shows that a choice already made is dropped and
        // not reported.
        QTest::newRow("cancel runs nothing") << QStringList{"C"} << false << QStringList();
    }
    void multipleChoice() {
        QFETCH(QStringList, ticks);
        QFETCH(bool, confirm);
        QFETCH(QStringList, expected);
        int calls = 0;
        QStringList got;
        // There is no task to wait for here: the picker reports through the callback alone, and
        // the test knows it has ended when the dialog is no longer on top.
        showMultipleChoicePicker<QString>(_page, [](const QString &s) { return QStringLiteral("材料") + s; },
                                          {"A", "B", "C"}, [&](const QList<QString> &l) {
                                              ++calls;
                                              got = l;
                                          });
        auto *dlg = top<CenterDialog>();
        QVERIFY(dlg);
        QCOMPARE(dlg->card()->size(), QSize(400, 280));
        const auto boxes = dlg->findChildren<RoundCheckBox *>();
        QCOMPARE(boxes.size(), 3);
        for (auto *b : boxes)
            QVERIFY(!b->isChecked()); // nothing ticked at first
        // Finds a box by its full label, which is the prefix from the function above plus the
        // item: "材料A" for A. The boxes were collected once, so this holds only while the dialog is
        // open.
        auto boxFor = [&](const QString &s) {
            for (auto *b : boxes)
                if (b->text() == QStringLiteral("材料") + s)
                    return b;
            return static_cast<RoundCheckBox *>(nullptr);
        };
        for (const QString &t : ticks) {
            // A click on the empty space of the row ticks it too.
            auto *b = boxFor(t);
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
        }
        // Only the first row of the table has four clicks, so the picture is taken once, with B
        // and A ticked.
        if (ticks.size() == 4)
            shot(QStringLiteral("multiple_choice"));
        QTest::mouseClick(confirm ? dlg->buttons()->rightButton() : dlg->buttons()->leftButton(), Qt::LeftButton);
        // Waiting for the dialog to go comes first, so that the callback has had its chance to
        // run, or wrongly run, before the calls are counted.
        QTRY_VERIFY(!top<CenterDialog>());
        QCOMPARE(calls, confirm ? 1 : 0);
        QCOMPARE(got, expected);
    }

    void multipleChoiceByKeyboard() {
        QStringList got;
        showMultipleChoicePicker<QString>(_page, [](const QString &s) { return s; }, {"甲", "乙"},
                                          [&](const QList<QString> &l) { got = l; });
        auto *dlg = top<CenterDialog>();
        const auto boxes = dlg->findChildren<RoundCheckBox *>();
        // The second box is used so that a result that always took the first would fail.
        boxes.at(1)->setFocus();
        QTest::keyClick(boxes.at(1), Qt::Key_Space);
        QVERIFY(boxes.at(1)->isChecked());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(boxes.at(1));
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("乙"));
        // A screen reader must hear the new state too, so the accessible state is checked after
        // the key and not just the box itself.
        QVERIFY(iface->state().checked);
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(!top<CenterDialog>());
        QCOMPARE(got, QStringList{"乙"});
    }

    // ---- date picker ----

    void dateRange_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("lessThanNow");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Without the limit the range runs from 1 January ten years back to 1 January ten years
        // on: 2026 - 10 = 2016 and 2026 + 10 = 2036.
        QTest::newRow("default") << at(2026, 3, 18, 12, 0) << false << 10 << QDate(2016, 1, 1) << QDate(2036, 1, 1);
        QTest::newRow("not after today, at noon") << at(2026, 3, 18, 12, 0) << true << 10 << QDate(2016, 1, 1)
                                                  << QDate(2026, 3, 18);
        // Late in the evening the last day moves on by one. This row and the next lie on either
        // side of that point: 23:55 already allows the 19th, 23:49 still ends on the 18th. The
        // first day is the same for both.
        QTest::newRow("not after now, at 23:55 tomorrow too") << at(2026, 3, 18, 23, 55) << true << 10
                                                             << QDate(2016, 1, 1) << QDate(2026, 3, 19);
        QTest::newRow("at 23:49 still today") << at(2026, 3, 18, 23, 49) << true << 10 << QDate(2016, 1, 1)
                                              << QDate(2026, 3, 18);
        QTest::newRow("fifty years") << at(2026, 3, 18, 12, 0) << false << 50 << QDate(1976, 1, 1) << QDate(2076, 1, 1);
    }
    void dateRange() {
        QFETCH(QDateTime, now);
        QFETCH(bool, lessThanNow);
        QFETCH(int, interval);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The time is passed in, so this part doesn't depend on the clock set by init().
        const auto r = pickers::datePickerRange(now, lessThanNow, interval);
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
        // The calendar of the dialog takes the same range.
        CupertinoDatePickerOptions o;
        o.lessThanCurrentTime = lessThanNow;
        o.yearInterval = interval;
        // The content is built alone, with no dialog around it and without being shown; its
        // calendar has its range and selected day as soon as it is constructed.
        DatePickerContent content(now, o);
        QCOMPARE(content.calendar()->minimumDate(), first);
        QCOMPARE(content.calendar()->maximumDate(), last);
        QCOMPARE(content.calendar()->selectedDate(), now.date());
    }

    void datePicker_data() {
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("action"); // confirm, day, keys, wheels, cancel, barrier
        QTest::addColumn<QDateTime>("expected"); // invalid: nothing
        // Confirming an untouched picker gives the clock's time with its hours, 12:00. Once a day
        // has been picked, as in the next two rows, the time becomes midnight.
        QTest::newRow("confirmed at once: now itself") << false << "confirm" << at(2026, 3, 18, 12, 0);
        QTest::newRow("a clicked day at midnight") << false << "day" << at(2026, 3, 5, 0, 0);
        QTest::newRow("a day chosen by keyboard") << false << "keys" << at(2026, 3, 17, 0, 0);
        // With the wheels shown, the time comes from them and not from the clock. They start at 00
        // and 00, hence midnight and not noon.
        QTest::newRow("with time, wheels untouched: midnight") << true << "confirm" << at(2026, 3, 18, 0, 0);
        // The day is clicked first. Nine steps then turn the hour from 00 to 09, and the minute is
        // typed as 31 and rolled back by one to 30.
        QTest::newRow("with time, wheels turned") << true << "wheels" << at(2026, 3, 5, 9, 30);
        QTest::newRow("cancel") << false << "cancel" << QDateTime();
        QTest::newRow("barrier") << true << "barrier" << QDateTime();
    }
    void datePicker() {
        QFETCH(bool, withTime);
        QFETCH(QString, action);
        QFETCH(QDateTime, expected);
        auto out = std::make_shared<Outcome<QDateTime>>();
        CupertinoDatePickerOptions o;
        o.showDateAndTime = withTime;
        auto task = await(showCupertinoDatePicker(_page, o), out);
        auto *dlg = top<CenterDialog>();
        QVERIFY(dlg);
        QCOMPARE(dlg->card()->size(), QSize(400, 350));
        auto *content = dlg->findChild<DatePickerContent *>();
        QVERIFY(content);
        // Without the time there are no wheels at all and the pointer is null, so the checks on
        // them stay inside the branch below.
        QCOMPARE(content->hourWheel() != nullptr, withTime);
        if (withTime) {
            QCOMPARE(content->hourWheel()->count(), 24);
            QCOMPARE(content->minuteWheel()->items().at(5), QStringLiteral("05"));
            QCOMPARE(content->hourWheel()->currentText(), QStringLiteral("00"));
            QCOMPARE(content->hourWheel()->width(), 50);
        }
        if (action == "day" || action == "wheels") {
            auto *view = content->calendar()->findChild<QTableView *>();
            const QPoint cell = dayCell(content->calendar(), QDate(2026, 3, 5));
            QVERIFY(!cell.isNull());
            // The cell's position is in the coordinates of the viewport, which is also the widget
            // that takes an item view's mouse events; the view itself would be the wrong target.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QCOMPARE(content->calendar()->selectedDate(), QDate(2026, 3, 5));
        }
        if (action == "keys") {
            auto *view = content->calendar()->findChild<QTableView *>();
            // The table inside the calendar handles the arrows, so it gets the focus and the key.
            // Left moves one day back, from the 18th to the 17th.
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Left);
        }
        if (action == "wheels") {
            // The hour by keyboard, the minute by typing and then the mouse wheel.
            content->hourWheel()->setFocus();
            for (int i = 0; i < 9; ++i)
                QTest::keyClick(content->hourWheel(), Qt::Key_Down);
            QTest::keyClicks(content->minuteWheel(), QStringLiteral("31"));
            // An angle delta of 120 is one notch of a common mouse wheel. Being positive, it turns
            // the minutes one step back, from 31 to 30.
            QWheelEvent up(QPointF(25, 100), content->minuteWheel()->mapToGlobal(QPointF(25, 100)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(content->minuteWheel(), &up);
            // Both wheels must have come to rest before the picture and the confirmation, or these
            // would meet a wheel between two values.
            QTRY_VERIFY(!content->minuteWheel()->isMoving());
            QTRY_VERIFY(!content->hourWheel()->isMoving());
            shot(QStringLiteral("date_time_picker"));
        }
        if (action == "confirm" && !withTime)
            shot(QStringLiteral("date_picker"));
        // Takes the same action word as the table. The day, keys and wheels rows have only
        // prepared a choice up to here and still expect a value, so for them closing has to mean
        // confirming.
        pickertest::closeDialog(dlg, action);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*out->value, expected);
    }

    // The keyboard alone: the days have the keyboard when the picker opens; arrows move, Enter
    // chooses the day, Escape cancels.
    void datePickerByKeyboardAlone_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDateTime>("expected"); // invalid: nothing
        // Enter chooses the focused day, even when it hasn't moved, so the time is midnight; the
        // confirm button in datePicker() gives 12:00 for the same untouched picker.
        QTest::newRow("Enter at once: today") << QList<int>{Qt::Key_Return} << at(2026, 3, 18, 0, 0);
        // Up moves by one row of the calendar, which is seven days: from the 18th to the 11th.
        QTest::newRow("a week back, keypad Enter") << QList<int>{Qt::Key_Up, Qt::Key_Enter} << at(2026, 3, 11, 0, 0);
        QTest::newRow("moved, then Escape") << QList<int>{Qt::Key_Left, Qt::Key_Escape} << QDateTime();
    }
    void datePickerByKeyboardAlone() {
        QFETCH(QList<int>, keys);
        QFETCH(QDateTime, expected);
        auto out = std::make_shared<Outcome<QDateTime>>();
        auto task = await(showCupertinoDatePicker(_page, {}), out);
        auto *dlg = top<CenterDialog>();
        QVERIFY(dlg);
        auto *content = dlg->findChild<DatePickerContent *>();
        auto *days = content->calendar()->findChild<QTableView *>();
        // No focus is set by this test, on purpose: the picker must give it to the days by itself.
        // The keys below depend on it.
        QTRY_COMPARE(QApplication::focusWidget(), days);
        // Keypad Enter is a key of its own in Qt and arrives with the keypad modifier, so it is
        // sent that way here.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*out->value, expected);
    }

    void theSmallestWindow() {
        // 667 by 375: the dialogs shrink to the window and the calendar keeps all its columns.
        _app->resize(667, 375);
        // The new size has to reach the layout before the picker opens, as the card is measured
        // against the window below.
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        CupertinoDatePickerOptions o;
        o.showDateAndTime = true;
        auto out = std::make_shared<Outcome<QDateTime>>();
        auto task = await(showCupertinoDatePicker(_page, o), out);
        auto *dlg = top<CenterDialog>();
        // The bottom of a QRect is top + height - 1, so in a window 375 high the last row of
        // pixels is 374.
        QVERIFY(dlg->card()->geometry().top() >= 0 && dlg->card()->geometry().bottom() < 375);
        auto *content = dlg->findChild<DatePickerContent *>();
        QVERIFY2(content->calendar()->width() >= content->calendar()->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(content->calendar()->width())
                                .arg(content->calendar()->minimumSizeHint().width())));
        QVERIFY(content->minuteWheel()->geometry().right() < content->width());
        shot(QStringLiteral("date_time_picker_small"));
        QTest::keyClick(dlg, Qt::Key_Escape);
        QTRY_VERIFY(out->done);
        QVERIFY(!out->value);
    }

    // Every opening of the date picker draws the same things, so the second opening finds them all in
    // Qt's pixmap cache and adds nothing: renderings kept under keys nothing asks for again would push
    // the pages' pictures out of it.
    void datePickerLeavesNoPixmapsBehind_data() {
        QTest::addColumn<bool>("withTime");
        QTest::newRow("date") << false;
        QTest::newRow("date and time") << true;
    }
    void datePickerLeavesNoPixmapsBehind() {
        QFETCH(bool, withTime);
        // The checks inside return from this lambda only, not from the test. The caller therefore
        // has to ask whether one of them failed.
        auto openAndClose = [this, withTime] {
            CupertinoDatePickerOptions o;
            o.showDateAndTime = withTime;
            auto out = std::make_shared<Outcome<QDateTime>>();
            auto task = await(showCupertinoDatePicker(_page, o), out);
            auto *dlg = top<CenterDialog>();
            QVERIFY(dlg);
            auto *content = dlg->findChild<DatePickerContent *>();
            QTRY_VERIFY(content->isVisible());
            // Painted twice, as a window is whenever something moves over it.
            (void)_app->grab();
            (void)_app->grab();
            QTest::keyClick(dlg, Qt::Key_Escape);
            QTRY_VERIFY(out->done);
        };
        // The first opening fills the cache and is not judged; only what the second one adds
        // counts.
        openAndClose();
        if (QTest::currentTestFailed())
            return;
        const QSet<QString> before = testsupport::pixmapCacheKeys();
        openAndClose();
        // A set difference, so only new keys are counted. An entry that Qt dropped from the cache
        // in the meantime doesn't fail the test.
        const QSet<QString> added = testsupport::pixmapCacheKeys() - before;
        QVERIFY2(added.isEmpty(), qPrintable(QStringList(added.begin(), added.end()).join(QLatin1Char(' '))));
    }

    void pickerOpensOnTheOpenersStack() {
        // Opened from inside a side window, the sheet lies on the same stack, above the window.
        auto *inner = new QWidget;
        DialogHelper::openRightWindow(inner, _page, QStringLiteral("详情"));
        auto out = std::make_shared<Outcome<int>>();
        auto task = await(showCupertinoActionSheets(inner, {"甲"}), out);
        // The page, the side window and the sheet make three. After Escape two are left, so the
        // key closed the sheet alone and not the window under it.
        QCOMPARE(_app->rootStack()->depth(), 3);
        QVERIFY(top<ActionSheet>());
        QTest::keyClick(top<ActionSheet>(), Qt::Key_Escape);
        QTRY_VERIFY(out->done);
        QCOMPARE(_app->rootStack()->depth(), 2);
    }
};

// Creates the QApplication and runs the private slots. The class has Q_OBJECT in a .cpp file, so
// the output of moc is included at the end, after the class is complete.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
