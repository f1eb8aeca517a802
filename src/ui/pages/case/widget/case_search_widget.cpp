#include "res/theme.h"
#include "ui/pages/case/widget/case_search_widget.h"

CaseSearchWidget::CaseSearchWidget(std::function<void(const QString &)> onSubmitted, QColor background,
                                   QWidget *parent)
    : QLineEdit(parent) {
    setObjectName(QStringLiteral("caseSearch"));
    setFixedSize(165, 30);
    setAlignment(Qt::AlignCenter);
    setPlaceholderText(QStringLiteral("请输入债务方姓名"));
    setAccessibleName(QStringLiteral("请输入债务方姓名"));
    setClearButtonEnabled(false);
    setStyleSheet(QStringLiteral("QLineEdit#caseSearch{background:%1;border:0.5px solid " QSS_HINT_GREY ";"
                                 "border-radius:15px;padding:0 20px;font-size:13px;color:" QSS_TEXT_BLACK ";}")
                      .arg(background.name(QColor::HexArgb)));
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(Colours::kHintGrey));
    setPalette(pal);
    connect(this, &QLineEdit::returnPressed, this, [this, onSubmitted] {
        if (onSubmitted)
            onSubmitted(text());
    });
}
