#pragma once
// The cards of a court-attached mediation list in a grid on the recycling pull-to-refresh list: as
// many columns as 260 fit into the width, 20 between cards and at the sides. Each list row holds one
// line of cards, so only the lines on screen are painted.
//
// "待接单" cards carry a round check box (a click anywhere on the card flips it); "处置中" cards end in
// "查看" and "更新"; "已完成" cards open on a click. From the keyboard the arrows move between cards,
// Space flips the check, Enter opens the case ("查看") or flips the check, and "U" runs "更新". On
// "处置中" Tab goes on from the framed card to its "查看" and its "更新" (a grey one is passed by), each
// ringed while it has the keyboard and pressed by Enter or Space, before it leaves the list.
//
// Assistive technology sees the cards, not the list's rows: each card a list item named by its texts,
// holding its lines as texts and, on "处置中", its "查看" and "更新" as buttons that can be pressed. A
// "待接单" card is a checkable item, an "已完成" card an item that can be pressed. The card the arrow
// keys frame is the list's focused child, and a screen reader is told each time the frame moves.
#include "model/entity/case_status.h"
#include "model/entity/mediate_info.h"
#include "ui/widgets/accessible_registry.h"
#include "ui/widgets/refresh_list_view.h"

#include <QAbstractListModel>

class MediateCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCards(const QList<MediateInfo> &rows);
    void setColumns(int columns);
    int columns() const { return _columns; }
    // A blank line after the cards, so the last ones scroll clear of a floating button.
    void setTail(bool tail);
    bool hasTail() const { return _tail; }
    const QList<MediateInfo> &cards() const { return _rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The spoken text of one card.
    static QString cardText(const MediateInfo &row, CaseStatus status);
    CaseStatus status = CaseStatus::pending;
    int focusCard = -1;
    // What of the framed card has the keyboard: the card (0), or its "查看" (1) or "更新" (2).
    int focusPart = 0;

private:
    QList<MediateInfo> _rows;
    int _columns = 1;
    bool _tail = false;
};

class SettledLayout;

class MediateCardList : public RefreshListView {
    Q_OBJECT
public:
    explicit MediateCardList(CaseStatus status, QWidget *parent = nullptr);
    ~MediateCardList() override;
    CaseStatus status() const { return _status; }
    void setCards(const QList<MediateInfo> &rows);
    // Room below the last cards for the floating "接单", which would otherwise cover them.
    void setFloatingButtonSpace(bool on) { _model->setTail(on); }
    MediateCardModel *cardModel() const { return _model; }
    int columns() const { return _model->columns(); }
    int cardHeight() const;
    // A card's place, and those of its check box and buttons, in viewport coordinates.
    QRect cardRect(int card) const;
    QRect viewRect(int card) const;
    QRect updateRect(int card) const;
    int focusedCard() const { return _model->focusCard; }
    // What of the framed card has the keyboard: 0 the card, 1 its "查看", 2 its "更新".
    int focusedPart() const { return _model->focusPart; }
    // Frames a card (brought into view); a screen reader hears it when the list has the keyboard.
    void moveFocus(int card);
    // What a click on the card does, or with `update` a click on its "更新" (nothing while it is grey).
    void activate(int card, bool update);

    // The texts a card shows, one a line: the creditor, the main lines, the fee line.
    QStringList cardTexts(int card) const;
    // Where text `line` of a card lies, in viewport coordinates.
    QRect cardTextRect(int card, int line) const;
    // The accessibility interface of a card (part 0), of one of its texts (part n is text n - 1) or of
    // its buttons (the parts after the texts), made once and kept while the card shows the same case.
    QAccessibleInterface *cardAccessible(int card, int part) const;
    // The card under a point of the viewport, or -1.
    int cardAt(const QPoint &p) const;

signals:
    void checkToggled(int card);
    void viewClicked(int card);
    void updateClicked(int card);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // The columns follow the width once it has settled.
    SettledLayout *_widthLayout = nullptr;

    void relayout();
    void announceFocusedCard();
    // Gives the keyboard to a part of the framed card (see focusedPart) and tells a screen reader.
    void setFocusPart(int part);
    // The parts of the framed card that Tab stops at, in order: the card, then its buttons that work.
    QList<int> focusParts() const;
    MediateCardModel *_model;
    CaseStatus _status;
    AccessibleRegistry<quint64> _cardAccessibles; // card << 16 | part
};
