#pragma once
// What the personal centre's page tests share: a signed-in user over the loopback platform, a main
// window, clicks, toasts, the side window on top and screenshots.
#include "../../../view_model/mine/mine_fixture.h"
#include "../../widgets/file_fixtures.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QtTest>

namespace mineui {

// A page that rebuilds while the click waits for its widget to show deletes the widget: that
// fails the test instead of touching a deleted object.
inline void click(QWidget *w) {
    QVERIFY(w);
    QPointer<QWidget> alive(w);
    QTRY_VERIFY(alive && alive->isVisible());
    QTest::mouseClick(alive, Qt::LeftButton, {}, alive->rect().center());
}

// A small picture of one colour, as the platform sends an avatar: its colour tells which picture a view shows.
inline QByteArray solidPng(QColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool toastShown(MyApp *app, const QString &text) {
    for (const Toast *t : app->toasts()->visibleToasts())
        if (t->text() == text)
            return true;
    return false;
}

// The overlay on top of the root stack as T; null when the top is something else.
template <class T>
T *top(MyApp *app) {
    Route *r = app->rootStack()->top();
    return r ? qobject_cast<T *>(r->widget()) : nullptr;
}

// The page of the side window on top, as T.
template <class T>
T *sidePage(MyApp *app) {
    auto *side = top<SideWindow>(app);
    return side ? qobject_cast<T *>(side->page()) : nullptr;
}

// Grabs the window into /tmp/shots/mine when SCREENSHOT_DIR is set (or into that folder).
inline void shot(QWidget *window, const QString &name) {
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    testsupport::settleForPicture();
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The test process's store, credential store and platform.
inline void prepare(PlatformServer &server) {
    QVERIFY(testsupport::startPlatform(server));
    QVERIFY(testsupport::startSessionStore());
    PageStack::setAnimationsEnabled(false);
    ToastLayer::setDurations(20000, 20000);
}

} // namespace mineui
