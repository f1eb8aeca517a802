#pragma once
// The bank-card management page: the add tiles for an organisation account and (once per user) a
// personal account, then one tile per bound card with its masked number; a tile opens the card's
// detail, "解绑" unbinds after a confirmation.
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/ripple_widget.h"
#include "view_model/mine/bank_card_model.h"

#include <QPointer>
#include <QWidget>

class FinanceRowList;
class QAbstractButton;

// One bound card: icon, bank, type and holder at the left; the masked number and "解绑" at the right
// (below each other in a narrow tile: the page decides it once for all its tiles, which are equally wide).
class BankCardTile : public QWidget {
    Q_OBJECT
public:
    BankCardTile(const BankCardInfo &card, std::function<void()> onOpen, std::function<void()> onUnbind,
                 QWidget *parent = nullptr);
    const BankCardInfo &card() const { return _card; }
    RippleWidget *surface() const { return _surface; }
    QAbstractButton *unbindButton() const { return _unbind; }
    QString maskedNumber() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    // Whether a tile this wide stands its halves one above the other.
    static bool narrowAt(int width);
    void setNarrow(bool narrow);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    BankCardInfo _card;
    RippleWidget *_surface;
    QAbstractButton *_unbind;
    class QBoxLayout *_halves;
};

class BankCardPage : public QWidget {
    Q_OBJECT
public:
    explicit BankCardPage(QWidget *parent = nullptr);
    BankCardModel *model() const { return _provider->model(); }
    FinanceRowList *list() const;
    RippleWidget *addCompanyTile() const { return _addCompany; }
    RippleWidget *addPersonTile() const { return _addPerson; } // null while not offered
    QList<BankCardTile *> cardTiles() const;

    // The confirmation before a card is unbound; then the unbind itself.
    QCoro::Task<void> unbind(BankCardInfo card);
    QCoro::Task<void> openAdd(BankCardType type);
    QCoro::Task<void> openDetail(BankCardInfo card);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The tiles' width in a list this wide.
    static int tileWidthAt(int listWidth);
    class SettledLayout *_tilesLayout = nullptr;
    // The list the tiles lie in, and the tiles.
    QPointer<FinanceRowList> _cardList;
    QPointer<QObject> _cardViewport; // compared only: events come while it is being destroyed
    QList<QPointer<BankCardTile>> _tiles;
    QWidget *build(BankCardModel *m, QWidget *current);
    void fillList(FinanceRowList *list, BankCardModel *m);
    ProviderWidget<BankCardModel> *_provider = nullptr;
    QPointer<RippleWidget> _addCompany;
    QPointer<RippleWidget> _addPerson;
};
