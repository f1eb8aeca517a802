/*
 * Drives SmsCodeBtn with clicks and key presses, each test supplying the coroutine that asks for a
 * code. An answer of true starts a countdown from 60 that keeps the button disabled until 0; false
 * or an exception leaves it idle and enabled. The countdown tests shorten the tick to 2 ms, gather
 * a Tick at each countChanged and compare the whole sequence. Where the moment of the answer
 * matters, a Gate keeps the coroutine suspended until the test emits its signal.
 */
#include <QtTest>
#include "ui/widgets/verification_code_button.h"

#include <QCoroSignal>

// Holds back the answer of a code request until the test releases it.
class Gate : public QObject {
    Q_OBJECT
signals:
    // The argument becomes the result of co_await on this signal, so it is the answer the request
    // gives. One emission resumes all coroutines waiting at that moment.
    void opened(bool sent);
};

namespace {
// Filled inside countChanged, so it proves that text and enabled state already fit the new count
// when the signal goes out.
struct Tick {
    int count;
    QString label;
    bool enabled;
};

// Records the button's state at every change of its count.
std::vector<Tick> recordTicks(SmsCodeBtn &button) {
    // Shared with the lambda, because the connection lasts as long as the button and may fire
    // after this function has returned.
    auto ticks = std::make_shared<std::vector<Tick>>();
    QObject::connect(&button, &SmsCodeBtn::countChanged, &button, [ticks, &button](int count) {
        ticks->push_back({count, button.text(), button.isEnabled()});
    });
    // A countdown that does not end leaves fewer ticks than the caller's checks ask for.
    if (!QTest::qWaitFor([&] { return !button.isCounting(); }, 10000))
        qWarning("the countdown did not end within 10 s");
    // A copy: ticks that come later do not reach the caller's vector.
    return *ticks;
}

void checkFullCountdown(const std::vector<Tick> &ticks) {
    // Checked first, since the loop below indexes entries 0 to 60 without looking at the size
    // again.
    QCOMPARE(ticks.size(), size_t(61)); // 60 at the start, then 59 .. 0
    for (int i = 0; i <= 60; ++i) {
        const Tick &t = ticks[size_t(i)];
        QCOMPARE(t.count, 60 - i);
        QCOMPARE(t.label, SmsCodeBtn::labelFor(60 - i));
        // Entry 0 is 60 and disabled, entry 59 is 1 and still disabled; entry 60 alone, with count
        // 0, is enabled.
        QCOMPARE(t.enabled, t.count == 0);
    }
}
} // namespace

class TestVerificationCodeButton : public QObject {
    Q_OBJECT
private slots:
    void labels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("idle") << 0 << "获取验证码";
        QTest::newRow("start") << 60 << "获取验证码（60 s）";
        // One second left still shows the suffix; the plain label belongs to 0.
        QTest::newRow("last") << 1 << "获取验证码（1 s）";
    }
    void labels() {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(SmsCodeBtn::labelFor(count), label);
    }

    void autoStartCountsDownFromTheFirstShow() {
        int requests = 0;
        SmsCodeBtn button([&]() -> QCoro::Task<bool> { ++requests; co_return true; }, 60, true);
        // Sixty ticks of 2 ms take about 120 ms, far below the 10 s limit in recordTicks.
        button.setTickInterval(2);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("获取验证码"));
        button.show(); // the first drawing already shows 60, disabled
        QCOMPARE(button.text(), QStringLiteral("获取验证码（60 s）"));
        QVERIFY(!button.isEnabled());
        QCOMPARE(button.accessibleName(), button.text());
        const auto ticks = recordTicks(button);
        // The recorder connects after show() has already set 60, so it sees one entry fewer than
        // the 61 of a countdown recorded from its start.
        QCOMPARE(ticks.size(), size_t(60)); // 59 .. 0
        QCOMPARE(ticks.front().label, QStringLiteral("获取验证码（59 s）"));
        QCOMPARE(ticks.back().count, 0);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("获取验证码"));
        // The automatic start only counts down; it does not run the request coroutine.
        QCOMPARE(requests, 0);
        QCOMPARE(button.objectName(), QStringLiteral("getVerificationCode"));
    }

    void tapSendsAndCountsDown() {
        int requests = 0;
        SmsCodeBtn button([&]() -> QCoro::Task<bool> { ++requests; co_return true; });
        button.setTickInterval(2);
        button.show();
        // Connected before the key press so that the opening 60 is recorded too; recordTicks,
        // called after the press, could miss it.
        auto ticks = std::make_shared<std::vector<Tick>>();
        connect(&button, &SmsCodeBtn::countChanged, &button,
                [ticks, &button](int count) { ticks->push_back({count, button.text(), button.isEnabled()}); });
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space); // reachable from the keyboard
        QCOMPARE(requests, 1);
        QTest::mouseClick(&button, Qt::LeftButton); // ignored while counting
        QVERIFY(QTest::qWaitFor([&] { return !button.isCounting(); }, 10000));
        QCOMPARE(requests, 1);
        checkFullCountdown(*ticks);
    }

    void answerDecides() {
        Gate gate;
        int requests = 0;
        SmsCodeBtn button([&]() -> QCoro::Task<bool> {
            ++requests;
            const bool sent = co_await qCoro(&gate, &Gate::opened);
            co_return sent;
        });
        // A tick of a whole second leaves the count at 60 long enough for the last checks to read
        // it.
        button.setTickInterval(1000);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isEnabled()); // waiting: still enabled, and a second tap asks again
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(requests, 2);
        // Both requests wait on the gate, so this single refusal answers the two of them.
        emit gate.opened(false);
        QTest::qWait(20); // nothing may start counting within 20 ms of the refusal
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("获取验证码"));
        QVERIFY(!button.isCounting());

        QTest::mouseClick(&button, Qt::LeftButton);
        emit gate.opened(true);
        // Polling runs the event loop, so the test does not depend on the answer being handled
        // within the emit itself.
        QTRY_VERIFY(!button.isEnabled());
        QCOMPARE(button.count(), 60);
        QVERIFY(button.isCounting());
    }

    void failedRequestStartsNothing() {
        SmsCodeBtn button([]() -> QCoro::Task<bool> {
            // The co_return below is never reached, but it makes the lambda a coroutine: the
            // exception then travels in the Task instead of leaving the call directly.
            throw std::runtime_error("网络连接超时");
            co_return true;
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isEnabled());
        QVERIFY(!button.isCounting());
    }

    void buttonGoneBeforeTheAnswer() {
        Gate gate;
        auto *button = new SmsCodeBtn([&]() -> QCoro::Task<bool> { co_return co_await qCoro(&gate, &Gate::opened); });
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        // The request is still suspended at the gate here, so its answer arrives when the button
        // no longer exists.
        delete button;
        emit gate.opened(true); // must not touch the deleted button
        QCoreApplication::processEvents(); // what the answer queued runs now, under the sanitizers
    }
};

QTEST_MAIN(TestVerificationCodeButton)
#include "tst_verification_code_button.moc"
