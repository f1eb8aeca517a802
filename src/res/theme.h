#pragma once
// The one light theme, the platform tests, screen scaling from the design size, and the named gaps.
#include <QColor>
#include <QMap>
#include <QSizeF>

// The palette. Every colour of the interface is named here; pages and controls use the names.
//
// A style sheet spells a colour through the QSS_ macros, so that the sheet stays one literal and reads
// as written: QStringLiteral("color:" QSS_TEXT ";font-size:13px;"). Painting code uses the Colours
// constants; a constant that a style sheet also spells is read from its macro, so the two never differ.
// Opaque colours are spelled #RRGGBB, translucent ones rgba(r,g,b,a) with a from 0 to 255.
// The application's blue, its shades and the other blues
#define QSS_THEME "#62B9F6"
#define QSS_THEME_HALF "rgba(98,185,246,128)"
#define QSS_THEME_FADE "rgba(98,185,246,204)"
#define QSS_THEME_HOVER "#4FAEF2"
#define QSS_THEME_PRESSED "#3E9FE3"
#define QSS_THEME_PRESSED_LIGHT "#4FA6E3"
#define QSS_THEME_FOCUS_DEEP "#1C6FAE"
#define QSS_THEME_FOCUS "#2F80C8"
#define QSS_THEME_FOCUS_BRIGHT "#2F8FD8"
#define QSS_THEME_DISABLED "#B8DDF8"
#define QSS_THEME_GRADIENT_DEEP "#4A90E2"
#define QSS_FOCUS_BLUE "#3A7AFE"
#define QSS_LINK_BLUE "#3A7BF6"
#define QSS_LINK_BLUE_SOFT "#3A8EE6"
#define QSS_LINK_BLUE_FOCUS "#1F5FD6"
#define QSS_FOCUS_TINT "#E3F2FD"
#define QSS_SELECTED_TINT "#E8F4FD"
#define QSS_CARD_TINT "#F2F8FE"

// Text
#define QSS_TEXT_BLACK "#000000"
#define QSS_TEXT_DARK "#1A1A1A"
#define QSS_TEXT "#333333"
#define QSS_TEXT_SECONDARY "#666666"
#define QSS_TEXT_HINT "#999999"
#define QSS_TEXT_SEARCH_HINT "#8E8E93"
#define QSS_TEXT_NOTE "#8A8A8F"
#define QSS_TEXT_READ_ONLY "#AAAAAA"
#define QSS_LABEL_GREY "rgba(60,60,67,153)"
#define QSS_HINT_GREY "rgba(60,60,67,77)"

// Lines, borders and greys
#define QSS_SCROLLBAR "#C8C8C8"
#define QSS_DISABLED_FILL "#CCCCCC"
#define QSS_DISABLED_GREY "#D6D7DC"
#define QSS_DISABLED_GREY_HALF "rgba(214,215,220,128)"
#define QSS_LINE_GREY "#D9D9D9"
#define QSS_BORDER "#DDDDDD"
#define QSS_TRACK "#E0E0E0"
#define QSS_BORDER_LIGHT "#E5E5E5"
#define QSS_DIVIDER "#EDEDED"
#define QSS_ROW_LINE "#EEEEEE"
#define QSS_HOVER "#EFEFEF"

// Backgrounds
#define QSS_BACKGROUND_PRESSED "#F2F2F2"
#define QSS_BACKGROUND "#F5F5F5"
#define QSS_SEARCH_BACKGROUND "#F5F5F7"
#define QSS_PAGE_BACKGROUND "#F5F6F8"
#define QSS_CHIP_BACKGROUND "#F6F6F6"
#define QSS_SELECTED_ROW "#F7F7F7"
#define QSS_STEP_BACKGROUND "#F8F8F8"

// States: warnings, successes, failures, kinds of to-do
#define QSS_WARNING "#FA8C16"
#define QSS_WARNING_WASH "rgba(250,140,22,31)"
#define QSS_NOTICE_TEXT "#F08C00"
#define QSS_NOTICE_BACKGROUND "#FFFBE7"
#define QSS_CAUTION_BACKGROUND "#FFFBE6"
#define QSS_CAUTION_BORDER "#FFE58F"
#define QSS_DANGER "#FF4D4F"
#define QSS_DANGER_BACKGROUND "#FFF1F0"
#define QSS_ERROR "#F44336"

// Shades and veils laid over content
#define QSS_BARRIER "rgba(0,0,0,138)"
#define QSS_STATE_GREY "#9E9E9E"
#define QSS_SHADE_STRONG "rgba(0,0,0,165)"
#define QSS_SHADE "rgba(0,0,0,114)"
#define QSS_WHITE_SOFT "rgba(255,255,255,180)"
#define QSS_SPLASH_STRONG "rgba(204,204,204,96)"
#define QSS_SPLASH_FAINT "rgba(204,204,204,48)"

namespace Colours {
namespace detail {
constexpr QRgb hexDigit(char c) {
    return c >= '0' && c <= '9' ? QRgb(c - '0') : c >= 'A' && c <= 'F' ? QRgb(c - 'A' + 10) : QRgb(c - 'a' + 10);
}
// The colour of a style-sheet spelling: "#RRGGBB" or "rgba(r,g,b,a)".
constexpr QRgb fromCss(const char *s) {
    if (s[0] == '#') {
        QRgb v = 0;
        for (int i = 1; i <= 6; ++i)
            v = v * 16 + hexDigit(s[i]);
        return 0xFF000000u | v;
    }
    int parts[4] = {};
    int n = 0;
    for (const char *c = s + 5; *c && n < 4; ++c) {
        if (*c >= '0' && *c <= '9')
            parts[n] = parts[n] * 10 + (*c - '0');
        else if (*c == ',' || *c == ')')
            ++n;
    }
    return qRgba(parts[0], parts[1], parts[2], parts[3]);
}
} // namespace detail

// The application's blue, its shades and the other blues
inline constexpr QRgb kTheme = detail::fromCss(QSS_THEME);                // the application's blue
inline constexpr QRgb kThemeRing = 0xA062B9F6;                            // the dotted focus ring of a ripple
inline constexpr QRgb kThemeHalf = detail::fromCss(QSS_THEME_HALF);       // the blue at 50 %, a gradient end
inline constexpr QRgb kThemeFade = detail::fromCss(QSS_THEME_FADE);       // the blue at 80 %, a gradient end
inline constexpr QRgb kThemeWash = 0x3262B9F6;                            // the blue at 20 %, a marked day
inline constexpr QRgb kThemeHover = detail::fromCss(QSS_THEME_HOVER);     // a blue button under the mouse
inline constexpr QRgb kThemePressed = detail::fromCss(QSS_THEME_PRESSED); // a blue button pressed
inline constexpr QRgb kThemePressedLight = detail::fromCss(QSS_THEME_PRESSED_LIGHT); // the code button pressed
inline constexpr QRgb kThemeFocusDeep = detail::fromCss(QSS_THEME_FOCUS_DEEP);       // focus border of a blue button
inline constexpr QRgb kThemeFocus = detail::fromCss(QSS_THEME_FOCUS);                // focus border of a blue button
inline constexpr QRgb kThemeFocusBright = detail::fromCss(QSS_THEME_FOCUS_BRIGHT);   // focus border of the code buttons
inline constexpr QRgb kThemeDisabled = detail::fromCss(QSS_THEME_DISABLED);          // a blue button disabled
inline constexpr QRgb kThemeDisabledText = 0xFFD4E2FA;                               // text of a blue button disabled
inline constexpr QRgb kThemeGradientEnd = 0xFF3D8BF2;                                // the far end of a blue gradient
inline constexpr QRgb kThemeGradientDeep = detail::fromCss(QSS_THEME_GRADIENT_DEEP); // the pending card gradient's end
inline constexpr QRgb kAccentBlue = 0xFF3D9BDD;                              // selected chips, progress, amounts
inline constexpr QRgb kBrightBlue = 0xFF1890FF;                              // a state in progress
inline constexpr QRgb kFocusBlue = detail::fromCss(QSS_FOCUS_BLUE);          // focus borders of cards and switches
inline constexpr QRgb kLinkBlue = detail::fromCss(QSS_LINK_BLUE);            // links in text
inline constexpr QRgb kLinkBlueSoft = detail::fromCss(QSS_LINK_BLUE_SOFT);   // a highlighted part of a caption
inline constexpr QRgb kLinkBlueFocus = detail::fromCss(QSS_LINK_BLUE_FOCUS); // a text button with the focus
inline constexpr QRgb kTodoBlue = 0xFF5494F8;                                // a kind of to-do
inline constexpr QRgb kFocusTint = detail::fromCss(QSS_FOCUS_TINT);          // background of a control with the focus
inline constexpr QRgb kPressedTint = 0xFFE6F2FD;                             // background of a pale control pressed
inline constexpr QRgb kSelectedTint = detail::fromCss(QSS_SELECTED_TINT);    // background of a chosen row
inline constexpr QRgb kPillPressed = 0xFFD6ECFC;                             // a pale blue pill pressed
inline constexpr QRgb kPillTint = 0xFFEAF5FE;                                // a pale blue pill
inline constexpr QRgb kChipTint = 0xFFF0F6FC;                                // a chosen chip
inline constexpr QRgb kRowTint = 0xFFF0F7FE;                                 // a selected row
inline constexpr QRgb kCardTint = detail::fromCss(QSS_CARD_TINT);            // a pale blue card

// Text
inline constexpr QRgb kTextBlack = detail::fromCss(QSS_TEXT_BLACK);            // titles and dialog text
inline constexpr QRgb kTextDark = detail::fromCss(QSS_TEXT_DARK);              // values
inline constexpr QRgb kText = detail::fromCss(QSS_TEXT);                       // body text
inline constexpr QRgb kTextSecondary = detail::fromCss(QSS_TEXT_SECONDARY);    // secondary text
inline constexpr QRgb kTextHint = detail::fromCss(QSS_TEXT_HINT);              // captions and hints
inline constexpr QRgb kTextSearchHint = detail::fromCss(QSS_TEXT_SEARCH_HINT); // hint of a search field
inline constexpr QRgb kTextNote = detail::fromCss(QSS_TEXT_NOTE);              // the small print of an alert
inline constexpr QRgb kTextDone = 0xFF95999D;                                  // completed groups
inline constexpr QRgb kTextSlate = 0xFF586B90;                                 // a fee line
inline constexpr QRgb kTextReadOnly = detail::fromCss(QSS_TEXT_READ_ONLY);     // a value that cannot be edited
inline constexpr QRgb kTextFaint = 0xFFB3B3B3;                                 // faint figures
inline constexpr QRgb kTextMuted = 0xFFBBBBBB;                                 // muted marks and states
inline constexpr QRgb kTextPlaceholder = 0xFFBFBFBF;                           // placeholder of a field
inline constexpr QRgb kTextFieldHint = 0xFFB8B8BD;                             // hint of a titled field
inline constexpr QRgb kLabelGrey = detail::fromCss(QSS_LABEL_GREY);            // labels and values
inline constexpr QRgb kPlaceholderGrey = 0x5A3C3C43;                           // the palette's placeholder text
inline constexpr QRgb kHintGrey = detail::fromCss(QSS_HINT_GREY);              // hints of search fields
inline constexpr QRgb kMenuIconGrey = kHintGrey;                               // the icons of 我的's menu

// Lines, borders and greys
inline constexpr QRgb kScrollbar = detail::fromCss(QSS_SCROLLBAR);                 // scroll bars and outlines
inline constexpr QRgb kExpansionArrow = kScrollbar;                                  // a collapsible section's arrow
inline constexpr QRgb kDisabledFill = detail::fromCss(QSS_DISABLED_FILL);          // disabled buttons, past days
inline constexpr QRgb kDisabledGrey = detail::fromCss(QSS_DISABLED_GREY);          // disabled and inactive marks
inline constexpr QRgb kDisabledGreyHalf = detail::fromCss(QSS_DISABLED_GREY_HALF); // an unchosen outline
inline constexpr QRgb kLineGrey = detail::fromCss(QSS_LINE_GREY);                  // caption lines
inline constexpr QRgb kBorder = detail::fromCss(QSS_BORDER);                       // borders and dividers
inline constexpr QRgb kTrack = detail::fromCss(QSS_TRACK);                         // progress tracks
inline constexpr QRgb kBorderLight = detail::fromCss(QSS_BORDER_LIGHT);            // light borders and bars
inline constexpr QRgb kSwitchOff = 0xFFE9E9EA;                                     // a switch turned off
inline constexpr QRgb kDivider = detail::fromCss(QSS_DIVIDER);                     // dividers and page backgrounds
inline constexpr QRgb kRowLine = detail::fromCss(QSS_ROW_LINE);                    // lines between rows
inline constexpr QRgb kHover = detail::fromCss(QSS_HOVER);                         // a control under the mouse
inline constexpr QRgb kPressed = 0xFFF0F0F0;                                       // a row pressed
inline constexpr QRgb kWheelBand = 0x1F767680;                                     // the band of a wheel picker

// Backgrounds
inline constexpr QRgb kWhite = 0xFFFFFFFF;                                          // white
inline constexpr QRgb kTileHover = 0xFFEEEFF1;                                      // a tile under the mouse
inline constexpr QRgb kBackgroundPressed = detail::fromCss(QSS_BACKGROUND_PRESSED); // a pale control pressed
inline constexpr QRgb kImagePlaceholder = 0xFFF2F3F5;                               // a picture not yet loaded
inline constexpr QRgb kThumbPlaceholder = 0xFFF2F4F7;                               // a thumbnail not yet loaded
inline constexpr QRgb kBackground = detail::fromCss(QSS_BACKGROUND);                // page backgrounds
inline constexpr QRgb kSearchBackground = detail::fromCss(QSS_SEARCH_BACKGROUND);   // search entries
inline constexpr QRgb kPageBackground = detail::fromCss(QSS_PAGE_BACKGROUND);       // backgrounds of list pages
inline constexpr QRgb kChipBackground = detail::fromCss(QSS_CHIP_BACKGROUND);       // unselected chips
inline constexpr QRgb kTileBackground = 0xFFF6F7F9;                                 // status tiles
inline constexpr QRgb kSelectedRow = detail::fromCss(QSS_SELECTED_ROW);             // selected rows and pale cards
inline constexpr QRgb kHeaderBackground = 0xFFF7F8FA;                               // table headers
inline constexpr QRgb kStepBackground = detail::fromCss(QSS_STEP_BACKGROUND);       // pale marks and cancelled states
inline constexpr QRgb kRowHover = 0xFFFAFAFA;                                       // a row under the mouse

// States: warnings, successes, failures, kinds of to-do
inline constexpr QRgb kWarning = detail::fromCss(QSS_WARNING);                      // waiting and warning states
inline constexpr QRgb kWarningTint = 0x19FA8C15;                                    // background of a warning chip
inline constexpr QRgb kWarningWash = detail::fromCss(QSS_WARNING_WASH);             // background of a warning tag
inline constexpr QRgb kRefuse = 0xFFF29C47;                                         // the refuse button
inline constexpr QRgb kNoticeText = detail::fromCss(QSS_NOTICE_TEXT);               // text of a notice bar
inline constexpr QRgb kNoticeBackground = detail::fromCss(QSS_NOTICE_BACKGROUND);   // a notice bar
inline constexpr QRgb kCautionBackground = detail::fromCss(QSS_CAUTION_BACKGROUND); // a caution box
inline constexpr QRgb kCautionBorder = detail::fromCss(QSS_CAUTION_BORDER);         // the border of a caution box
inline constexpr QRgb kSuccess = 0xFF52C41A;                                        // success states
inline constexpr QRgb kSuccessTint = 0x1952C41A;                                    // background of a success chip
inline constexpr QRgb kDone = 0xFF00C853;                                           // a finished step
inline constexpr QRgb kCyan = 0xFF13C2C2;                                           // a neutral state
inline constexpr QRgb kCyanTint = 0xFFE7F9F9;                                       // background of a neutral chip
inline constexpr QRgb kCyanWash = 0x1917C2C2;                                       // background of an active step
inline constexpr QRgb kDanger = detail::fromCss(QSS_DANGER);                        // failures and badges
inline constexpr QRgb kDangerTint = 0x19FF4D4F;                                     // background of a failure chip
inline constexpr QRgb kDangerBackground = detail::fromCss(QSS_DANGER_BACKGROUND);   // a day with overdue items
inline constexpr QRgb kError = detail::fromCss(QSS_ERROR);                          // errors
inline constexpr QRgb kRequired = 0xFFF5222D;                                       // the star of a required field
inline constexpr QRgb kBadge = 0xFFFF3B30;                                          // the dot of something unread
inline constexpr QRgb kAlert = 0xFFFF5763;                                          // a reason for refusal
inline constexpr QRgb kTodoPurple = 0xFFB67BDE;                                     // a kind of to-do
inline constexpr QRgb kTodoGreen = 0xFF7DD477;                                      // a kind of to-do
inline constexpr QRgb kTodoOrange = 0xFFF3AF53;                                     // a kind of to-do
inline constexpr QRgb kTodoRed = 0xFFED7065;                                        // a kind of to-do

// Shades and veils laid over content
inline constexpr QRgb kBarrier = detail::fromCss(QSS_BARRIER);            // black at 54 %
inline constexpr QRgb kToastBackground = 0xDD000000;                      // toasts
inline constexpr QRgb kStateGrey = detail::fromCss(QSS_STATE_GREY);       // grey states
inline constexpr QRgb kShadeStrong = detail::fromCss(QSS_SHADE_STRONG);   // black at 65 %
inline constexpr QRgb kShade = detail::fromCss(QSS_SHADE);                // black at 45 %
inline constexpr QRgb kShadeIcon = 0x40000000;                            // black at 25 %, a drawn icon
inline constexpr QRgb kShadeBorder = 0x1A000000;                          // black at 10 %, a faint border
inline constexpr QRgb kWatermark = 0x10000000;                            // black at 6 %, the watermark
inline constexpr QRgb kShadePressed = 0x0F000000;                         // black at 6 %, a pressed control
inline constexpr QRgb kShadeFaint = 0x05000000;                           // black at 2 %, a faint shadow
inline constexpr QRgb kClear = 0x00000000;                                // transparent black
inline constexpr QRgb kShadow = 0xFF000000; // shadows, at an alpha set where they are drawn
inline constexpr QRgb kWhiteStrong = 0xD2FFFFFF;                          // white at 82 %
inline constexpr QRgb kWhiteSoft = detail::fromCss(QSS_WHITE_SOFT);       // white at 70 %
inline constexpr QRgb kWhiteHalf = 0x6EFFFFFF;                            // white at 43 %
inline constexpr QRgb kWhiteTrack = 0x3CFFFFFF;                           // white at 24 %, a spinner track
inline constexpr QRgb kVeil = 0xCCCCCCCC;                                 // grey at 80 %, over a file uploading
inline constexpr QRgb kSplashStrong = detail::fromCss(QSS_SPLASH_STRONG); // a pressed alert button
inline constexpr QRgb kSplash = 0x40CCCCCC;                               // the ripple splash
inline constexpr QRgb kSplashFaint = detail::fromCss(QSS_SPLASH_FAINT);   // an alert button under the mouse

inline QColor argb(QRgb v) { return QColor::fromRgba(v); }
// The colour at an alpha worked out where it is drawn (a shadow that fades in).
inline QColor argb(QRgb v, int alpha) {
    QColor c = QColor::fromRgba(v);
    c.setAlpha(alpha);
    return c;
}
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
inline constexpr double font_sp10 = 10, font_sp11 = 11, font_sp12 = 12, font_sp13 = 13, font_sp14 = 14, font_sp15 = 15,
                        font_sp16 = 16, font_sp17 = 17, font_sp18 = 18, font_sp20 = 20, font_sp24 = 24;
// A side window never narrower than this while the window allows (its rows keep label and value).
inline constexpr int side_window_min_w = 400;
// Below this width a page lays its side-by-side blocks one above the other.
inline constexpr int narrow_page_w = 620;
} // namespace Dimens

// Style sheets that many pages share.
namespace Qss {
// A text in a colour (a QSS_ spelling) at a pixel size: "color:#333333;font-size:13px;".
QString text(const char *colour, double px);
// The background of the widget a selector names: "#formInner{background:#F5F5F5;}".
QString background(QStringView selector, const char *colour);
} // namespace Qss
