#include "ui/app/app_setup.h"

#include <algorithm>
#include <clocale>
#include <langinfo.h>
#include <optional>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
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

// Fusion keeps what it draws (arrows, spin and combo buttons, slider handles) in Qt's pixmap cache
// under keys that hold the identity of the palette it drew with, not its colours. Every widget given a
// palette or a style sheet of its own holds a palette of a new identity, so each new page's scroll
// bars and each opened calendar cached their arrows anew, under keys nothing asked for again, pushing
// the pictures out of the cache. This style hands Fusion one palette for each set of colours.
class SharedPaletteStyle : public QProxyStyle {
public:
    SharedPaletteStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override {
        switch (pe) {
        case PE_IndicatorArrowUp:
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowLeft:
        case PE_IndicatorArrowRight:
        case PE_IndicatorSpinUp:
        case PE_IndicatorSpinDown:
        case PE_IndicatorSpinPlus:
        case PE_IndicatorSpinMinus: {
            // These read nothing but the common part of the option.
            QStyleOption o(*opt);
            o.palette = shared(o.palette);
            QProxyStyle::drawPrimitive(pe, &o, p, w);
            return;
        }
        default:
            QProxyStyle::drawPrimitive(pe, opt, p, w);
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w) const override {
        const auto draw = [&](const QStyleOptionComplex *o) { QProxyStyle::drawComplexControl(cc, o, p, w); };
        if (!withShared<QStyleOptionSlider>(opt, draw) && !withShared<QStyleOptionSpinBox>(opt, draw) &&
            !withShared<QStyleOptionComboBox>(opt, draw) && !withShared<QStyleOptionToolButton>(opt, draw))
            draw(opt);
    }

private:
    template <typename Option, typename Draw>
    bool withShared(const QStyleOptionComplex *opt, Draw draw) const {
        const auto *typed = qstyleoption_cast<const Option *>(opt);
        if (!typed)
            return false;
        Option o(*typed);
        o.palette = shared(o.palette);
        draw(&o);
        return true;
    }

    // The one palette of these colours (a copy of it keeps its identity), in the option's colour group.
    QPalette shared(const QPalette &palette) const {
        QPalette found;
        auto known = std::find_if(_palettes.begin(), _palettes.end(),
                                  [&](const QPalette &k) { return k == palette; });
        if (known != _palettes.end()) {
            found = *known;
        } else {
            // The window's colour sets are few; the bound only keeps a fault from growing it.
            if (_palettes.size() >= 64)
                _palettes.erase(_palettes.begin());
            _palettes.push_back(palette);
            found = palette;
        }
        found.setCurrentColorGroup(palette.currentColorGroup());
        return found;
    }

    mutable std::vector<QPalette> _palettes;
};

bool g_chineseSystemLocale = false;
std::optional<QByteArray> g_userLcAll;

// Until the application has read it: the system locale Qt reads from the environment is zh_CN.
void chineseSystemLocale() {
    if (qEnvironmentVariableIsSet("LC_ALL"))
        g_userLcAll = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    g_chineseSystemLocale = true;
}

// The user's environment back, and the C library's locale from it: the application took zh_CN as it
// started, where that is installed. The character set stays UTF-8, as the application chose it.
void userLocaleBack() {
    if (g_userLcAll)
        qputenv("LC_ALL", *g_userLcAll);
    else
        qunsetenv("LC_ALL");
    g_userLcAll.reset();
    g_chineseSystemLocale = false;
    // A locale of the user's that is not installed: the C locale, as the C library starts in.
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C");
    if (qstricmp(nl_langinfo(CODESET), "UTF-8") == 0 || qstricmp(nl_langinfo(CODESET), "utf8") == 0)
        return;
    // The user's locale in UTF-8, else the C locale in UTF-8.
    QByteArray ctype = std::setlocale(LC_CTYPE, nullptr);
    ctype.truncate(std::min(ctype.indexOf('.') < 0 ? ctype.size() : ctype.indexOf('.'),
                            ctype.indexOf('@') < 0 ? ctype.size() : ctype.indexOf('@')));
    for (const QByteArray &name : {ctype + ".UTF-8", QByteArray("C.UTF-8"), QByteArray("C.utf8")})
        if (std::setlocale(LC_CTYPE, name.constData()))
            return;
}

} // namespace

namespace appsetup {

std::unique_ptr<QApplication> startApplication(int &argc, char **argv, Console console) {
    // First of all: nothing of Qt has asked for the system locale yet.
    chineseSystemLocale();
    setUpConsole(console);
    auto app = std::make_unique<QApplication>(argc, argv);
    installChinese(*app);
    applyTheme(*app);
    return app;
}

void afterFirstFrame(QWidget *window, std::function<void()> then) {
    new FirstFrameWatch(window, std::move(then));
}

void setUpConsole(Console console) {
    QLoggingCategory::setFilterRules(console == Console::release ? QStringLiteral("*.debug=false") : QString());
}

void installChinese(QApplication &app) {
    if (g_chineseSystemLocale) {
        // Qt has read it while the application started (read once more here, should it not have).
        (void)QLocale::system().name();
        userLocaleBack();
    }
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
    app.setStyle(new SharedPaletteStyle);
}

} // namespace appsetup
