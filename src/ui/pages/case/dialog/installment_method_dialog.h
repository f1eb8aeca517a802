#pragma once
// How a debtor repays: in one payment (1) or in 2 to 100 instalments. Gives the count of the
// highlighted row on "确认", nothing without one, after "取消" or a click beside the dialog.
#include <QCoroTask>
#include <QWidget>
#include <optional>

class QListWidget;

class InstallmentMethodWidget : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentMethodWidget(QWidget *parent = nullptr);
    bool instalments() const { return _instalments; }
    std::optional<int> recorded() const;
    QListWidget *modes() const { return _modes; }
    QListWidget *counts() const { return _counts; }
    void setInstalments(bool on);
    void confirm();

private:
    void fillCounts();
    bool _instalments = false;
    std::optional<int> _highlight;
    QListWidget *_modes;
    QListWidget *_counts;
};

QCoro::Task<std::optional<int>> showInstallmentMethodPicker(QWidget *opener);
