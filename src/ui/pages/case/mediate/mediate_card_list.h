#pragma once
// The cards of a court-attached mediation list in a grid on the recycling pull-to-refresh list: as
// many columns as 260 fit into the width, 20 between cards and at the sides. Each list row holds one
// line of cards, so only the lines on screen are painted.
//
// "待接单" cards carry a round check box (a click anywhere on the card flips it); "处置中" cards end in
// "查看" and "更新"; "已完成" cards open on a click. From the keyboard the arrows move between cards,
// Space flips the check, Enter opens the case ("查看") or flips the check, and "U" runs "更新".
#include "model/entity/case_status.h"
#include "model/entity/mediate_info.h"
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

private:
    QList<MediateInfo> _rows;
    int _columns = 1;
    bool _tail = false;
};

class MediateCardList : public RefreshListView {
    Q_OBJECT
public:
    explicit MediateCardList(CaseStatus status, QWidget *parent = nullptr);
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

signals:
    void checkToggled(int card);
    void viewClicked(int card);
    void updateClicked(int card);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void relayout();
    void moveFocus(int card);
    void activate(int card, bool update);
    int cardAt(const QPoint &p) const;
    MediateCardModel *_model;
    CaseStatus _status;
};
