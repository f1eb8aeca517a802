#include "ui/pages/case/dialog/case_filter_dialog.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/input_formatter_validator.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kCollapsedCells = 5; // a list of 7 or more shows 5 and "展开全部"

// One toggle cell of the grid: blue when chosen; or the white outlined "展开全部"/"收起".
class OptionCell : public QAbstractButton {
public:
    OptionCell(const QString &text, bool selected, bool toggle, QWidget *parent)
        : QAbstractButton(parent), _selected(selected), _toggle(toggle) {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
    }
    bool isSelected() const { return _selected; }
    void setSelected(bool s) {
        _selected = s;
        update();
    }
    QSize sizeHint() const override { return {80, 38}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QRectF r = QRectF(rect());
        if (_toggle)
            getOutLineDecoration(Colours::argb(Colours::kDivider), 8).paint(p, r);
        else
            getCardBoxDecoration(_selected ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kDisabledGreyHalf),
                                 5)
                .paint(p, r);
        p.setPen(_selected && !_toggle ? QColor(Qt::white) : Colours::argb(Colours::kLabelGrey));
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
        if (focusframe::shows(this)) {
            p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
        }
    }
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }

private:
    bool _selected;
    bool _toggle;
};

QLineEdit *boundInput(const QString &hint, const std::optional<QString> &text, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("boundInput"));
    e->setPlaceholderText(hint);
    e->setAccessibleName(hint);
    e->setText(text.value_or(QString()));
    e->setAlignment(Qt::AlignCenter);
    e->setFixedHeight(38);
    e->setStyleSheet(QStringLiteral("QLineEdit#boundInput{background:" QSS_DISABLED_GREY_HALF ";border:none;"
                                    "border-radius:5px;font-size:11px;color:" QSS_TEXT_BLACK ";}"));
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setInputFormatters(e, {RegExInputFormatter::withRegex(decimalInputPattern(8))});
    return e;
}

// A text that does not read as a number counts as 0.
double number(const std::optional<QString> &s) {
    bool ok = false;
    const double v = s.value_or(QString()).toDouble(&ok);
    return ok ? v : 0;
}
bool filled(const std::optional<QString> &s) { return s && !s->isEmpty(); }
} // namespace

CaseFilterWidget::CaseFilterWidget(Callback callback, CaseSearchCondition condition, QWidget *parent)
    : QWidget(parent), _callback(std::move(callback)), _c(std::move(condition)) {
    setObjectName(QStringLiteral("caseFilter"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("filterContent"));
    content->setStyleSheet(QStringLiteral("#filterContent{background:white;}"));
    _sections = new QVBoxLayout(content);
    _sections->setContentsMargins(16, 0, 16, 48);
    _sections->setSpacing(0);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    // The record leaves out stages the client does not know, so every option is offered.
    for (int i = 0; i < _c.litigationStatusList.size() && _c.isLitigation; ++i)
        _stageAt << i;
    for (int i = 0; i < _c.mediateStatusList.size() && !_c.isLitigation; ++i)
        _stageAt << i;

    addOptions(QStringLiteral("项目名称"), Options::projects);
    addOptions(QStringLiteral("债权方"), Options::creditors);
    if (_c.caseStatus == CaseStatus::pending && _c.isLitigation) {
        addBounds(QStringLiteral("件均标的额"), &CaseSearchCondition::minAverageBidAmount,
                  &CaseSearchCondition::maxAverageBidAmount);
        addBounds(QStringLiteral("代理费区间"), &CaseSearchCondition::minAgencyFee, &CaseSearchCondition::maxAgencyFee);
    } else {
        addBounds(QStringLiteral("起诉金额"), &CaseSearchCondition::minSueAmount, &CaseSearchCondition::maxSueAmount);
    }
    if (!_c.areas.isEmpty())
        addOptions(QStringLiteral("管辖地址"), Options::areas);
    if (!_stageAt.isEmpty())
        addOptions(QStringLiteral("案件状态"), Options::stages);
    _sections->addStretch(1);

    QPointer<CaseFilterWidget> self(this);
    _buttons = new AppBottomButtons(
        QStringLiteral("重置"), QStringLiteral("确认"), [self] { if (self) self->reset(); },
        [self] { if (self) self->onFilter(); }, QMargins(), QMargins(14, 6, 14, 6), this);
    root->addWidget(_buttons);
}

void CaseFilterWidget::mousePressEvent(QMouseEvent *e) {
    // A tap outside an input takes the keyboard focus away.
    if (QWidget *f = focusWidget(); qobject_cast<QLineEdit *>(f))
        f->clearFocus();
    QWidget::mousePressEvent(e);
}

QStringList CaseFilterWidget::sectionTitles() const { return _titles; }

QList<QAbstractButton *> CaseFilterWidget::cells(const QString &section) const {
    QList<QAbstractButton *> out;
    if (QWidget *g = _grids.value(section))
        out = g->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    std::sort(out.begin(), out.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->property("cellIndex").toInt() < b->property("cellIndex").toInt();
    });
    return out;
}

QLineEdit *CaseFilterWidget::lowerInput(const QString &section) const { return _inputs.value(section).first; }
QLineEdit *CaseFilterWidget::upperInput(const QString &section) const { return _inputs.value(section).second; }

void CaseFilterWidget::addTitle(const QString &title) {
    _titles << title;
    auto *t = new QLabel(title);
    t->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    t->setContentsMargins(0, 16, 0, 10);
    _sections->addWidget(t);
}

int CaseFilterWidget::optionCount(Options kind) const {
    switch (kind) {
    case Options::projects:
        return int(_c.projectList.size());
    case Options::creditors:
        return int(_c.creditors.size());
    case Options::areas:
        return int(_c.areas.size());
    case Options::stages:
        return int(_stageAt.size());
    }
    return 0;
}

QString CaseFilterWidget::optionText(Options kind, int i) const {
    switch (kind) {
    case Options::projects:
        return _c.projectList[i].projectName.value_or(QString());
    case Options::creditors:
        return _c.creditors[i].partyACoName.value_or(QString());
    case Options::areas:
        return _c.areas[i].partyACoName.value_or(QString());
    case Options::stages:
        return _c.isLitigation ? getLitigationStatusDescription(_c.litigationStatusList[_stageAt[i]].status)
                               : getMediateStatusDescription(_c.mediateStatusList[_stageAt[i]].status);
    }
    return QString();
}

bool *CaseFilterWidget::optionSelected(Options kind, int i) {
    switch (kind) {
    case Options::projects:
        return &_c.projectList[i].selected;
    case Options::creditors:
        return &_c.creditors[i].selected;
    case Options::areas:
        return &_c.areas[i].selected;
    case Options::stages:
        return _c.isLitigation ? &_c.litigationStatusList[_stageAt[i]].selected
                               : &_c.mediateStatusList[_stageAt[i]].selected;
    }
    return nullptr;
}

bool &CaseFilterWidget::expanded(Options kind) {
    switch (kind) {
    case Options::projects:
        return _expandedProjects;
    case Options::creditors:
        return _expandedCreditors;
    case Options::areas:
        return _expandedAreas;
    case Options::stages:
        return _expandedStages;
    }
    return _expandedStages;
}

void CaseFilterWidget::addOptions(const QString &title, Options kind) {
    addTitle(title);
    auto *grid = new QWidget;
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(10);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    _grids.insert(title, grid);
    _sections->addWidget(grid);
    fillGrid(title, kind, grid);
}

void CaseFilterWidget::fillGrid(const QString &title, Options kind, QWidget *grid) {
    auto *g = static_cast<QGridLayout *>(grid->layout());
    for (QAbstractButton *old : grid->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        g->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const int n = optionCount(kind);
    const bool collapsible = n > 6;
    const int shown = collapsible && !expanded(kind) ? kCollapsedCells : n;
    QPointer<CaseFilterWidget> self(this);
    int cell = 0;
    for (int i = 0; i < shown; ++i, ++cell) {
        auto *c = new OptionCell(optionText(kind, i), *optionSelected(kind, i), false, grid);
        c->setProperty("cellIndex", cell);
        connect(c, &QAbstractButton::clicked, this, [this, c, kind, i] {
            bool *s = optionSelected(kind, i);
            *s = !*s;
            static_cast<OptionCell *>(c)->setSelected(*s);
        });
        g->addWidget(c, cell / 2, cell % 2);
    }
    if (collapsible) {
        auto *t = new OptionCell(expanded(kind) ? QStringLiteral("收起") : QStringLiteral("展开全部"), false, true, grid);
        t->setProperty("cellIndex", cell);
        connect(t, &QAbstractButton::clicked, this, [self, title, kind, grid] {
            if (!self)
                return;
            self->expanded(kind) = !self->expanded(kind);
            self->fillGrid(title, kind, grid);
        });
        g->addWidget(t, cell / 2, cell % 2);
    }
}

void CaseFilterWidget::addBounds(const QString &title, std::optional<QString> CaseSearchCondition::*lower,
                                 std::optional<QString> CaseSearchCondition::*upper) {
    addTitle(title);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *lo = boundInput(QStringLiteral("最低价"), _c.*lower, row);
    auto *hi = boundInput(QStringLiteral("最高价"), _c.*upper, row);
    auto *dash = new QWidget(row);
    dash->setFixedSize(24, 3);
    dash->setStyleSheet(QStringLiteral("background:" QSS_SCROLLBAR ";"));
    l->addWidget(lo, 1);
    l->addWidget(dash, 0, Qt::AlignVCenter);
    l->addWidget(hi, 1);
    connect(lo, &QLineEdit::textChanged, this, [this, lower](const QString &t) { _c.*lower = t; });
    connect(hi, &QLineEdit::textChanged, this, [this, upper](const QString &t) { _c.*upper = t; });
    _inputs.insert(title, {lo, hi});
    _sections->addWidget(row);
}

void CaseFilterWidget::reset() {
    for (auto it = _inputs.begin(); it != _inputs.end(); ++it) {
        it->first->clear();
        it->second->clear();
    }
    for (auto *b : {&_c.minAverageBidAmount, &_c.maxAverageBidAmount, &_c.minSueAmount, &_c.maxSueAmount,
                    &_c.minAgencyFee, &_c.maxAgencyFee})
        *b = QString();
    for (auto &o : _c.projectList)
        o.selected = false;
    for (auto &o : _c.creditors)
        o.selected = false;
    for (auto &o : _c.areas)
        o.selected = false;
    for (auto &o : _c.litigationStatusList)
        o.selected = false;
    for (auto &o : _c.mediateStatusList)
        o.selected = false;
    for (auto *grid : _grids)
        for (QAbstractButton *b : grid->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (auto *cell = dynamic_cast<OptionCell *>(b))
                cell->setSelected(false);
}

void CaseFilterWidget::onFilter() {
    const std::pair<const std::optional<QString> *, const std::optional<QString> *> pairs[] = {
        {&_c.minAverageBidAmount, &_c.maxAverageBidAmount},
        {&_c.minSueAmount, &_c.maxSueAmount},
        {&_c.minAgencyFee, &_c.maxAgencyFee}};
    for (const auto &[lo, hi] : pairs)
        if (filled(*lo) && filled(*hi) && number(*lo) > number(*hi)) {
            MyToast::showInfo(QStringLiteral("最低价不能大于最高价"));
            return;
        }
    CaseSearchCondition out;
    out.isLitigation = _c.isLitigation;
    const auto keep = [](const auto &list) {
        std::remove_cvref_t<decltype(list)> r;
        for (const auto &o : list)
            if (o.selected)
                r.append(o);
        return r;
    };
    out.projectList = keep(_c.projectList);
    out.creditors = keep(_c.creditors);
    out.areas = keep(_c.areas);
    for (int i : _stageAt) {
        if (_c.isLitigation && _c.litigationStatusList[i].selected)
            out.litigationStatusList.append(_c.litigationStatusList[i]);
        if (!_c.isLitigation && _c.mediateStatusList[i].selected)
            out.mediateStatusList.append(_c.mediateStatusList[i]);
    }
    const auto text = [](const std::optional<QString> &s) { return std::optional<QString>(s.value_or(QString())); };
    out.minAverageBidAmount = text(_c.minAverageBidAmount);
    out.maxAverageBidAmount = text(_c.maxAverageBidAmount);
    out.minSueAmount = text(_c.minSueAmount);
    out.maxSueAmount = text(_c.maxSueAmount);
    out.minAgencyFee = text(_c.minAgencyFee);
    out.maxAgencyFee = text(_c.maxAgencyFee);
    QPointer<CaseFilterWidget> self(this);
    if (_callback)
        _callback(out);
    if (self)
        DialogHelper::close(this);
}

QCoro::Task<void> showCaseFilterDialog(QWidget *opener, CaseSearchCondition condition,
                                       CaseFilterWidget::Callback callback) {
    auto *panel = new CaseFilterWidget(std::move(callback), std::move(condition));
    (void)co_await DialogHelper::showRightWindow<QVariant>(panel, opener, QStringLiteral("筛选条件"));
}
