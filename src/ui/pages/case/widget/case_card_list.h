#pragma once
// The case lists' cards on the recycling pull-to-refresh list: a title, "label：value" lines, a
// status label at the right, or a button at the right. Only the cards on screen are painted; a
// card's button is a real push button lying on the card (reached by Tab, named by its text, pressed
// by a screen reader), one small widget a card. A list whose rows are widgets (setRowsAreWidgets)
// shows each card to assistive technology as a list item holding its lines as texts and its button.
#include "ui/widgets/accessible_registry.h"
#include "ui/widgets/refresh_list_view.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QColor>
#include <QHash>
#include <QStringList>

class QAbstractButton;

struct CaseCard {
    QString title;                        // bold first line; empty: none
    QList<QPair<QString, QString>> lines; // label (black) and value (grey)
    QString status;                       // a status label at the top right; empty: none
    QString buttonText;                   // a blue pill at the right; empty: none
    QColor statusColor;                   // valid: the status is a white tag on this colour in the corner
    bool greyLabels = false;              // the labels grey like their values
};

class CaseCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCards(const QList<CaseCard> &cards);
    const QList<CaseCard> &cards() const { return _cards; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_cards.size()); }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CaseCard> _cards;
};

class SettledLayout;

class CaseCardList : public RefreshListView {
    Q_OBJECT
public:
    explicit CaseCardList(int lineCount, QWidget *parent = nullptr);
    ~CaseCardList() override;
    void setCards(const QList<CaseCard> &cards);
    CaseCardModel *cardModel() const { return _model; }
    // Where a card's button lies, in viewport coordinates (an empty rect without one).
    QRect buttonRect(int row) const;
    // The button of a card (null when the card has none).
    QAbstractButton *button(int row) const;
    // Cards side by side: as many columns of at least minCardWidth as fit into the width, `gap`
    // between the cards and at the sides. Without it each card takes a whole line.
    void setGrid(int minCardWidth, int gap);
    bool isGrid() const { return _minCardWidth > 0; }
    int gridGap() const { return _gridGap; }
    int columns() const { return _columns; }
    // Where a card lies, in viewport coordinates.
    QRect cardRect(int row) const;
    // The texts a card shows, one a line (the title first), as a screen reader reads them.
    QStringList cardTexts(int row) const;
    // The accessibility interface of a card (part 0) or of one of its texts (part n is text n - 1),
    // made once and kept until the cards change.
    QAccessibleInterface *cardAccessible(int row, int part) const;

signals:
    void buttonClicked(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // The columns follow the width once it has settled.
    SettledLayout *_widthLayout = nullptr;

    void layGrid();
    CaseCardModel *_model;
    AccessibleRegistry<quint64> _cardAccessibles; // row << 16 | part
    int _lineCount;
    int _minCardWidth = 0; // 0: one card a line
    int _gridGap = 0;
    int _columns = 1;
};
