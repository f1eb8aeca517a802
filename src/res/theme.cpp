#include "res/theme.h"

#include <cmath>

ThemeModel::ThemeModel() : _themeColor(createMaterialColor(Colours::kTheme)) {}

MaterialColor ThemeModel::createMaterialColor(QRgb color) {
    MaterialColor swatch;
    swatch.primary = color;
    const int r = qRed(color), g = qGreen(color), b = qBlue(color);
    double strengths[10] = {0.05};
    for (int i = 1; i < 10; ++i)
        strengths[i] = 0.1 * i;
    for (double s : strengths) {
        const double ds = 0.5 - s;
        auto channel = [ds](int c) {
            const double v = c + (ds < 0 ? c * ds : (255 - c) * ds);
            return static_cast<int>(std::llround(v)) & 0xFF; // halves away from zero, low 8 bits
        };
        swatch.shades.insert(static_cast<int>(std::llround(s * 1000)), qRgba(channel(r), channel(g), channel(b), 255));
    }
    return swatch;
}

bool Device::isWindows() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
bool Device::isLinux() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    return true;
#else
    return false;
#endif
}
bool Device::isMacOS() {
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}
bool Device::isAndroid() {
#ifdef Q_OS_ANDROID
    return true;
#else
    return false;
#endif
}
bool Device::isIOS() {
#ifdef Q_OS_IOS
    return true;
#else
    return false;
#endif
}

namespace {
struct ScreenState {
    bool initialised = false;
    double designWidth = 667, designHeight = 375;
    double pixelRatio = 1, widthPx = 667, heightPx = 375, statusBarPx = 0, textScale = 1;
};
ScreenState &screen() {
    static ScreenState s;
    return s;
}
} // namespace

void ScreenUtil::init(double designWidth, double designHeight, QSizeF windowSize, double pixelRatio,
                      double textScaleFactor, double statusBarHeightPx) {
    auto &s = screen();
    s.initialised = true;
    s.designWidth = designWidth;
    s.designHeight = designHeight;
    s.pixelRatio = pixelRatio > 0 ? pixelRatio : 1;
    s.widthPx = windowSize.width() * s.pixelRatio;
    s.heightPx = windowSize.height() * s.pixelRatio;
    s.statusBarPx = statusBarHeightPx;
    s.textScale = textScaleFactor > 0 ? textScaleFactor : 1;
}
bool ScreenUtil::isInitialised() { return screen().initialised; }
double ScreenUtil::pixelRatio() { return screen().pixelRatio; }
double ScreenUtil::screenWidth() { return screen().widthPx / screen().pixelRatio; }
double ScreenUtil::screenHeight() { return screen().heightPx / screen().pixelRatio; }
double ScreenUtil::statusBarHeight() { return screen().statusBarPx / screen().pixelRatio; }
double ScreenUtil::textScaleFactor() { return screen().textScale; }
double ScreenUtil::scaleWidth() { return screenWidth() / screen().designWidth; }
double ScreenUtil::scaleHeight() { return screenHeight() / screen().designHeight; }

namespace Dimens {
namespace {
double pick(double mobile, double desktop) { return Device::isMobile() ? mobile : desktop; }
} // namespace
double gap_w4() { return pick(w(4), 6); }
double gap_w5() { return pick(w(5), 7); }
double gap_w10() { return pick(w(10), 14); }
double gap_w12() { return pick(w(12), 14); }
double gap_w15() { return pick(w(15), 19); }
double gap_w30() { return pick(w(30), 36); }
double gap_w48() { return pick(w(48), 50); }
double gap_h5() { return pick(h(5), 7); }
double gap_h8() { return pick(h(8), 10); }
double gap_h10() { return pick(h(10), 12); }
double gap_h12() { return pick(h(12), 14); }
double gap_h15() { return pick(h(15), 15); }
double gap_h20() { return pick(h(20), 22); }
double gap_h30() { return pick(h(30), 30); }
double gap_h40() { return pick(h(40), 44); }
} // namespace Dimens

QString Qss::text(const char *colour, double px) {
    return QStringLiteral("color:%1;font-size:%2px;").arg(QLatin1String(colour), QString::number(px));
}

QString Qss::background(QStringView selector, const char *colour) {
    return selector.toString() + QStringLiteral("{background:%1;}").arg(QLatin1String(colour));
}
