// Centre dialogs and their buttons, the text input dialog, the blocking alert, toasts and the busy
// overlay.
#include <QtTest>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <QCoroTimer>

#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/watermark.h"
#include "ui/widgets/widget_row_list.h"
#include "view_model/base/my_toast.h"

namespace {
struct Outcome {
    bool done = false;
    std::optional<QVariant> value;
    QStringList order;
};

QCoro::Task<> awaitDialog(QWidget *content, QWidget *opener, std::function<void()> confirm, CenterDialogOptions o,
                          std::shared_ptr<Outcome> out) {
    out->value = co_await showCenterDialog<QVariant>(content, opener, std::move(confirm), o);
    out->done = true;
}

QCoro::Task<> awaitText(QWidget *opener, std::optional<QString> content, std::shared_ptr<Outcome> out) {
    const auto text = co_await showTextInputDialog(opener, QStringLiteral("请输入备注"), QStringLiteral("备注"), content);
    if (text)
        out->value = QVariant(*text);
    out->done = true;
}

QCoro::Task<> awaitAlert(QWidget *opener, CenterAlertOptions o, std::shared_ptr<Outcome> out) {
    co_await CenterAlert::show(opener, QStringLiteral("知道了"), QStringLiteral("账户安全提示"), std::move(o));
    out->order << QStringLiteral("resumed");
    out->done = true;
}

QStringList pagekitTexts(QWidget *w) {
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}

QCoro::Task<int> delayed(int ms, int value, bool fail) {
    // QCoro's own sleep: awaiting QTimer::timeout through the signal awaiter binds Qt's private
    // signal tag to a null reference, which UBSan rightly reports.
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (fail)
        throw std::runtime_error("task failed");
    co_return value;
}

QCoro::Task<> underOverlay(int ms, int value, bool fail, std::shared_ptr<Outcome> out) {
    try {
        const int v = co_await showProgressDialog<int>([=] { return delayed(ms, value, fail); });
        out->value = QVariant(v);
    } catch (const std::runtime_error &e) {
        out->order << QString::fromUtf8(e.what());
    }
    out->done = true;
}

// Whether `a` is painted over `b`: below their nearest common ancestor, the branch holding `a` comes
// later among its siblings (a parent's children are in stacking order, the topmost last).
bool stacksAbove(const QWidget *a, const QWidget *b) {
    for (const QWidget *x = a; x; x = x->parentWidget()) {
        const QWidget *parent = x->parentWidget();
        if (!parent || !parent->isAncestorOf(b))
            continue;
        const QWidget *y = b;
        while (y->parentWidget() != parent)
            y = y->parentWidget();
        const QObjectList &order = parent->children();
        return order.indexOf(const_cast<QWidget *>(x)) > order.indexOf(const_cast<QWidget *>(y));
    }
    return false;
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private:
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;

    template <typename T>
    T *topOverlay() {
        auto *r = _app->rootStack()->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
    }

    void init() {
        _app = new MyApp;
        _app->resize(1200, 700);
        _page = new QWidget;
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }

    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    void centreDialogButtonsAndBarrier_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("barrier") << "barrier" << true << QVariant();
        QTest::newRow("cancel without onLeftPressed") << "cancel" << true << QVariant();
        QTest::newRow("confirm that closes with a value") << "confirmCloses" << true << QVariant(QStringLiteral("甲"));
        QTest::newRow("confirm that does not close") << "confirmStays" << false << QVariant();
        QTest::newRow("escape") << "escape" << true << QVariant();
    }
    void centreDialogButtonsAndBarrier() {
        QFETCH(QString, action);
        QFETCH(bool, closed);
        QFETCH(QVariant, expected);
        auto *content = new QLabel(QStringLiteral("请选择"));
        int confirms = 0;
        auto out = std::make_shared<Outcome>();
        auto task = awaitDialog(content, _page, [&, content, action] {
            ++confirms;
            if (action == "confirmCloses")
                DialogHelper::close(content, QStringLiteral("甲"));
        }, {}, out);
        auto *dlg = topOverlay<CenterDialog>();
        QVERIFY(dlg);
        QCOMPARE(dlg->card()->size(), QSize(400, 350)); // the default size
        QCOMPARE(dlg->buttons()->leftButton()->accessibleName(), QStringLiteral("取消"));
        QCOMPARE(dlg->buttons()->rightButton()->accessibleName(), QStringLiteral("确认"));
        if (action == "barrier")
            QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(5, 5));
        else if (action == "cancel")
            QTest::mouseClick(dlg->buttons()->leftButton(), Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        if (closed) {
            QTRY_VERIFY(out->done);
            QCOMPARE(out->value.has_value(), expected.isValid());
            if (expected.isValid())
                QCOMPARE(*out->value, expected);
        } else {
            QTest::qWait(20); // it may not close within 20 ms
            QVERIFY(!out->done);
            QCOMPARE(confirms, 1);
            QVERIFY(topOverlay<CenterDialog>());
        }
    }

    void centreDialogCustomCancelAndSize() {
        bool left = false;
        CenterDialogOptions o;
        o.width = 300;
        o.height = 200;
        o.onLeftPressed = [&] { left = true; };
        openCenterDialog(new QWidget, _page, [] {}, o);
        auto *dlg = topOverlay<CenterDialog>();
        QCOMPARE(dlg->card()->size(), QSize(300, 200));
        QTest::mouseClick(dlg->buttons()->leftButton(), Qt::LeftButton);
        QVERIFY(left);
        QVERIFY(topOverlay<CenterDialog>()); // a custom cancel action decides itself whether to close
    }

    void textInputDialog_data() {
        QTest::addColumn<QString>("prefill");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty field refuses") << "" << "" << false;
        QTest::newRow("spaces are handed over as typed") << "" << "   " << true;
        QTest::newRow("prefilled text comes back unchanged") << " 原有备注 " << "" << true;
        QTest::newRow("typing goes on after the prefilled text") << " 原有备注 " << "ok" << true;
    }
    void textInputDialog() {
        QFETCH(QString, prefill);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        auto out = std::make_shared<Outcome>();
        auto task = awaitText(_page, prefill.isEmpty() ? std::nullopt : std::optional<QString>(prefill), out);
        auto *dlg = topOverlay<CenterDialog>();
        QCOMPARE(dlg->card()->size(), QSize(400, 300));
        // A screen reader names the dialog by the title it shows.
        QCOMPARE(QAccessible::queryAccessibleInterface(dlg)->text(QAccessible::Name), QStringLiteral("备注"));
        auto *field = dlg->findChild<QPlainTextEdit *>(QStringLiteral("textInputField"));
        QVERIFY(field);
        // The keyboard is in the field as soon as the dialog is open: what is typed at once arrives.
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        if (accepted) {
            QTRY_VERIFY(out->done);
            QCOMPARE(out->value->toString(), prefill + typed);
        } else {
            QTest::qWait(20); // it may not close within 20 ms
            QVERIFY(!out->done);
            const auto toasts = _app->toasts()->visibleToasts();
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.first()->text(), QStringLiteral("请输入内容"));
            QCOMPARE(toasts.first()->kind(), Toast::Kind::info);
        }
    }

    void alertThatCannotBeDismissed() {
        // Opened from inside a side window: the alert lies over the whole window.
        auto *inner = new QWidget;
        DialogHelper::openRightWindow(inner, _page, QStringLiteral("详情"));
        auto out = std::make_shared<Outcome>();
        CenterAlertOptions o;
        o.dismissible = false;
        o.content = QStringLiteral("您的账号已在其他设备登录");
        o.confirmCallback = [out] { out->order << QStringLiteral("confirm"); };
        auto task = awaitAlert(inner, o, out);
        auto *alert = topOverlay<CenterAlert>();
        QVERIFY(alert);
        QCOMPARE(alert->parentWidget(), _app->rootStack());
        QVERIFY(!alert->cancelButton());
        QCOMPARE(alert->confirmButton()->width(), alert->contentRect().width()); // one button, full width
        QTest::mouseClick(alert, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(alert, Qt::Key_Escape);
        QTest::qWait(20); // it may not close within 20 ms
        QVERIFY(topOverlay<CenterAlert>());
        QVERIFY(!out->done);
        QTest::keyClick(alert->confirmButton(), Qt::Key_Return); // keyboard reaches the button
        QTRY_VERIFY(out->done);
        QCOMPARE(out->order, (QStringList{QStringLiteral("confirm"), QStringLiteral("resumed")}));
        QVERIFY(qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())); // the side window stays
    }

    // Tab and Shift+Tab go round the topmost overlay's own controls; the covered page never gets the
    // keyboard, and it gets it back when the overlay closes.
    void tabCyclesInsideTheTopmostOverlay_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("centre dialog") << "dialog";
        QTest::newRow("alert") << "alert";
        QTest::newRow("alert over a side window") << "alertOverSideWindow";
    }
    void tabCyclesInsideTheTopmostOverlay() {
        QFETCH(QString, kind);
        auto *below = new QLineEdit(_page);
        below->show();
        below->setFocus();
        QTRY_VERIFY(below->hasFocus());
        QSet<QWidget *> own;
        ModalOverlay *overlay = nullptr;
        if (kind == "dialog") {
            auto *content = new QLineEdit;
            openCenterDialog(content, _page, [] {});
            auto *dlg = topOverlay<CenterDialog>();
            own = {content, dlg->buttons()->leftButton(), dlg->buttons()->rightButton()};
            overlay = dlg;
        } else {
            if (kind == "alertOverSideWindow") {
                auto *inner = new QLineEdit;
                DialogHelper::openRightWindow(inner, _page, QStringLiteral("详情"));
                inner->setFocus();
            }
            CenterAlertOptions o;
            o.cancel = QStringLiteral("取消");
            o.content = QStringLiteral("确定提交吗？");
            CenterAlert::open(_page, QStringLiteral("确定"), QStringLiteral("提示"), o);
            auto *alert = topOverlay<CenterAlert>();
            own = {alert->cancelButton(), alert->confirmButton()};
            overlay = alert;
        }
        QVERIFY(own.contains(QApplication::focusWidget()) || QApplication::focusWidget() == overlay);
        for (const bool forward : {true, false}) {
            QSet<QWidget *> seen;
            for (int i = 0; i < 2 * own.size() + 1; ++i) {
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                QVERIFY2(own.contains(QApplication::focusWidget()), qPrintable(QStringLiteral("left at %1").arg(i)));
                seen << QApplication::focusWidget();
            }
            QCOMPARE(seen, own);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!topOverlay<ModalOverlay>() || (kind == "alertOverSideWindow" && topOverlay<SideWindow>()));
        if (kind == "alertOverSideWindow") {
            // Back in the side window, where the keyboard was; Escape then closes it too.
            QTRY_VERIFY(topOverlay<SideWindow>()->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
        QTRY_VERIFY(below->hasFocus());
    }

    // A side window whose content is a list of widget rows keeps Tab inside it (the list hands the
    // keyboard on to the window's next control, never to the page below), and the keyboard returns to
    // the opener when it closes.
    void sideWindowWithWidgetRowsKeepsTab() {
        auto *opener = new QPushButton(QStringLiteral("打开"), _page);
        auto *below = new QLineEdit(_page);
        opener->show();
        below->show();
        opener->setFocus();
        QTRY_VERIFY(opener->hasFocus());
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        auto *list = new WidgetRowList;
        col->addWidget(list);
        QSet<QWidget *> own;
        for (int r = 0; r < 3; ++r) {
            auto *b = new QPushButton(QStringLiteral("接单 %1").arg(r));
            list->addRow(b, 40, b->text());
            own << b;
        }
        auto *field = new QLineEdit;
        col->addWidget(field);
        own << field;
        DialogHelper::openRightWindow(content, opener, QStringLiteral("详情"));
        auto *side = topOverlay<SideWindow>();
        QVERIFY(side);
        own << side->closeButton();
        QTRY_VERIFY(side->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == side);
        for (const bool forward : {true, false}) {
            QSet<QWidget *> seen;
            for (int i = 0; i < 2 * own.size() + 1; ++i) {
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                QWidget *f = QApplication::focusWidget();
                QVERIFY2(f == list || own.contains(f), qPrintable(QStringLiteral("left at %1: %2").arg(i).arg(
                                                                    f ? f->metaObject()->className() : "none")));
                seen << f;
            }
            QVERIFY(seen.contains(side->closeButton()));
            QVERIFY(seen.contains(field));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
        QTRY_VERIFY(opener->hasFocus());
    }

    // Closing a side window that holds what the user typed or picked asks first; "否" keeps the window
    // and the input, and gives the keyboard back to the control that had it (however the window was
    // closed: a press on the barrier or a click on the close button takes it nowhere else); "是"
    // closes it. Untouched fields and a search box close it at once.
    void closingSideWindowWithInputAsks_data() {
        QTest::addColumn<QString>("typed");      // into the form's field
        QTest::addColumn<QString>("searched");   // into the search box
        QTest::addColumn<QString>("how");        // button (a click), buttonKey (Tab to it, Space), escape, barrier
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("focusedAtClose"); // field or search: where the user was when closing
        QTest::newRow("untouched, close button") << "" << "" << "button" << false << "field";
        QTest::newRow("search only, Escape") << "" << "工商" << "escape" << false << "field";
        QTest::newRow("typed, close button") << "6222 0000" << "" << "button" << true << "field";
        QTest::newRow("typed, close button by keyboard") << "6222 0000" << "" << "buttonKey" << true << "field";
        QTest::newRow("typed, Escape") << "张三" << "" << "escape" << true << "field";
        QTest::newRow("typed, barrier") << "张三" << "工商" << "barrier" << true << "field";
        QTest::newRow("typed, in the search box, barrier") << "张三" << "工商" << "barrier" << true << "search";
        QTest::newRow("typed, in the search box, close button") << "张三" << "" << "button" << true << "search";
    }
    void closingSideWindowWithInputAsks() {
        QFETCH(QString, typed);
        QFETCH(QString, searched);
        QFETCH(QString, how);
        QFETCH(bool, asks);
        QFETCH(QString, focusedAtClose);
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        auto *searchView = new CommonSearchView(QStringLiteral("请输入银行名称"), {});
        QLineEdit *search = searchView->field();
        auto *field = new QLineEdit;
        col->addWidget(searchView);
        col->addWidget(field);
        DialogHelper::openRightWindow(content, _page, QStringLiteral("添加银行卡"));
        auto *side = topOverlay<SideWindow>();
        QVERIFY(side);
        for (auto [w, text] : {std::pair<QLineEdit *, QString>{search, searched}, {field, typed}}) {
            w->setFocus();
            QTRY_VERIFY(w->hasFocus());
            if (!text.isEmpty())
                w->insert(text); // typed through the input method
        }
        if (focusedAtClose == "search") {
            search->setFocus();
            QTRY_VERIFY(search->hasFocus());
        }
        if (how == "buttonKey") {
            for (int i = 0; i < 4 && QApplication::focusWidget() != side->closeButton(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), side->closeButton());
        }
        QCOMPARE(side->holdsTypedInput(), asks);
        QWidget *const focused = QApplication::focusWidget();
        const auto close = [&] {
            if (how == "button")
                QTest::mouseClick(side->closeButton(), Qt::LeftButton);
            else if (how == "buttonKey")
                QTest::keyClick(side->closeButton(), Qt::Key_Space);
            else if (how == "escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(side, Qt::LeftButton, {}, QPoint(5, 5));
        };
        close();
        if (!asks) {
            QTRY_COMPARE(_app->rootStack()->depth(), 1);
            return;
        }
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = topOverlay<CenterAlert>()));
        QVERIFY(pagekitTexts(alert).contains(QStringLiteral("当前页面存在未提交的数据，是否要关闭页面。")));
        // The keyboard starts on "否": Enter keeps what was typed.
        QTRY_COMPARE(QApplication::focusWidget(), alert->cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(topOverlay<SideWindow>() == side);
        QCOMPARE(field->text(), typed);
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        // Closed again by its button once the answer is back (a close while it is on its way does
        // nothing): asks again, and "是" closes.
        QTRY_VERIFY((side->closeButton()->click(), alert = topOverlay<CenterAlert>()));
        alert->confirmButton()->click();
        QTRY_COMPARE(_app->rootStack()->depth(), 1);
    }

    // The blocking alert lies over the watermark and the toasts, also over toasts that come after it,
    // so that its title and button stay readable after a 401.
    void alertLiesAboveWatermarkAndToasts() {
        WatermarkUtil::setUserReader([] { return std::optional<WatermarkUser>(WatermarkUser{QStringLiteral("张三"), QStringLiteral("13800001234")}); });
        WatermarkUtil::addWatermark(_page);
        QVERIFY(WatermarkUtil::current());
        MyToast::show(QStringLiteral("登录已失效"));
        CenterAlertOptions o;
        o.dismissible = false;
        o.content = QStringLiteral("登录已失效");
        CenterAlert::open(_page, QStringLiteral("知道了"), QStringLiteral("账户安全提示"), o);
        auto *alert = topOverlay<CenterAlert>();
        MyToast::showErrorToast(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("出现未知错误"));
        const QObjectList order = _app->rootStack()->children();
        const auto above = [&](QObject *top, QObject *under) { return order.indexOf(top) > order.indexOf(under); };
        QVERIFY(above(alert, WatermarkUtil::current()));
        QVERIFY(above(alert, _app->toasts()));
        QVERIFY(above(WatermarkUtil::current(), _page)); // still over the pages
        QVERIFY(above(_app->toasts(), _page));
        // What the eye sees: the card's pixels are the card's, not a toast's or the watermark's.
        const QImage shot = _app->grab().toImage();
        const QRect card = alert->contentRect();
        QCOMPARE(shot.pixelColor(card.left() + 6, card.center().y()), QColor(Qt::white));
        WatermarkUtil::removeWatermark();
        WatermarkUtil::setUserReader({});
    }

    // A screen reader hears the alert as an alert named by its title; a barrier that cannot be
    // dismissed offers no "关闭", one that can offers it as an action, not as a button.
    void overlaysAsAScreenReaderSeesThem_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("not dismissible") << false;
        QTest::newRow("dismissible") << true;
    }
    void overlaysAsAScreenReaderSeesThem() {
        QFETCH(bool, dismissible);
        CenterAlertOptions o;
        o.dismissible = dismissible;
        o.content = QStringLiteral("该账号已在其他设备上登录，请重新登录！");
        CenterAlert::open(_page, QStringLiteral("知道了"), QStringLiteral("账户安全提示"), o);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(topOverlay<CenterAlert>());
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::AlertMessage);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("账户安全提示"));
        QCOMPARE(a->text(QAccessible::Description), o.content.value());
        QVERIFY(a->actionInterface());
        QCOMPARE(a->actionInterface()->actionNames().contains(QStringLiteral("关闭")), dismissible);
        if (dismissible) {
            a->actionInterface()->doAction(QStringLiteral("关闭"));
            QTRY_COMPARE(_app->rootStack()->depth(), 1);
        }

        openCenterDialog(new QLabel(QStringLiteral("请选择")), _page, [] {});
        QAccessibleInterface *d = QAccessible::queryAccessibleInterface(topOverlay<CenterDialog>());
        QCOMPARE(d->role(), QAccessible::Dialog);
        QVERIFY(d->text(QAccessible::Name) != QStringLiteral("关闭"));
    }

    void alertWithCancelAndContentWidget() {
        auto out = std::make_shared<Outcome>();
        CenterAlertOptions o;
        o.cancel = QStringLiteral("取消");
        o.content = QStringLiteral("不应显示");
        o.contentWidget = new QLabel(QStringLiteral("自定义内容"));
        o.cancelCallback = [out] { out->order << QStringLiteral("cancel"); };
        auto task = awaitAlert(_page, o, out);
        auto *alert = topOverlay<CenterAlert>();
        QVERIFY(!alert->findChild<QLabel *>(QStringLiteral("centerAlertContent")));
        QCOMPARE(alert->cancelButton()->accessibleName(), QStringLiteral("取消"));
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->order, (QStringList{QStringLiteral("cancel"), QStringLiteral("resumed")}));
    }

    void twoToastsShownTogetherAreBothReadable() {
        MyToast::show(QStringLiteral("登录成功"));
        MyToast::show(QStringLiteral("第二条提示，比第一条更长一些"));
        MyToast::show(std::nullopt); // nothing
        const auto toasts = _app->toasts()->visibleToasts();
        QCOMPARE(toasts.size(), 2);
        QVERIFY(!toasts[0]->geometry().intersects(toasts[1]->geometry()));
        for (auto *t : toasts) {
            QVERIFY(_app->rect().contains(t->geometry()));
            QVERIFY(t->isVisible());
            QFontMetrics fm(t->font());
            Q_UNUSED(fm);
            QVERIFY(t->width() >= t->sizeHint().width());
        }
        MyToast::show(QString()); // an empty text is still a toast
        QCOMPARE(_app->toasts()->visibleToasts().size(), 3);
        QVERIFY(_app->toasts()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Toasts and the busy ring stand at the window's centre, over any side window, whether it was opened
    // from the main window's root page or from a page of a tab's own stack (the 个人信息 form, a case's
    // 案件状态更新), where a side window at the right leaves the centre outside it.
    void toastAndRingStandAtTheWindowsCentre_data() {
        QTest::addColumn<QString>("opener"); // "none", "root page", "tab page"
        QTest::newRow("no side window") << "none";
        QTest::newRow("side window of the root page") << "root page";
        QTest::newRow("side window of a tab's page") << "tab page";
    }
    void toastAndRingStandAtTheWindowsCentre() {
        QFETCH(QString, opener);
        const QRect window(_app->mapToGlobal(QPoint(0, 0)), _app->size());
        SideWindow *side = nullptr;
        if (opener != u"none") {
            QWidget *from = _page;
            if (opener == u"tab page") {
                // A tab as the main window holds one: a stack of its own beside the rail.
                auto *tabs = new QWidget;
                auto *row = new QHBoxLayout(tabs);
                row->setContentsMargins(114, 0, 0, 0);
                auto *tabStack = new PageStack;
                row->addWidget(tabStack);
                _app->rootStack()->push(tabs, RouteTransition::none);
                from = new QWidget;
                tabStack->push(from, RouteTransition::none);
                QTRY_VERIFY(from->isVisible());
            }
            DialogHelper::openRightWindow(new QLabel(QStringLiteral("个人信息")), from, QStringLiteral("个人信息"));
            QTRY_VERIFY((side = _app->findChild<SideWindow *>()) && side->isVisible() && side->progress() >= 1);
            const QRect content(side->mapToGlobal(side->contentRect().topLeft()), side->contentRect().size());
            QVERIFY(!content.contains(window.center())); // centred on it, a message would stand elsewhere
        }
        const auto describe = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        const auto centred = [&](const QRect &r) {
            return std::abs(r.center().x() - window.center().x()) <= 1 && std::abs(r.center().y() - window.center().y()) <= 1;
        };
        {
            LoadingOverlay::Hold busy(QStringLiteral("上传中 42%"));
            LoadingOverlay *overlay = _app->loading();
            QVERIFY(overlay->isVisible());
            const QRect box(overlay->mapToGlobal(overlay->boxRect().topLeft().toPoint()),
                            overlay->boxRect().size().toSize());
            QVERIFY2(centred(box), qPrintable(QStringLiteral("ring at %1 in %2").arg(describe(box), describe(window))));
            if (side)
                QVERIFY(stacksAbove(overlay, side));
        }
        MyToast::showInfo(QStringLiteral("请上传身份证正面照片，并确认照片中的文字清晰可辨、没有反光"));
        const auto toasts = _app->toasts()->visibleToasts();
        QCOMPARE(toasts.size(), 1);
        const QRect toast(toasts[0]->mapToGlobal(QPoint(0, 0)), toasts[0]->size());
        QVERIFY2(window.contains(toast) && centred(toast),
                 qPrintable(QStringLiteral("toast at %1 in %2").arg(describe(toast), describe(window))));
        if (side)
            QVERIFY(stacksAbove(toasts[0], side));
    }

    void busyOverlayHeldByOverlappingTasks() {
        LoadingOverlay *overlay = _app->loading();
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        auto t1 = underOverlay(30, 1, false, first);
        auto t2 = underOverlay(120, 2, true, second);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->holders(), 2);
        QTRY_VERIFY(first->done);
        QCOMPARE(first->value, std::optional<QVariant>(QVariant(1)));
        QVERIFY(overlay->isVisible()); // the second task still runs
        QTRY_VERIFY(second->done);
        QCOMPARE(second->order, QStringList{QStringLiteral("task failed")}); // its error reaches the caller
        QVERIFY(!overlay->isVisible());
        QCOMPARE(overlay->holders(), 0);
    }

    void busyOverlayHidesOnTap() {
        auto out = std::make_shared<Outcome>();
        auto t = underOverlay(80, 5, false, out);
        QVERIFY(_app->loading()->isVisible());
        QTest::mouseClick(_app->loading(), Qt::LeftButton);
        QVERIFY(!_app->loading()->isVisible());
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, std::optional<QVariant>(QVariant(5)));
    }

    void bottomButtons() {
        int left = 0, right = 0;
        AppBottomButtons both(QStringLiteral("取消"), QStringLiteral("确认"), [&] { ++left; }, [&] { ++right; });
        both.resize(400, 60);
        both.show();
        QVERIFY(QTest::qWaitForWindowExposed(&both));
        QCOMPARE(both.leftButton()->width(), both.rightButton()->width());
        QTest::mouseClick(both.leftButton(), Qt::LeftButton);
        both.rightButton()->setFocus();
        QTest::keyClick(both.rightButton(), Qt::Key_Space);
        QCOMPARE(left, 1);
        QCOMPARE(right, 1);

        AppBottomButtons onlyRight(QString(), QStringLiteral("提交"), {}, [&] { ++right; });
        onlyRight.resize(400, 60);
        onlyRight.show();
        QVERIFY(!onlyRight.leftButton());
        QCOMPARE(onlyRight.rightButton()->width(), 400 - 28);

        int taps = 0;
        AppBottomButton disabled(QStringLiteral("提交"), [&] { ++taps; }, false);
        disabled.resize(400, 60);
        disabled.show();
        QTest::mouseClick(disabled.button(), Qt::LeftButton);
        QCOMPARE(taps, 0);
        QVERIFY(!disabled.button()->isEnabled());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
