#pragma once
// The faint name-and-mobile watermark that lies over the whole window while the case tab is shown.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include "res/theme.h"

// Draws `rows` rows of `columns` copies of a text, each centred in its cell and turned 18 degrees
// clockwise. It takes neither focus nor any mouse event: everything beneath stays usable.
class WatermarkWidget : public QWidget {
    Q_OBJECT
public:
    WatermarkWidget(int columns, int rows, const QString &text, QWidget *parent = nullptr);

    int columns() const { return _columns; }
    int rows() const { return _rows; }
    QString text() const { return _text; }
    QColor color() const { return _color; }
    QFont textFont() const { return _font; }
    // Keeps the widget over the whole of its parent, following its size.
    void coverParent();

    static constexpr double kAngle = 0.3141592653589793; // radians, clockwise on screen

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int _columns;
    int _rows;
    QString _text;
    QFont _font;
    QColor _color = QColor::fromRgba(Colours::kWatermark);
};

// What the watermark needs of the stored user.
struct WatermarkUser {
    std::optional<QString> employeeName;
    std::optional<QString> mobile;
};

// Holds the one watermark of the process. The main window adds it whenever the case tab becomes the
// selected tab and removes it when another tab is selected and when it closes.
class WatermarkUtil {
public:
    // Reads the user the watermark names; nothing when no user is stored. By default the stored
    // sign-in user (SpHelper::getUserInfo); an empty reader restores that.
    using UserReader = std::function<std::optional<WatermarkUser>()>;
    static void setUserReader(UserReader reader);

    // Replaces any watermark by a new one over the window of `context`. Without a stored user there is
    // none afterwards. Without a window the new watermark is kept but shown nowhere.
    static void addWatermark(QWidget *context);
    static void removeWatermark();
    // The watermark currently held (null when none).
    static WatermarkWidget *current();

    // The user's name, a blank and the tail of the mobile: its last four characters when it has exactly
    // eleven, else all of it. A user without a name shows the tail alone.
    static QString watermarkText(const WatermarkUser &user);
};
