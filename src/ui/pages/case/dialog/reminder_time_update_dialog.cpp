#include "ui/pages/case/dialog/reminder_time_update_dialog.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/wheel_picker.h"

#include <QPainter>
#include <memory>
#include <QVBoxLayout>

ReminderTimeDaysWidget::ReminderTimeDaysWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReminderTimeDaysWidget"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(0);
    VerticalTitleTextFieldOptions options;
    options.hint = QStringLiteral("请选择天数");
    options.showStar = false;
    options.inputType = InputType::number;
    options.onTap = [this] { toggleWheel(); };
    _field = buildVerticalTitleTextFieldItem(QStringLiteral("延长生效提醒时间"), options, this);
    col->addWidget(_field);
    _wheel = new WheelPicker(this);
    _wheel->setAccessibleName(QStringLiteral("天数"));
    QStringList days;
    for (int i = 1; i <= 30; ++i)
        days << QString::number(i);
    _wheel->setItems(days);
    _wheel->setFixedHeight(150);
    _wheel->hide();
    col->addWidget(_wheel);
    col->addStretch(1);
    connect(_wheel, &WheelPicker::currentIndexChanged, this, [this](int i) {
        if (!_wheel->isVisible() || i < 0)
            return;
        _days = i + 1;
        _field->field()->setText(QString::number(_days));
    });
}

void ReminderTimeDaysWidget::toggleWheel() {
    if (_field->field()->text().isEmpty()) {
        _days = 1;
        _field->field()->setText(QStringLiteral("1"));
        _wheel->setCurrentIndex(0);
    }
    _wheel->setVisible(!_wheel->isVisible());
    update();
}

void ReminderTimeDaysWidget::paintEvent(QPaintEvent *) {
    // The box, and the wheel under it while shown, make one rounded shape.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int bottom = _wheel->isVisible() ? _wheel->geometry().bottom() + 12 : _field->geometry().bottom() + 12;
    getCardBoxDecoration(Qt::white, 8).paint(p, QRectF(4, 4, width() - 8, bottom - 4));
}

QCoro::Task<void> showReminderTimeUpdateDialog(QWidget *opener, std::function<void(int days)> onConfirm) {
    auto *content = new ReminderTimeDaysWidget;
    QPointer<ReminderTimeDaysWidget> guard(content);
    auto chosen = std::make_shared<int>(-1);
    CenterDialogOptions options;
    options.width = 280;
    options.height = 300;
    co_await showCenterDialog<bool>(content, opener, [guard, chosen] {
        if (!guard)
            return;
        *chosen = guard->days();
        DialogHelper::close(guard, true);
    }, options);
    // The handler runs once the dialog is gone, so its toast is not covered.
    if (*chosen >= 0 && onConfirm)
        onConfirm(*chosen);
}
