#pragma once
// The one light theme, the platform tests, screen scaling from the design size, and the named gaps.
#include <QColor>
#include <QMap>
#include <QSizeF>

namespace Colours {
inline constexpr QRgb kTheme = 0xFF62B9F6;       // the application's blue
inline constexpr QRgb kLabelGrey = 0x993C3C43;   // labels and values
inline constexpr QRgb kDivider = 0xFFEDEDED;     // dividers and page backgrounds
inline constexpr QRgb kHover = 0xFFEFEFEF;
inline constexpr QRgb kSelectedRow = 0xFFF7F7F7;
inline constexpr QRgb kDisabledGrey = 0xFFD6D7DC;
inline constexpr QRgb kError = 0xFFF44336;
inline constexpr QRgb kBarrier = 0x8A000000;     // black at 54 %
inline constexpr QRgb kToastBackground = 0xDD000000;
inline constexpr QRgb kStateGrey = 0xFF9E9E9E;
inline QColor argb(QRgb v) { return QColor::fromRgba(v); }
} // namespace Colours

struct MaterialColor {
    QRgb primary = 0;
    QMap<int, QRgb> shades; // 50, 100, 200 ... 900
    QRgb operator[](int shade) const { return shades.value(shade, primary); }
};

class ThemeModel {
public:
    ThemeModel(); // reads "kThemeUserDarkMode" nowhere: the theme is fixed, one light theme
    static MaterialColor createMaterialColor(QRgb color);
    const MaterialColor &themeColor() const { return _themeColor; }
    static bool isDark() { return false; }

private:
    MaterialColor _themeColor;
};

struct Device {
    static bool isWindows();
    static bool isLinux();
    static bool isMacOS();
    static bool isAndroid();
    static bool isIOS();
    static bool isDesktop() { return isWindows() || isLinux() || isMacOS(); }
    static bool isMobile() { return isAndroid() || isIOS(); }
};

// Lengths scale from the design size to the window measured once at start; later resizes do not
// change them. Fonts scale by the ratio of widths and never follow the platform's text scale.
class ScreenUtil {
public:
    static void init(double designWidth, double designHeight, QSizeF windowSize, double pixelRatio = 1.0,
                     double textScaleFactor = 1.0, double statusBarHeightPx = 0);
    static bool isInitialised();
    static double pixelRatio();
    static double screenWidth();
    static double screenHeight();
    static double statusBarHeight();
    static double textScaleFactor();
    static double scaleWidth();
    static double scaleHeight();
    static double scaleText() { return scaleWidth(); }
    static double setWidth(double v) { return v * scaleWidth(); }
    static double setHeight(double v) { return v * scaleHeight(); }
    static double setSp(double fontSize) { return fontSize * scaleText() / textScaleFactor(); }
};

// The size extensions of the design: 10_w style is not worth a literal operator here.
inline double w(double v) { return ScreenUtil::setWidth(v); }
inline double h(double v) { return ScreenUtil::setHeight(v); }
inline double sp(double v) { return ScreenUtil::setSp(v); }

namespace Dimens {
double gap_w4();
double gap_w5();
double gap_w10();
double gap_w12();
double gap_w15();
double gap_w30();
double gap_w48();
double gap_h5();
double gap_h8();
double gap_h10();
double gap_h12();
double gap_h15();
double gap_h20();
double gap_h30();
double gap_h40();
inline constexpr double font_sp10 = 10, font_sp12 = 12, font_sp14 = 14, font_sp15 = 15, font_sp16 = 16,
                        font_sp17 = 17, font_sp18 = 18, font_sp24 = 24;
// A side window never narrower than this while the window allows (its rows keep label and value).
inline constexpr int side_window_min_w = 400;
// Below this width a page lays its side-by-side blocks one above the other.
inline constexpr int narrow_page_w = 620;
} // namespace Dimens
