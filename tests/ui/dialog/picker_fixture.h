#pragma once
// What the picker tests share: the application window with one page on its root stack, the
// overlay on top of it, and a picture of the window when SCREENSHOT_DIR names a folder.
#include <QLabel>
#include <QTest>

#include "ui/app/my_app.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "support/ui_waits.h"

namespace pickertest {

struct Window {
    MyApp *app = nullptr;
    QWidget *page = nullptr;

    // A 1400 by 900 window showing a page titled `title`.
    bool open(const QString &title) {
        app = new MyApp;
        app->resize(1400, 900);
        page = new QWidget;
        auto *label = new QLabel(title, page);
        label->move(40, 40);
        app->rootStack()->push(page, RouteTransition::none);
        app->show();
        return QTest::qWaitForWindowExposed(app);
    }
    void close() {
        delete app;
        app = nullptr;
        page = nullptr;
    }
    template <typename T>
    T *top() const {
        auto *r = app->rootStack()->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        testsupport::settleForPicture();
        app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// Ends a centre dialog the way a row of a test table names it: "cancel", "barrier", or anything
// else for "确认".
inline void closeDialog(CenterDialog *dlg, const QString &action) {
    if (action == QLatin1String("cancel"))
        QTest::mouseClick(dlg->buttons()->leftButton(), Qt::LeftButton);
    else if (action == QLatin1String("barrier"))
        QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
}

} // namespace pickertest
