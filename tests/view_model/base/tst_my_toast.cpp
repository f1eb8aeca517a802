/*
 * Checks how errors become toast text and how that text reaches a sink. Qt Test calls each `_data`
 * slot to fill a table, then runs the slot of the same name once per row. Errors travel through
 * the tables as exception pointers, and the toast cases install a recording sink in `MyToast`,
 * call it, then compare the recorded lists. The sink is state shared by the whole program, so each
 * case that sets one clears it again.
 */
#include <QtTest>

#include "net/api/request_error.h"
#include "util/json.h"
#include "view_model/base/my_toast.h"

namespace {
const QString kNull = QStringLiteral("<null>"); // stands for a null text in the tables
// Needed because a QString column has no separate "absent" value: "<null>" becomes nullopt, while
// QString() stays a present but empty text.
std::optional<QString> opt(const QString &s) { return s == kNull ? std::nullopt : std::optional<QString>(s); }
template <class E>
std::exception_ptr ptr(E e) {
    // The stored exception has the static type E, so pass the concrete error type; one passed as
    // its base would be sliced.
    return std::make_exception_ptr(std::move(e));
}
// Puts the inner error inside a request error, the form in which `errorText` looks at the inner
// one; compare the bare refusal row below.
std::exception_ptr other(std::exception_ptr inner) { return ptr(RequestError::wrap(inner)); }

// Keeps one list per kind, so a text sent to the wrong kind of toast turns up in the wrong list.
class RecordingSink : public ToastSink {
public:
    QStringList toasts, errorToasts, infoToasts, successToasts;
    void showToast(const QString &text) override { toasts.append(text); }
    void showErrorToast(const QString &text) override { errorToasts.append(text); }
    void showInfoToast(const QString &text) override { infoToasts.append(text); }
    void showSuccessToast(const QString &text) override { successToasts.append(text); }
};
} // namespace

// Lets exception pointers be table columns; it has to stand at global scope, ahead of their first
// use in addColumn and QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestMyToast : public QObject {
    Q_OBJECT
private slots:
    // The text of the error toast, by error kind and inner error.
    void errorText_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        const QString timeout = QStringLiteral("网络连接超时");
        const QString unknown = QStringLiteral("出现未知错误");
        const QString fallback = QStringLiteral("加载失败");
        QTest::newRow("connect time-out") << ptr(RequestError(RequestErrorKind::connectTimeout, "10000 ms")) << fallback
                                          << timeout;
        QTest::newRow("send time-out") << ptr(RequestError(RequestErrorKind::sendTimeout, "")) << fallback << timeout;
        // With no fallback the time-out text still comes, so it does not depend on the caller
        // giving one.
        QTest::newRow("receive time-out") << ptr(RequestError(RequestErrorKind::receiveTimeout, "")) << kNull << timeout;
        QTest::newRow("cancelled") << ptr(RequestError(RequestErrorKind::cancelled, "")) << fallback << timeout;
        // The expected null wins over the given fallback: here the fallback must not step in.
        QTest::newRow("an upload stopped by the session's end tells nothing")
            << ptr(RequestError::sessionEnded()) << fallback << kNull;
        QTest::newRow("bad status shows its message")
            << ptr(RequestError(RequestErrorKind::badResponse, "Http status error [502]")) << fallback
            << "Http status error [502]";
        QTest::newRow("server refusal shows the server's msg")
            << other(ptr(NotSuccessException(QStringLiteral("余额不足")))) << fallback << QStringLiteral("余额不足");
        QTest::newRow("server refusal without msg shows nothing")
            << other(ptr(NotSuccessException(std::nullopt))) << fallback << kNull;
        QTest::newRow("socket failure") << other(ptr(NetworkSocketError(QNetworkReply::ConnectionRefusedError, "refused")))
                                        << fallback << timeout;
        QTest::newRow("other inner error") << other(ptr(JsonFormatError("bad json"))) << fallback << unknown;
        QTest::newRow("unreadable upload file") << other(ptr(LocalFileError("a.pdf"))) << kNull << unknown;
        QTest::newRow("non-request error uses the fallback") << ptr(JsonTypeError("x")) << fallback << fallback;
        QTest::newRow("non-request error without fallback") << ptr(JsonTypeError("x")) << kNull << kNull;
        // The same exception type gave its own msg when wrapped; bare, it yields the fallback.
        QTest::newRow("a bare refusal is not a request error")
            << ptr(NotSuccessException(QStringLiteral("msg"))) << fallback << fallback;
        // A null pointer holds nothing to rethrow, and rethrowing it is undefined, so this case
        // must end in the fallback without that.
        QTest::newRow("no error at all") << std::exception_ptr() << fallback << fallback;
    }
    void errorText() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // Compares optionals, so nullopt and an empty text count as different results.
        QCOMPARE(MyToast::errorText(error, opt(fallback)), opt(expected));
    }

    // Only a text that is neither null nor empty reaches the error toast.
    void showErrorToast_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("server text") << other(ptr(NotSuccessException(QStringLiteral("已处理")))) << kNull
                                     << QStringList{QStringLiteral("已处理")};
        QTest::newRow("empty server text") << other(ptr(NotSuccessException(QString()))) << kNull << QStringList{};
        QTest::newRow("null server text") << other(ptr(NotSuccessException(std::nullopt))) << kNull << QStringList{};
        // QString() is not the "<null>" mark, so the fallback arrives present but empty, and still
        // nothing is shown.
        QTest::newRow("empty fallback") << ptr(JsonTypeError("x")) << QString() << QStringList{};
    }
    void showErrorToast() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, fallback);
        QFETCH(QStringList, shown);
        RecordingSink sink;
        MyToast::setSink(&sink);
        MyToast::showErrorToast(error, opt(fallback));
        // Cleared before the checks, since a failing QCOMPARE returns at once and would leave
        // `MyToast` pointing at a dead local.
        MyToast::setSink(nullptr);
        QCOMPARE(sink.errorToasts, shown);
        QVERIFY(sink.toasts.isEmpty());
    }

    // Pages and models share the one way to a toast: each kind reaches the sink's own toast, its text as
    // given (an empty text is still shown); without a sink the toasts only go to the console.
    void eachKindReachesItsOwnToast() {
        RecordingSink sink;
        MyToast::setSink(&sink);
        MyToast::show(QStringLiteral("已复制"));
        MyToast::showInfo(QStringLiteral("请输入内容"));
        MyToast::showSuccess(QStringLiteral("下载成功"));
        MyToast::showError(QStringLiteral("下载失败"));
        MyToast::showInfo(QString());
        MyToast::setSink(nullptr);
        QCOMPARE(sink.toasts, QStringList{QStringLiteral("已复制")});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(sink.infoToasts, (QStringList{QStringLiteral("请输入内容"), QString()}));
        QCOMPARE(sink.successToasts, QStringList{QStringLiteral("下载成功")});
        QCOMPARE(sink.errorToasts, QStringList{QStringLiteral("下载失败")});
        MyToast::showSuccess(QStringLiteral("无人接收"));
        // Still 1, from the earlier success toast: the text sent after the sink was cleared did
        // not reach it.
        QCOMPARE(sink.successToasts.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMyToast)
#include "tst_my_toast.moc"
