#include "ui/app/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "res/theme.h"

namespace {

// Watches the application's events for the first paint of a widget of one window.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget *window, std::function<void()> then) : _window(window), _then(std::move(then)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { fire(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_fired) {
            const auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (!_window || widget->window() == _window)) {
                // After the frame: once the paint events of this round are through.
                QTimer::singleShot(0, this, [this] { fire(); });
            }
        }
        return false;
    }

private:
    void fire() {
        if (_fired)
            return;
        _fired = true;
        qApp->removeEventFilter(this);
        if (_then)
            _then();
        deleteLater();
    }

    QPointer<QWidget> _window;
    std::function<void()> _then;
    bool _fired = false;
};

} // namespace

namespace appsetup {

void afterFirstFrame(QWidget *window, std::function<void()> then) {
    new FirstFrameWatch(window, std::move(then));
}

void installChinese(QApplication &app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}

void applyTheme(QApplication &app) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("sans-serif")});
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(f);
    QPalette pal = app.palette();
    // One light theme, whatever the system's dark setting.
    pal.setColor(QPalette::Window, Colours::argb(Colours::kDivider));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, Colours::argb(Colours::kSelectedRow));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Button, Qt::white);
    pal.setColor(QPalette::Highlight, Colours::argb(Colours::kTheme));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Colours::argb(Colours::kPlaceholderGrey));
    pal.setColor(QPalette::Link, Colours::argb(Colours::kTheme));
    pal.setColor(QPalette::ToolTipBase, Qt::white);
    pal.setColor(QPalette::ToolTipText, Qt::black);
    app.setPalette(pal);
    app.setStyle(QStringLiteral("Fusion"));
}

} // namespace appsetup
