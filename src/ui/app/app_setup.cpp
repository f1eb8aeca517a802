#include "ui/app/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QTranslator>

#include "res/theme.h"

namespace appsetup {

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
    pal.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Button, Qt::white);
    pal.setColor(QPalette::Highlight, Colours::argb(Colours::kTheme));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor(0x3C, 0x3C, 0x43, 90));
    pal.setColor(QPalette::Link, Colours::argb(Colours::kTheme));
    pal.setColor(QPalette::ToolTipBase, Qt::white);
    pal.setColor(QPalette::ToolTipText, Qt::black);
    app.setPalette(pal);
    app.setStyle(QStringLiteral("Fusion"));
}

} // namespace appsetup
