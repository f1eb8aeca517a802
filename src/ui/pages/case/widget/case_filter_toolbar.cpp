#include "ui/pages/case/widget/case_filter_toolbar.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/dialog/case_filter_dialog.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// "筛选" and the funnel, 50 high.
class FilterButton : public QAbstractButton {
public:
    explicit FilterButton(QWidget *parent) : QAbstractButton(parent) {
        setText(QStringLiteral("筛选"));
        setAccessibleName(text());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        setFixedHeight(50);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 4 + 14 + 8, 50}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int textW = fontMetrics().horizontalAdvance(text());
        p.setPen(QColor::fromRgba(Colours::kLabelGrey));
        p.drawText(QRect(4, 0, textW, height()), Qt::AlignVCenter, text());
        const QRectF icon(4 + textW + 4, height() / 2.0 - 7, 14, 14);
        QPainterPath funnel;
        funnel.moveTo(icon.left(), icon.top() + 1);
        funnel.lineTo(icon.right(), icon.top() + 1);
        funnel.lineTo(icon.center().x() + 2, icon.center().y() + 1);
        funnel.lineTo(icon.center().x() + 2, icon.bottom());
        funnel.lineTo(icon.center().x() - 2, icon.bottom() - 2);
        funnel.lineTo(icon.center().x() - 2, icon.center().y() + 1);
        funnel.closeSubpath();
        p.fillPath(funnel, QColor::fromRgba(Colours::kShadeIcon));
        if (focusframe::shows(this)) {
            p.setPen(QPen(QColor::fromRgba(Colours::kAccentBlue), 1, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(0.5, 8.5, -0.5, -8.5));
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
};

} // namespace

// ---- CaseFilterToolbar ----------------------------------------------------------------------------

CaseFilterToolbar::CaseFilterToolbar(const std::optional<CaseSearchCondition> &condition, InitStatus initStatus,
                                     OnCondition onStatusChanged, OnCondition onFilter, bool showFilter,
                                     QWidget *parent)
    : QWidget(parent), _condition(condition), _initStatus(std::move(initStatus)),
      _onStatusChanged(std::move(onStatusChanged)), _onFilter(std::move(onFilter)) {
    auto *l = chipToolbarLayout(this, 50);
    _chips = new StatusChipBar(StatusChipStyle{50, 12, 12}, this);
    l->addWidget(_chips, 1);
    if (showFilter) {
        _filter = new FilterButton(this);
        l->addWidget(_filter);
        connect(_filter, &QAbstractButton::clicked, this, &CaseFilterToolbar::openFilter);
    }
    connect(_chips, &StatusChipBar::chipActivated, this, [this](int i) {
        if (!_onStatusChanged)
            return;
        CaseSearchCondition c;
        if (i > 0 && _condition && i - 1 < _optionAt.size()) {
            c.isLitigation = _condition->isLitigation;
            const int at = _optionAt[i - 1];
            if (_condition->isLitigation)
                c.litigationStatusList = {_condition->litigationStatusList[at]};
            else
                c.mediateStatusList = {_condition->mediateStatusList[at]};
        }
        _onStatusChanged(c);
    });
    rebuild();
}

int CaseFilterToolbar::chosen() const { return _chips->chosen(); }

void CaseFilterToolbar::setCondition(const std::optional<CaseSearchCondition> &condition) {
    _condition = condition;
    rebuild();
}

void CaseFilterToolbar::rebuild() {
    _optionAt.clear();
    QStringList texts{statusChipText(QStringLiteral("全部"), _condition ? _condition->caseCount : 0)};
    if (_condition) {
        if (_condition->isLitigation) {
            for (int i = 0; i < _condition->litigationStatusList.size(); ++i) {
                const auto &o = _condition->litigationStatusList[i];
                _optionAt << i;
                texts << statusChipText(getLitigationStatusDescription(o.status), o.number.value_or(0));
            }
        } else {
            for (int i = 0; i < _condition->mediateStatusList.size(); ++i) {
                const auto &o = _condition->mediateStatusList[i];
                _optionAt << i;
                texts << statusChipText(getMediateStatusDescription(o.status), o.number.value_or(0));
            }
        }
    }
    _chips->setChips(texts);
    if (_condition && _initStatus) {
        if (const auto status = _initStatus()) {
            int chosen = -1;
            for (int chip = 0; chip < _optionAt.size() && _condition->isLitigation; ++chip)
                if (_condition->litigationStatusList[_optionAt[chip]].status == *status) {
                    chosen = chip + 1;
                    break;
                }
            _chips->setChosen(chosen);
        }
    }
}

void CaseFilterToolbar::openFilter() {
    if (!_condition) {
        MyToast::showInfo(QStringLiteral("无案件可供筛选"));
        return;
    }
    QPointer<CaseFilterToolbar> self(this);
    // The panel edits a copy: closing it without "确认" leaves the list's condition as it was.
    (void)showCaseFilterDialog(this, *_condition, [self](const CaseSearchCondition &picked) {
        if (!self)
            return;
        self->_chips->setChosen(0);
        if (self->_onFilter)
            self->_onFilter(picked);
    });
}
