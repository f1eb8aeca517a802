#pragma once
// The organisation switch: a pop-up menu of the user's organisations on the opener's page stack,
// anchored near the top right of the page area by default. Choosing one makes it the organisation
// of the whole application; Escape or a click beside the menu changes nothing.
#include <QCoroTask>
#include <optional>

#include "ui/widgets/page_stack.h"

class CompanySelectModel;
class QListWidget;

// The menu's anchor: distances from the page area's edges (left and bottom unbounded by default).
struct MenuPosition {
    std::optional<int> left;
    int top = 70;
    int right = 20;
    int bottom = 0;
};

class CompanySelectMenu : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 48;
    static constexpr int kWidth = 260;

    CompanySelectMenu(const QStringList &names, int selectedRow, MenuPosition position, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    QListWidget *list() const { return _list; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();
    QListWidget *_list;
    MenuPosition _position;
};

class CompanySelectDialog {
public:
    // Starts a reload of the list and, unless the list held now is empty, shows it as a menu; the
    // choice is applied through the model. Completes once the menu has closed.
    static QCoro::Task<void> show(QWidget *context, CompanySelectModel *model,
                                  std::optional<MenuPosition> position = std::nullopt);
};
