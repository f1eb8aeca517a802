/*
 * Builds the whole view once, in the constructor. It takes the next status out of the shared
 * summary, lays out the blue card, adds a row for each reported value it can show, and last starts
 * a timer for the postal reminder. The taken status decides both the arrow in the card and whether
 * a reminder follows, so it is stored in _nextStatus before either is made. A null or empty
 * summary ends the constructor early, with no card, rows or reminder.
 */
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"

#include "res/theme.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/file_list_review_widget.h"
#include "ui/widgets/text_cell.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by all instances and read when the constructor starts its timer, so a new value affects
// views made afterwards, not a timer already running.
int g_reminderDelayMs = 500;

// Draws at double density: the bitmap has twice the logical size and a ratio of 2, so `draw` works
// in logical units. The 56 x 56 check mark is thus 112 x 112 pixels, painted with coordinates from
// 0 to 56. Ratio and fill come before the painter opens, since it picks up the ratio then and a
// new QPixmap has undefined content.
QPixmap paintedPixmap(int w, int h, const std::function<void(QPainter &)> &draw) {
    QPixmap pm(w * 2, h * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// A white ring with a check mark, the sign of the card.
QLabel *checkMark(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(paintedPixmap(56, 56, [](QPainter &p) {
        p.setPen(QPen(Colours::argb(Colours::kWhiteStrong), 3));
        // The ring runs from 3 to 53, so its 3 wide stroke covers 1.5 to 54.5 and is not cut off
        // at the edge of the pixmap.
        p.drawEllipse(QRectF(3, 3, 50, 50));
        QPainterPath tick;
        tick.moveTo(16, 29);
        tick.lineTo(25, 38);
        tick.lineTo(41, 20);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }));
    // The label holds only a picture, so a screen reader has nothing to read but this name.
    l->setAccessibleName(u"成功"_s);
    return l;
}

// Both strokes of the head end at the tip of the shaft, (16, 6), which leaves room for the round
// caps inside the width of 18.
QLabel *arrow(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(paintedPixmap(18, 12, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(1, 6), QPointF(16, 6));
        p.drawLine(QPointF(11, 1.5), QPointF(16, 6));
        p.drawLine(QPointF(11, 10.5), QPointF(16, 6));
    }));
    l->setAccessibleName(u"变更为"_s);
    return l;
}

QLabel *whiteText(const QString &text, int px, bool semiBold, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    if (semiBold)
        f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setStyleSheet(u"color:white;background:transparent;"_s);
    return l;
}

// Converts the annexes to the type the review list takes. Only id, suffix and name are carried
// over; the other fields of FileUploadInfo keep their defaults.
QList<FileUploadInfo> filesOf(const QList<CaseAnnex> &annexes) {
    QList<FileUploadInfo> files;
    for (const CaseAnnex &a : annexes) {
        FileUploadInfo f;
        f.id = a.fileId;
        f.fileSuffix = a.fileSuffix;
        f.fileName = a.fileName;
        files.append(f);
    }
    return files;
}

} // namespace

void LitigationUpdateCompleteWidget::setReminderDelayMs(int ms) { g_reminderDelayMs = ms; }

// An empty `next` equals no status, so it falls through both comparisons to nullopt without a test
// of its own.
std::optional<QString> LitigationUpdateCompleteWidget::reminderText(std::optional<LitigationStatus> next) {
    if (next == LitigationStatus::win)
        return u"您已更新判决流程，若有纸质文书请尽快邮寄给我们，如有特殊情况请联系律管员说明，联系电话：4001357920"_s;
    if (next == LitigationStatus::executionEnd || next == LitigationStatus::executionRepayment)
        return u"您已更新执行流程，若有纸质文书请尽快邮寄给我们，如有特殊情况请联系律管员说明，联系电话：4001357920"_s;
    return std::nullopt;
}

LitigationUpdateCompleteWidget::LitigationUpdateCompleteWidget(LitigationStatus status,
                                                               std::shared_ptr<UpdateSummary> summary,
                                                               QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    // _nextStatus stays empty on this path, because nothing is taken from the summary.
    if (!summary || summary->isEmpty()) {
        column->addStretch(1);
        return;
    }
    _nextStatus = summary->takeNextStatus();

    // The blue card.
    auto *blue = new DecoratedBox(getCardBoxDecoration(Colours::argb(Colours::kTheme), 8));
    blue->setAccessibleName(u"更新成功，等待审核"_s);
    auto *bl = new QHBoxLayout(blue);
    bl->setContentsMargins(20, 16, 20, 16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(whiteText(u"更新成功，等待审核"_s, 18, true, blue));
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addWidget(whiteText(u"状态："_s + getLitigationStatusDescription(status), 13, false, blue));
    if (_nextStatus) {
        statusRow->addWidget(arrow(blue));
        statusRow->addWidget(whiteText(getLitigationStatusDescription(_nextStatus), 13, false, blue));
    }
    statusRow->addStretch(1);
    texts->addLayout(statusRow);
    // This is the day the view is built, not a value from the summary.
    texts->addWidget(whiteText(u"时间："_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s), 13, false, blue));
    bl->addLayout(texts, 1);
    bl->addWidget(checkMark(blue), 0, Qt::AlignVCenter);
    // The card was made without a parent; adding it to this layout hands it to blueOuter, whose
    // margins keep the blue area away from the window's edge.
    auto *blueOuter = new QWidget(this);
    auto *bo = new QVBoxLayout(blueOuter);
    bo->setContentsMargins(14, 12, 14, 0);
    bo->addWidget(blue);
    column->addWidget(blueOuter);

    // The reported values in their order; empty texts are left out, attachment lists never.
    auto *list = new QWidget;
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(2);
    for (const auto &[key, value] : summary->entries()) {
        // The type held by the value picks the row: a label with a file list, or a text cell. A
        // value of another type gets no row.
        if (const auto *annexes = std::get_if<QList<CaseAnnex>>(&value)) {
            auto *label = new QLabel(key, list);
            label->setWordWrap(true);
            label->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
            ll->addWidget(label);
            ll->addWidget(new FileListReviewWidget(filesOf(*annexes), list));
        } else if (const auto *text = std::get_if<QString>(&value)) {
            if (text->isEmpty())
                continue;
            TextCellOptions o;
            o.content = *text;
            ll->addWidget(new TextCell(key + u"："_s, o, list));
        } else if (const auto *s = std::get_if<LitigationStatus>(&value)) {
            TextCellOptions o;
            o.content = getLitigationStatusDescription(*s);
            ll->addWidget(new TextCell(key + u"："_s, o, list));
        }
    }
    column->addWidget(buildCardWidget(list, this));
    column->addStretch(1);

    if (const auto text = reminderText(_nextStatus)) {
        QPointer<LitigationUpdateCompleteWidget> self(this);
        // With `this` as context the pending call is dropped if the widget is deleted; the
        // visibility test covers one that is merely hidden. The timer fires once, so a reminder
        // skipped here is not made up for later.
        QTimer::singleShot(g_reminderDelayMs, this, [self, text] {
            if (!self || !self->isVisible())
                return; // the window closed before the reminder was due
            CenterAlertOptions o;
            o.content = *text;
            CenterAlert::open(self, u"知道了"_s, u"邮寄提醒"_s, o);
        });
    }
}
