#pragma once
// The platform's rules for its suppliers and the letter templates of a law firm, each opened for
// reading (and a template also for downloading as a Word document). The list is fixed.
#include <QWidget>

class ProxyRulesDocListPage : public QWidget {
    Q_OBJECT
public:
    explicit ProxyRulesDocListPage(bool isLawFirm, QWidget *parent = nullptr);
    bool isLawFirm() const { return _isLawFirm; }

private:
    bool _isLawFirm;
};
