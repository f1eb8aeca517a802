#pragma once
// The status history of a case page (litigation, court-attached mediation, external mediation): one
// block per reported step, its time at the left and, beside the step marker, a header that folds the
// step (chevron, what was reported, the review label) and, while open, a grey card with the step's
// data in a grid, its attachments and its review time. The three case pages hand their steps to this
// one control, so their histories look and behave alike; the open/closed flags stay with the pages'
// records, which flip them on `toggled` and hand the steps back.
#include "model/entity/case_review_status.h"
#include "view_model/case/review/review_material_items.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

struct CaseTimelineStep {
    QString time;                            // the step's submission time, as received
    QString title;                           // what was reported
    std::optional<CaseReviewStatus> review;  // the review label of the header
    bool expanded = false;
    std::optional<QString> notice;           // open: this grey line instead of the card
    QList<QPair<QString, QString>> cells;    // the card's label/value grid
    ReviewMaterialRows files;                // the attachment block (empty: none)
    QString reviewLabel;                     // "等待时间：", "审核时间：", "取消时间：" or empty
    QString reviewValue;                     // the time after it (not used while waiting)
    std::optional<QString> waitingSince;     // under review: the time counts from here
    QString actionText;                      // a button at the right of the review time (empty: none)

    // Fills the review-time row: under review the time elapsed since `createTime`; passed or rejected
    // `reviewTime`; cancelled `cancelTime`; no review state an empty row.
    void setReviewTime(std::optional<CaseReviewStatus> status, const std::optional<QString> &createTime,
                       const std::optional<QString> &reviewTime, const std::optional<QString> &cancelTime);
};

class CaseStatusTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeColumn = 150; // the time column
    static constexpr int kCellSlot = 260;   // the card's grid: ⌊card width ÷ 260⌋ columns
    // Narrower than this (a case page in the least window), the time stands over the step's header instead of
    // in a column of its own, so that the card, its review time and its button keep their whole width.
    static constexpr int kNarrowWidth = 480;

    explicit CaseStatusTimeline(QWidget *parent = nullptr);
    // Shows the steps; the scroll position stays where it was.
    void setSteps(const QList<CaseTimelineStep> &steps);
    int stepCount() const { return int(_steps.size()); }
    // The header of each step, in order.
    QList<QAbstractButton *> headers() const { return _headers; }
    // The action buttons on show, in step order, and the step each belongs to.
    QList<QAbstractButton *> actionButtons() const { return _actions; }
    QList<int> actionSteps() const { return _actionSteps; }

    bool isNarrow() const { return _narrow; }

signals:
    // A header was pressed: the owner flips the step's flag and hands the steps back.
    void toggled(int index);
    void actionClicked(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildStep(int index, QWidget *parent);
    void placeTimes();
    QScrollArea *_scroll;
    QWidget *_column;
    QVBoxLayout *_list;
    QList<CaseTimelineStep> _steps;
    QList<QAbstractButton *> _headers;
    QList<QAbstractButton *> _actions;
    QList<int> _actionSteps;
    bool _narrow = false;
};
