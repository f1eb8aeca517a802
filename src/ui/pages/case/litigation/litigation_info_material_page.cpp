/*
 * Shows a case's documents as a list to tick, reorder, open and print, with the model as the
 * source of what is shown. Controls write to the model, its changed signal runs sync(), and sync()
 * picks the busy, error, empty or list view, rebuilds the rows if the ids differ and copies the
 * ticks back. Rows hold document ids and look the record up again when used, since a reload can
 * replace the list. Opening and printing are coroutines, so they hold the page by QPointer and
 * test it after a wait before touching its members.
 */
#include "ui/pages/case/litigation/litigation_info_material_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_reorderable_list.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"
#include "view_model/case/litigation/case_file_pdf.h"
#include "view_model/case/litigation/case_material_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 55;
constexpr int kRowGap = 10;

// The drag handle's picture: three short lines.
class MenuGlyph : public QWidget {
public:
    MenuGlyph() { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colours::argb(Colours::kTextSecondary), 2, Qt::SolidLine, Qt::RoundCap));
        for (int y : {7, 12, 17})
            p.drawLine(QPointF(4, y), QPointF(20, y));
    }
};

// A grey card that flips its document's tick when tapped outside its controls.
class RowCard : public QWidget {
public:
    explicit RowCard(std::function<void()> onTap) : _onTap(std::move(onTap)) {
        // A plain QWidget subclass paints no style sheet background without this attribute. The
        // rule below names the object so that the grey and the rounded corners do not pass on to
        // the labels and controls inside the card.
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(QStringLiteral("materialRow"));
        setStyleSheet(QStringLiteral("#materialRow{background:" QSS_BACKGROUND ";border-radius:6px;}"));
        setCursor(Qt::PointingHandCursor);
    }

    // The file's link takes at most half of the row, so that a long name and a long file name are both
    // read in part in a narrow row.
    void setFileLink(QWidget *link) {
        _link = link;
        fitLink();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        fitLink();
    }

private:
    void fitLink() {
        // Half the row less 40, but at least 60: a row 400 wide gives the link 160, while one 150
        // wide would give 35 and so gets 60. The pointer is empty for a row without a file, and
        // then nothing is limited.
        if (_link)
            _link->setMaximumWidth(std::max(60, width() / 2 - 40));
    }
    std::function<void()> _onTap;
    QPointer<QWidget> _link;
};

// A name that opens its document when clicked or activated with Enter or Space; a long one is cut with
// an ellipsis (whole in its tool tip and for a screen reader).
class NameLabel : public ElidedLabel {
public:
    NameLabel(const QString &text, std::function<void()> onTap) : ElidedLabel(text), _onTap(std::move(onTap)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp14));
        setMinimumWidth(40);
    }

protected:
    // The base handler is not called, so the event stays accepted and does not travel on to the
    // RowCard, where it would flip the tick as well.
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && _onTap)
            _onTap();
    }
    void keyPressEvent(QKeyEvent *e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _onTap)
            _onTap();
        else
            ElidedLabel::keyPressEvent(e);
    }

private:
    std::function<void()> _onTap;
};

// Returns a pointer into the model's own list, good only until that list changes, so callers use
// it at once and keep the id instead. A document without an id matches nothing here, not even the
// empty string that stands for it among the row ids.
const CaseDocTemplateDetail *findDoc(const CaseMaterialModel *m, const QString &id) {
    for (const auto &d : m->documents())
        if (d.id == id)
            return &d;
    return nullptr;
}

MyButtonStyle pillStyle() {
    MyButtonStyle s;
    s.fontSize = 13;
    s.textColor = Colours::argb(Colours::kTheme);
    s.backgroundColor = Colours::argb(Colours::kFocusTint);
    s.borderColor = s.backgroundColor;
    s.height = 32;
    s.radius = 16;
    s.padding = {16, 0, 16, 0};
    return s;
}
} // namespace

LitigationInfoMaterialPage::LitigationInfoMaterialPage(CaseMaterialModel *model, QWidget *parent)
    : QWidget(parent), _model(model) {
    // Painted by name: a grey palette here would reach the list's scroll area below the last row.
    setObjectName(QStringLiteral("materialPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Qss::background(u"#materialPage", QSS_DIVIDER));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("materialCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#materialCard{background:white;border-radius:8px;}"));
    outer->addWidget(card);
    _stack = new QStackedLayout(card);

    _content = new QWidget(card);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    _all = new NoStateRoundCheckBox(
        [this](bool value) {
            if (_model)
                _model->setAllSelected(value);
        },
        false, QStringLiteral("全选"));
    header->addWidget(_all);
    header->addStretch(1);
    _print = new MyButton(QStringLiteral("一键打印"), pillStyle(), [this] { printDocument(); });
    _print->setAccessibleName(QStringLiteral("一键打印"));
    header->addWidget(_print);
    column->addLayout(header);
    _listHolder = new QWidget(_content);
    auto *holderLayout = new QVBoxLayout(_listHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_listHolder, 1);
    _stack->addWidget(_content);

    connect(_model, &BaseModel::changed, this, &LitigationInfoMaterialPage::sync);
    // Run once by hand, because a model handed over with its documents already set may have
    // announced them before the connection above existed.
    sync();
}

QWidget *LitigationInfoMaterialPage::create(const QString &caseId, const std::optional<QString> &assetPkgId,
                                            const std::optional<QString> &projectEvidenceId, QWidget *parent) {
    auto *model = new CaseMaterialModel(caseId, assetPkgId, projectEvidenceId);
    auto *page = new LitigationInfoMaterialPage(model, parent);
    model->setParent(page);
    // The page owns this model. QObject emits destroyed before it deletes the children, so
    // dispose() still runs on a live model.
    QObject::connect(page, &QObject::destroyed, model, [model] { model->dispose(); });
    model->getCaseTemplateInfo();
    return page;
}

QWidget *LitigationInfoMaterialPage::row(const QString &id) const {
    if (!_column)
        return nullptr;
    ReorderableItem *item = _column->item(id);
    return item ? item->content() : nullptr;
}

NoStateRoundCheckBox *LitigationInfoMaterialPage::rowCheckBox(const QString &id) const {
    QWidget *r = row(id);
    return r ? r->findChild<NoStateRoundCheckBox *>() : nullptr;
}

void LitigationInfoMaterialPage::sync() {
    if (!_model)
        return;
    // Busy, failed and empty loads take the card's place; the list shows otherwise.
    QWidget *stateView = nullptr;
    if (_model->isBusy())
        stateView = new ViewStateBusyWidget;
    else if (_model->isError())
        stateView = new ViewStateErrorWidget(_model->viewStateError(), [this] {
            if (_model)
                _model->getCaseTemplateInfo();
        });
    if (_state) {
        _stack->removeWidget(_state);
        // Deleted later, not now: the error view's retry callback can lead straight back here
        // through the model's signal, and the view must outlive its own handler.
        _state->deleteLater();
        _state = nullptr;
    }
    if (stateView) {
        _state = stateView;
        _stack->addWidget(_state);
        _stack->setCurrentWidget(_state);
        return;
    }
    _stack->setCurrentWidget(_content);

    // No documents: the header stays (printing then says why it cannot) above the empty panel.
    if (_model->documents().isEmpty()) {
        if (_list) {
            _listHolder->layout()->removeWidget(_list);
            _list->deleteLater();
            _list = nullptr;
            // The column is part of the list being deleted; left set, it would have row() reach
            // into deleted widgets.
            _column = nullptr;
            _shownIds.clear();
        }
        if (!_empty) {
            _empty = new ViewStateEmptyWidget;
            _listHolder->layout()->addWidget(_empty);
        }
    } else if (_empty) {
        _listHolder->layout()->removeWidget(_empty);
        _empty->deleteLater();
        _empty = nullptr;
    }

    QStringList ids;
    for (const auto &d : _model->documents())
        ids << d.id.value_or(QString());
    // Rows are rebuilt for a change in ids or order alone. With a, b on show, a tick on b keeps
    // the widgets and just updates the boxes below, while b, a or a, b, c builds a new list.
    if (!ids.isEmpty() && (ids != _shownIds || !_list))
        rebuildRows();
    const bool all = _model->isSelectedAll();
    _all->setValue(all);
    const QString label = all ? QStringLiteral("取消全选") : QStringLiteral("全选");
    _all->setText(label);
    _all->setAccessibleName(label);
    _all->updateGeometry();
    for (const auto &d : _model->documents())
        if (auto *box = rowCheckBox(d.id.value_or(QString())))
            box->setValue(d.need);
}

void LitigationInfoMaterialPage::rebuildRows() {
    if (_list) {
        _listHolder->layout()->removeWidget(_list);
        _list->deleteLater();
    }
    _shownIds.clear();
    _column = new ReorderableColumn;
    for (const auto &d : _model->documents()) {
        const QString id = d.id.value_or(QString());
        _shownIds << id;
        // The item asks for its row by drag state, so the callback may run again long after this
        // loop. It captures the id, not the record, and buildRow finds the document as it is then.
        _column->addItem(new ReorderableItem(id, [this, id](ReorderableItemState state) {
            return buildRow(id, int(state));
        }));
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    scroll->setWidget(_column);
    // The card's white shows under the last row.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, because QScrollArea turns this property on for the widget it takes,
    // and a filled column would cover the card's white.
    _column->setAutoFillBackground(false);
    _list = new MyReorderableList(scroll, [this](const QString &dragged, const QString &target) {
        if (!_model || !_model->reorder(dragged, target))
            return false;
        // Keeps the ids in step with the model, or the next sync() would see a difference and
        // rebuild the list. Dragging a onto c turns a, b, c into b, c, a.
        _shownIds.move(_shownIds.indexOf(dragged), _shownIds.indexOf(target));
        _column->moveItem(dragged, target);
        return true;
    });
    _listHolder->layout()->addWidget(_list);
}

QWidget *LitigationInfoMaterialPage::buildRow(const QString &id, int stateValue) {
    const auto state = ReorderableItemState(stateValue);
    auto *slot = new QWidget;
    // The slot is 65 high, 55 for the card and 10 for the gap below it, and keeps that height when
    // the card is hidden, so the rows beneath do not jump during a drag.
    slot->setFixedHeight(kRowHeight + kRowGap);
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, kRowGap);
    const CaseDocTemplateDetail *doc = _model ? findDoc(_model, id) : nullptr;
    if (!doc)
        return slot;
    QPointer<LitigationInfoMaterialPage> self(this);
    // Reads the tick at the moment of the tap, since the box or the select-all control may have
    // changed it after the row was built.
    auto flip = [self, id] {
        if (!self || !self->_model)
            return;
        if (const auto *d = findDoc(self->_model, id))
            self->_model->setSelected(id, !d->need);
    };
    auto open = [self, id] {
        if (self)
            self->showDocTemplateDetail(id);
    };
    auto *card = new RowCard(flip);
    slotLayout->addWidget(card);
    auto *l = new QHBoxLayout(card);
    l->setContentsMargins(12, 0, 8, 0);
    l->setSpacing(10);
    const QString name = doc->docName().value_or(QString());
    auto *box = new NoStateRoundCheckBox([self, id](bool v) {
        if (self && self->_model)
            self->_model->setSelected(id, v);
    }, doc->need);
    box->setAccessibleName(name.isEmpty() ? QStringLiteral("选择") : name);
    l->addWidget(box);
    auto *nameLabel = new NameLabel(name, open);
    l->addWidget(nameLabel, 1);
    if (!doc->fileId || doc->fileId->isEmpty()) {
        auto *none = new QLabel(QStringLiteral("暂无文件"));
        none->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
        none->setAccessibleName(none->text());
        l->addWidget(none);
    } else {
        auto *link = new LinkText(doc->fileName(), open);
        link->setElidable(true); // the name and its file share a narrow row
        l->addWidget(link);
        card->setFileLink(link);
    }
    auto *handle = new ReorderableListener(new MenuGlyph);
    handle->setAccessibleName(QStringLiteral("拖动排序"));
    handle->setFixedSize(36, 36);
    l->addWidget(handle);
    // The dragged row's place stays empty; the floating copy looks like the row.
    if (state == ReorderableItemState::placeholder)
        card->setVisible(false);
    return slot;
}

// Opens a template in the side window and another file in the preview; for a document without a
// file it does nothing. The id is taken by value because the coroutine can outlive the caller's
// string.
QCoro::Task<void> LitigationInfoMaterialPage::showDocTemplateDetail(QString id) {
    if (!_model)
        co_return;
    QPointer<LitigationInfoMaterialPage> self(this);
    CaseDocTemplateDetail *doc = nullptr;
    for (auto &d : _model->documents())
        if (d.id == id)
            doc = &d;
    if (!doc || !doc->fileId || doc->fileId->isEmpty())
        co_return;
    if (doc->isTemplate) {
        // The record in the model gets the case id, and the page a copy of that record. After the
        // wait doc is not used again, as the list it points into may have been replaced.
        doc->caseId = _model->caseId();
        co_await DialogHelper::showRightWindow(new DocumentTemplatePage(*doc, false), this,
                                               QStringLiteral("文书模板"), 2.2);
        if (!self)
            co_return;
        // The owner's reload takes precedence if one is set, and it may replace this view, so
        // nothing here touches the page after it.
        if (self->_reloadAfterTemplate)
            self->_reloadAfterTemplate();
        else if (self->_model)
            co_await self->_model->getCaseTemplateInfo();
        co_return;
    }
    co_await showFileReviewDialog(this, doc->fileId, doc->name, doc->fileSuffix, _model->caseId());
}

// Runs one print job: check, dialog, fetching under the progress dialog, drawing, result. A second
// call during the job returns at once through _printing, which is set only after the dialog is
// accepted, so a cancelled dialog leaves nothing to reset.
QCoro::Task<void> LitigationInfoMaterialPage::printDocument() {
    if (!_model || _printing)
        co_return;
    if (const auto blocker = _model->printBlocker()) {
        MyToast::showInfo(*blocker);
        co_return;
    }
    // The run starts from the selection and order of this moment.
    const QList<CaseDocTemplateDetail> selected = _model->selectedDocuments();
    QPointer<LitigationInfoMaterialPage> self(this);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Document"));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(CaseFilePdf::kMarginPoints, CaseFilePdf::kMarginPoints,
                                                CaseFilePdf::kMarginPoints, CaseFilePdf::kMarginPoints),
                                      QPageLayout::Point));
    if (!FileDialogs::execPrintDialog(&printer, this))
        co_return;
    _printing = true;
    bool ok = false;
    try {
        const QList<CaseFilePart> parts = co_await showProgressDialog<QList<CaseFilePart>>(
            [selected] { return CaseMaterialModel::fetchParts(selected); });
        CaseFilePdf pdf(&printer);
        co_await pdf.addFiles(parts); // the pictures decode off this thread
        // A finished job without a page counts as failed too: finish() true with pageCount() 0
        // gives false.
        ok = pdf.finish() && pdf.pageCount() > 0;
    } catch (...) {
        ok = false;
    }
    // The printer, the parts and the selection live in the coroutine, so the job itself can go on
    // without the page; the members and the signal below cannot.
    if (!self)
        co_return;
    // Cleared before the signal, so that a slot may start the next run straight away.
    _printing = false;
    if (!ok)
        MyToast::showInfo(QStringLiteral("打印出错"));
    emit printFinished(ok);
}
