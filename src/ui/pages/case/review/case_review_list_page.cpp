#include "ui/pages/case/review/case_review_list_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/company_select_model.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int kCellWidth = 270;
constexpr int kGap = 20;

struct StatusLook {
    QString text, fg, bg;
};
// The review-state label at the right of a row.
StatusLook statusLook(CaseReviewStatus s) {
    switch (s) {
    case CaseReviewStatus::underReview:
        return {QStringLiteral("审核中"), QStringLiteral("#F5A623"), QStringLiteral("#FEF6E9")};
    case CaseReviewStatus::passed:
        return {QStringLiteral("审核成功"), QStringLiteral("#1AAD6B"), QStringLiteral("#E8F7F0")};
    case CaseReviewStatus::rejected:
        return {QStringLiteral("审核驳回"), QStringLiteral("#E64340"), QStringLiteral("#FDECEC")};
    case CaseReviewStatus::cancelled:
        return {QStringLiteral("已取消"), QStringLiteral("#999999"), QStringLiteral("#F2F2F2")};
    }
    return {};
}

QLabel *elidedLine(const QString &label, const QString &value, QWidget *parent) {
    auto *l = new QLabel(parent);
    const QString shown = QFontMetrics(l->font()).elidedText(value, Qt::ElideRight, 170);
    l->setText(QStringLiteral("<span style='color:#999999'>%1</span><span style='color:black'>%2</span>")
                   .arg(label.toHtmlEscaped(), shown.toHtmlEscaped()));
    l->setStyleSheet(QStringLiteral("font-size:13pt;"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

CaseReviewListPage::CaseReviewListPage(CaseHandleType handleType, SearchGetter search, ClearSearch clearSearch,
                                       CaseReviewListModel::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _model(new CaseReviewListModel(handleType, std::move(company), this)),
      _search(std::move(search)), _clearSearch(std::move(clearSearch)) {
    setFocusPolicy(Qt::StrongFocus);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(44);
    _chipBar = new QHBoxLayout(bar);
    _chipBar->setContentsMargins(20, 0, 20, 0);
    _chipBar->setSpacing(14);
    v->addWidget(bar);
    _stack = new QStackedLayout;
    v->addLayout(_stack, 1);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _grid = new QWidget(_scroll);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(kGap, kGap, kGap, kGap);
    _gridLayout->setSpacing(kGap);
    _gridLayout->setAlignment(Qt::AlignTop);
    _scroll->setWidget(_grid);
    _stack->addWidget(_scroll);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Pulling up past the end loads the next page, with the current search text.
        if (!_model->list().isEmpty() && value == _scroll->verticalScrollBar()->maximum() && value > 0 &&
            !_model->isLoading())
            _model->loadMore(_search ? _search() : QString());
    });
    connect(_model, &BaseModel::changed, this, [this] {
        rebuildChips();
        rebuildRows();
    });
    connect(&CompanySelectModel::instance(), &BaseModel::changed, this, &CaseReviewListPage::companyChanged);
    rebuildChips();
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

CaseReviewListPage::~CaseReviewListPage() { _model->dispose(); }

void CaseReviewListPage::refresh(QString keyword) {
    _loadedKeyword = keyword;
    QPointer<CaseReviewListPage> self(this);
    [](QPointer<CaseReviewListPage> self, QString keyword) -> QCoro::Task<void> {
        co_await self->_model->refresh(false, keyword);
        if (self && self->isVisible() && self->_model->isError())
            self->_model->showErrorMessage();
    }(self, std::move(keyword));
}

void CaseReviewListPage::reload() { refresh(_search ? _search() : QString()); }
void CaseReviewListPage::searchChanged() { reload(); }

void CaseReviewListPage::caseTabRebuilt(bool caseTabShown) {
    if (caseTabShown && (_search ? _search() : QString()) != _loadedKeyword)
        reload();
}

void CaseReviewListPage::companyChanged() {
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

void CaseReviewListPage::chooseChip(std::optional<CaseReviewStatus> status) {
    _model->setFilterValue(status);
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

void CaseReviewListPage::rebuildChips() {
    for (auto *chip : _chips)
        chip->deleteLater();
    _chips.clear();
    while (auto *item = _chipBar->takeAt(0))
        delete item;
    QList<std::optional<CaseReviewStatus>> states{std::nullopt};
    for (const auto &c : _model->counts())
        if (c.reviewStatus && !states.contains(c.reviewStatus))
            states.append(c.reviewStatus);
    for (const auto &state : states) {
        auto *chip = new QPushButton(_model->chipText(state), _chipBar->parentWidget());
        chip->setCheckable(true);
        chip->setChecked(state == _model->filterValue());
        chip->setAccessibleName(chip->text());
        chip->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;font-size:11pt;color:#333333;padding:0 4px;}"
            "QPushButton:checked{color:#3A7AFE;font-weight:bold;border-bottom:2px solid #3A7AFE;}"
            "QPushButton:focus{outline:1px dotted #3A7AFE;}"));
        chip->setFixedHeight(44);
        connect(chip, &QPushButton::clicked, this, [this, state] { chooseChip(state); });
        _chipBar->addWidget(chip);
        _chips.append(chip);
    }
    _chipBar->addStretch();
}

void CaseReviewListPage::rebuildRows() {
    for (auto *card : _cards)
        card->deleteLater();
    _cards.clear();
    if (_stateView) {
        _stack->removeWidget(_stateView);
        _stateView->deleteLater();
        _stateView = nullptr;
    }
    if (_model->isError() && _model->list().isEmpty()) {
        _stateView = new ViewStateErrorWidget(_model->viewStateError(), [this] { reload(); }, this);
    } else if (_model->isEmpty()) {
        _stateView = new ViewStateEmptyWidget(QStringLiteral("暂无数据"), std::nullopt, {}, this);
    }
    if (_stateView) {
        _stack->addWidget(_stateView);
        _stack->setCurrentWidget(_stateView);
        return;
    }
    _stack->setCurrentWidget(_scroll);
    _columns = std::max(1, (width() - 2 * kGap) / kCellWidth);
    const QString handleLabel = CaseReviewListModel::handleTypeLabel(_model->handleType());
    for (int i = 0; i < _model->list().size(); ++i) {
        const CaseReviewItemData &row = _model->list().at(i);
        auto *card = new QPushButton(_grid);
        card->setObjectName(QStringLiteral("reviewCard"));
        card->setFixedHeight(78);
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(QStringLiteral("#reviewCard{background:white;border:none;border-radius:5px;text-align:left;}"
                                           "#reviewCard:focus{border:1px solid #3A7AFE;}"));
        auto *h = new QHBoxLayout(card);
        h->setContentsMargins(16, 8, 12, 8);
        auto *lines = new QVBoxLayout;
        lines->addWidget(elidedLine(QStringLiteral("债务人："), row.debtorName.value_or(QString()), card));
        lines->addWidget(elidedLine(handleLabel, row.stageText.value_or(QString()), card));
        h->addLayout(lines, 1);
        QString accessible = QStringLiteral("债务人：%1 %2%3").arg(row.debtorName.value_or(QString()), handleLabel,
                                                                    row.stageText.value_or(QString()));
        if (row.reviewStatus) {
            const StatusLook look = statusLook(*row.reviewStatus);
            auto *status = new QLabel(look.text, card);
            status->setAlignment(Qt::AlignCenter);
            status->setMinimumWidth(70);
            status->setFixedHeight(24);
            status->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:12px;font-size:12pt;padding:0 10px;")
                                      .arg(look.fg, look.bg));
            status->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(status);
            accessible += QLatin1Char(' ') + look.text;
        }
        card->setAccessibleName(accessible);
        connect(card, &QPushButton::clicked, this, [this, i] { openDetail(i); });
        _gridLayout->addWidget(card, i / _columns, i % _columns);
        _cards.append(card);
    }
    for (int c = 0; c < _columns; ++c)
        _gridLayout->setColumnStretch(c, 1);
}

void CaseReviewListPage::openDetail(int row) {
    if (row < 0 || row >= _model->list().size() || !_model->list().at(row).id)
        return; // a row without an id opens nothing
    auto *page = new CaseReviewDetailPage(*_model->list().at(row).id, _model->handleType());
    QPointer<CaseReviewListPage> self(this);
    [](QPointer<CaseReviewListPage> self, QWidget *page) -> QCoro::Task<void> {
        co_await DialogHelper::showRightWindow(page, self, QStringLiteral("审核详情"));
        if (self)
            self->reload(); // whatever the side window returns
    }(self, page);
}

void CaseReviewListPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        reload();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaseReviewListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (std::max(1, (width() - 2 * kGap) / kCellWidth) != _columns && !_cards.isEmpty())
        rebuildRows();
}
