// The client's entry point: flavour, toolkit, preferences store, then the application root with the
// route "splash" as its only page. Nothing else runs before the first page: no request, no socket,
// and the credential store's token is read only once the first frame is on the screen.
#include <QApplication>
#include <QScreen>

#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "net/api/decode_worker.h"
#include "res/theme.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/router/app_router.h"

int main(int argc, char *argv[]) {
    // 0. Memory the process frees stays with it, for the next large reply (before any thread runs;
    //    this touches nothing of Qt).
    decodeworker::keepMemoryWarm();

    // 1. Flavour: production (a plain setting; nothing of Qt runs for it).
    buildConfig().flavor = Flavor::production;

    // 2. The toolkit, the first Qt call of the process (so platform services are reachable before the
    //    first frame): developer lines on the console only in a developer's build, Chinese throughout,
    //    Qt's own dialogs included, and the one theme.
    const std::unique_ptr<QApplication> app = appsetup::startApplication(argc, argv, appsetup::kThisBuild);
    QApplication::setApplicationName(QStringLiteral("Orvalin律师"));
    AppRouter::registerAll();

    // 3. The preferences store is open before any page or model can read it. Its access token
    //    comes from the credential store after the first frame (step 5); every request waits for it.
    StorageManager::openPreferences(true);

    // 4. The application root: design size, the application-wide models (created on first use by the
    //    pages that need them), and the first route.
    MyApp root;
    root.setWindowTitle(QStringLiteral("Orvalin律师"));
    QSize size(1334, 750);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableGeometry().size();
        if (avail.width() < size.width() || avail.height() < size.height())
            size = size.scaled(avail * 0.9, Qt::KeepAspectRatio);
    }
    // Where the user left the window last time, else the first size.
    if (root.restoreSavedGeometry())
        size = root.size();
    else
        root.resize(size);
    ScreenUtil::init(Device::isDesktop() ? 667 : 375, Device::isDesktop() ? 375 : 667, QSizeF(size),
                     root.devicePixelRatioF());
    root.openInitialRoute(QStringLiteral("splash"));
    root.show();

    // 5. Once the first frame is drawn: the access token from the credential store.
    appsetup::afterFirstFrame(&root, [] { StorageManager::startAccessTokenLoad(); });
    return app->exec();
}
