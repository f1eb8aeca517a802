#pragma once
// The white rounded card and the outlined box of nearly every page, the review-status label and
// the cells of the update forms' step selector.
#include <QColor>
#include <QFrame>
#include <functional>
#include <optional>

class QAbstractButton;

#include "model/entity/case_review_status.h"
#include "res/theme.h"

struct BoxDecoration {
    QColor color = Qt::white;
    double radius = 5;
    QColor borderColor = Qt::transparent;
    double borderWidth = 0; // 0: no border

    void paint(class QPainter &p, const QRectF &r) const;
    // The same decoration as a style sheet for a frame named by `selector` (e.g. "#card").
    QString styleSheet(const QString &selector) const;
};

BoxDecoration getCardBoxDecoration(QColor color = Qt::white, double radius = 5);
BoxDecoration getOutLineDecoration(QColor borderColor = Colours::argb(Colours::kTheme), double radius = 8);

// A frame that paints a decoration behind its children.
class DecoratedBox : public QFrame {
    Q_OBJECT
public:
    explicit DecoratedBox(const BoxDecoration &d, QWidget *parent = nullptr);
    void setDecoration(const BoxDecoration &d);
    const BoxDecoration &decoration() const { return _d; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BoxDecoration _d;
};

// A card of the full width: 14 from left and right, 12 above, nothing below; 12/10 of inner space.
QWidget *buildCardWidget(QWidget *child, QWidget *parent = nullptr);

// The review-status label of a report ("审核中", "审核成功", "审核驳回", "已取消"); no status gives an
// empty control that takes no space.
QWidget *buildCaseReviewStatusWidget(std::optional<CaseReviewStatus> status, double minWidth,
                                     std::optional<double> fontSize = std::nullopt,
                                     std::optional<double> maxHeight = std::nullopt, QWidget *parent = nullptr);
// A 90 by 44 cell of the update forms' step column: white with rounded left corners and blue text when
// selected, light grey and black otherwise.
QAbstractButton *buildSelectStatusItem(const QString &text, std::function<void()> onTap, bool selected,
                                       QWidget *parent = nullptr);
