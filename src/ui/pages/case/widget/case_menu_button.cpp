#include "ui/pages/case/widget/case_menu_button.h"

#include "res/theme.h"

CaseMenuButton::CaseMenuButton(const QString &text, bool selected, QWidget *parent) : QPushButton(text, parent) {
    setObjectName(QStringLiteral("caseMenuButton"));
    setAccessibleName(text);
    setCheckable(true);
    setChecked(selected);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(int(Dimens::font_sp14));
    setFont(f);
    const auto hex = [](QRgb v) { return Colours::argb(v).name(QColor::HexArgb); };
    const QString focus = QColor::fromRgba(ThemeModel::createMaterialColor(Colours::kTheme)[800]).name();
    setStyleSheet(QStringLiteral("#caseMenuButton{background:%1;color:%2;border:none;border-radius:5px;}"
                                 "#caseMenuButton:checked{background:%3;color:white;}"
                                 "#caseMenuButton:focus{border:2px solid %4;}")
                      .arg(hex(Colours::kDivider), hex(Colours::kLabelGrey), accent().name(), focus));
}

QColor CaseMenuButton::accent() { return Colours::argb(Colours::kTheme); }
