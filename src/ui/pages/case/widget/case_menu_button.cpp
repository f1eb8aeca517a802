#include "ui/pages/case/widget/case_menu_button.h"

#include "res/theme.h"

#include <QAccessibleWidget>

namespace {
// The entries choose which one view the page shows: a screen reader hears them as radio buttons, the
// chosen one checked, and presses one as a click does (not as check boxes each of its own).
class CaseMenuButtonAccessible : public QAccessibleWidget {
public:
    explicit CaseMenuButtonAccessible(CaseMenuButton *b) : QAccessibleWidget(b, QAccessible::RadioButton) {}
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return button()->isEnabled() ? QStringList{pressAction()} << QAccessibleWidget::actionNames()
                                     : QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        return name == pressAction() ? QStringList{QStringLiteral("Space")} : QAccessibleWidget::keyBindingsForAction(name);
    }
};

QAccessibleInterface *caseMenuButtonFactory(const QString &className, QObject *o) {
    if (className != QLatin1String("CaseMenuButton") || !o || !o->isWidgetType())
        return nullptr;
    return new CaseMenuButtonAccessible(static_cast<CaseMenuButton *>(o));
}
} // namespace

CaseMenuButton::CaseMenuButton(const QString &text, bool selected, QWidget *parent) : QPushButton(text, parent) {
    static const bool installed = [] {
        QAccessible::installFactory(caseMenuButtonFactory);
        return true;
    }();
    (void)installed;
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
                                 "#caseMenuButton[keyboardFocus=true]:focus{border:2px solid %4;}")
                      .arg(hex(Colours::kDivider), hex(Colours::kLabelGrey), accent().name(), focus));
}

QColor CaseMenuButton::accent() { return Colours::argb(Colours::kTheme); }
