#pragma once
// The custom relation of a debtor's contact: one short input in a centred alert ("与联系人关系").
#include <QWidget>
#include <functional>

class QLineEdit;

// The alert's content: one field, without title, of at most 5 characters.
class ReminderTimeUpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit ReminderTimeUpdatePage(QWidget *parent = nullptr);
    QString value() const;
    QLineEdit *field() const { return _field; }

private:
    QLineEdit *_field;
};

// "确定" hands the typed text (the empty text when none) to onConfirm; "取消" closes.
void showExternalMediationContactRelationDialog(QWidget *opener, std::function<void(const QString &)> onConfirm);
