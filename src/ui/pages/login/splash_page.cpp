#include "ui/pages/login/splash_page.h"
#include "ui/widgets/fill_background.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>

#include "res/theme.h"
#include "ui/app/app_setup.h"
#include "ui/pages/login/user_agree_dialog.h"
#include "ui/pages/root/root_nav.h"
#include "manager/sp_helper.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/user_model.h"

namespace {
std::function<void(int)> g_exit;
}

void SplashPage::setExitHandler(std::function<void(int)> handler) { g_exit = std::move(handler); }

SplashPage::SplashPage(QWidget *parent) : QWidget(parent), _userModel(&UserModel::instance()) {
    setObjectName(QStringLiteral("SplashPage"));
    fillBackground(this, Qt::white);
}

void SplashPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer top(QStringLiteral(":/images/signin/img_splash_top.svg"));
    QSvgRenderer bottom(QStringLiteral(":/images/signin/img_splash_bottom.svg"));
    const QSize ts = top.defaultSize();
    top.render(&p, QRectF((width() - ts.width()) / 2.0, 164, ts.width(), ts.height()));
    const QSize bs = bottom.defaultSize();
    bottom.render(&p, QRectF((width() - bs.width()) / 2.0, height() - 28 - bs.height(), bs.width(), bs.height()));
}

void SplashPage::showEvent(QShowEvent *) {
    if (_started)
        return;
    _started = true;
    // Once the first frame is on the screen (a zero timer from here may run before it is drawn).
    QPointer<SplashPage> self(this);
    appsetup::afterFirstFrame(window(), [self] {
        if (self)
            (void)self->start();
    });
}

QCoro::Task<void> SplashPage::start() {
    QPointer<SplashPage> self(this);
    if (!SpHelper::getUserAgree()) {
        const std::optional<bool> answer = co_await UserAgreeDialog::show(this);
        if (!self)
            co_return;
        if (answer != std::optional<bool>(true)) {
            // Refused (or closed without an answer): the process ends, nothing is stored.
            if (g_exit)
                g_exit(0);
            else
                QCoreApplication::exit(0);
            co_return;
        }
        bool stored = false;
        try {
            stored = co_await SpHelper::setUserAgree();
        } catch (...) {
        }
        if (!stored)
            qDebug().noquote() << "SplashPage: the acceptance could not be stored; it will be asked again";
        if (self)
            rootnav::openAndRemoveAll(self, QStringLiteral("login"));
        co_return;
    }
    if (!_userModel->isLogin()) {
        rootnav::openAndRemoveAll(this, QStringLiteral("login"));
        co_return;
    }
    bool signedIn = false;
    if (Device::isDesktop()) {
        signedIn = co_await _userModel->autoLogin();
    }
    if (!self)
        co_return;
    if (signedIn) {
        (void)CompanySelectModel::instance().preLoad();
        rootnav::openAndRemoveAll(self, QStringLiteral("/"));
    } else {
        rootnav::openAndRemoveAll(self, QStringLiteral("login"));
    }
}
