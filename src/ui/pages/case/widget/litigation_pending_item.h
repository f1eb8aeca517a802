#pragma once
// The card of one asset package: its name and size, creditor, average claim, jurisdictions, fee
// and incentive, with an optional row of actions at its foot. In the apply form (packages that must
// be applied for) the creditor is left out, the fee reads "预估收益" and the jurisdictions lose their
// finest part. The pending list, the claim history and the application detail show it.
#include "model/entity/case_asset_package_info.h"

#include <QColor>
#include <QMargins>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;

class LitigationPendingItem : public QWidget {
    Q_OBJECT
public:
    LitigationPendingItem(const CaseAssetPackageInfo &package, QWidget *actionRow = nullptr,
                          std::optional<QColor> background = std::nullopt, bool applyForm = false,
                          QMargins margin = {}, QWidget *parent = nullptr);

    const CaseAssetPackageInfo &package() const { return _package; }
    QLabel *titleLabel() const { return _title; }
    // The texts of the card's lines, top to bottom (title first), as shown.
    QStringList lineTexts() const;

    // "A-B-C" gives "A-B"; two parts or fewer stay as they are.
    static QString applyFormJurisdictions(const QString &jurisdictions);
    static QString title(const CaseAssetPackageInfo &package);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CaseAssetPackageInfo _package;
    QColor _background;
    QMargins _margin;
    QLabel *_title;
    QList<QLabel *> _lines;
};

// The two halves at the foot of a pending card: "查看样本案例" (grey) and the package's action
// (blue), split by a thin line.
class PendingActionRow : public QWidget {
    Q_OBJECT
public:
    PendingActionRow(const QString &actionText, QWidget *parent = nullptr);
    QAbstractButton *sampleButton() const { return _sample; }
    QAbstractButton *actionButton() const { return _action; }

signals:
    void sampleClicked();
    void actionClicked();

private:
    QAbstractButton *_sample;
    QAbstractButton *_action;
};
