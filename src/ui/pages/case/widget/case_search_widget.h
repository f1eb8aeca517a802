#pragma once
// The debtor-name search box of the case lists: 165 by 30, a rounded grey outline, centred text;
// Enter submits.
#include <QLineEdit>
#include <functional>

class CaseSearchWidget : public QLineEdit {
    Q_OBJECT
public:
    explicit CaseSearchWidget(std::function<void(const QString &)> onSubmitted, QColor background = Qt::white,
                              QWidget *parent = nullptr);
};
