/*
 * Shows a package's document catalogue as cards of tickable rows and saves the choice. The model
 * holds the ticks: boxes and rows write to it by group and document position, and _buildBody()
 * copies its values back into the boxes. While the catalogue stays the same the existing widgets
 * are reused; otherwise all cards are built anew. Template rows open the template page in a side
 * window, and confirming saves the choice through the model and closes the page on success.
 */
#include "ui/pages/case/litigation/group_volume_page.h"

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
// The catalogue as shown: kept across notifications while the groups and documents stay the same,
// so that ticking a box neither rebuilds the cards nor loses the scroll position.
class CatalogueBody : public QWidget {
public:
    // The catalogueKey() this body was built from; a different key means the stored positions no
    // longer fit.
    QStringList key;
    // Indexed by group, then document, in step with rows and the model's list. The pointers are
    // guarded because the widgets belong to the cards, not to these lists.
    QList<QList<QPointer<NoStateRoundCheckBox>>> boxes;
    QList<QList<QPointer<QWidget>>> rows;
    AppBottomButtons *buttons = nullptr;
};

// Flattens the catalogue to one list that changes when a group or document is added, removed,
// renamed or moved between groups. Ticks are left out on purpose of the comparison: they are
// refreshed in place.
QStringList catalogueKey(const GroupVolumeModel *m) {
    QStringList key;
    for (const auto &g : m->templateList()) {
        // The mark shows where a group starts. Group A with documents 1 and 2 gives "#A", "1",
        // "2"; moving 2 into group B gives "#A", "1", "#B", "2".
        key << QStringLiteral("#") + g.name.value_or(QString());
        for (const auto &d : g.evidenceDetails)
            key << d.id.value_or(QString());
    }
    return key;
}

// A 44-high row that acts when tapped or activated with Enter or Space.
class TapRow : public QWidget {
public:
    explicit TapRow(std::function<void()> onTap) : _onTap(std::move(onTap)) {
        setFixedHeight(44);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(QStringLiteral("catalogueRow"));
        setStyleSheet(QStringLiteral("#catalogueRow{border-top:1px solid " QSS_DIVIDER ";background:white;}"
                                     "#catalogueRow[keyboardFocus=true]:focus{background:" QSS_SELECTED_ROW ";}"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        // Acts on release and only inside the row, so dragging off before letting go cancels the
        // tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }
    void keyPressEvent(QKeyEvent *e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _onTap)
            _onTap();
        else
            QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> _onTap;
};

QWidget *whiteCard() {
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("catalogueCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#catalogueCard{background:white;border-radius:8px;}"));
    return card;
}

QLabel *text(const QString &t, const QString &style) {
    auto *l = new QLabel(t);
    l->setStyleSheet(style);
    l->setAccessibleName(t);
    return l;
}
} // namespace

GroupVolumePage::GroupVolumePage(CaseAssetPackageInfo package, QWidget *parent)
    : QWidget(parent), assetPackage(std::move(package)) {
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<GroupVolumeModel>(
        new GroupVolumeModel,
        [this](auto *, GroupVolumeModel *m, QWidget *current) { return _buildBody(m, current); },
        [this](GroupVolumeModel *m) { loadData(m); }, this);
    l->addWidget(_provider);
}

// Used for the first load and for the retry in the error view; missing ids are passed as empty
// strings.
void GroupVolumePage::loadData(GroupVolumeModel *model) {
    model->initData(assetPackage.id.value_or(QString()), assetPackage.projectEvidenceId.value_or(QString()));
}

AppBottomButtons *GroupVolumePage::buttons() const {
    auto *body = dynamic_cast<CatalogueBody *>(_provider->content());
    return body ? body->buttons : nullptr;
}

// Null when the catalogue is not on show, when either index is out of range, or when the box has
// been destroyed.
NoStateRoundCheckBox *GroupVolumePage::checkBox(int group, int document) const {
    auto *body = dynamic_cast<CatalogueBody *>(_provider->content());
    if (!body || group < 0 || group >= body->boxes.size() || document < 0 || document >= body->boxes[group].size())
        return nullptr;
    return body->boxes[group][document];
}

QWidget *GroupVolumePage::documentRow(int group, int document) const {
    auto *body = dynamic_cast<CatalogueBody *>(_provider->content());
    if (!body || group < 0 || group >= body->rows.size() || document < 0 || document >= body->rows[group].size())
        return nullptr;
    return body->rows[group][document];
}

QWidget *GroupVolumePage::_buildBody(GroupVolumeModel *model, QWidget *current) {
    if (model->isBusy())
        return new ViewStateBusyWidget;
    if (model->isError())
        return new ViewStateErrorWidget(model->viewStateError(), [this] { loadData(this->model()); });
    if (model->isEmpty()) {
        // Only the empty panel, with no button: the sample alone makes no case file.
        return new ViewStateEmptyWidget;
    }
    const QStringList key = catalogueKey(model);
    // Same catalogue: only the ticks are brought in line with the model, which is how a reset or a
    // tap on a row reaches the boxes.
    if (auto *body = dynamic_cast<CatalogueBody *>(current); body && body->key == key) {
        const auto &groups = model->templateList();
        // Both bounds are checked, so neither the model's list nor the stored boxes can be read
        // past the end.
        for (int g = 0; g < groups.size() && g < body->boxes.size(); ++g)
            for (int d = 0; d < groups[g].evidenceDetails.size() && d < body->boxes[g].size(); ++d)
                if (body->boxes[g][d])
                    body->boxes[g][d]->setValue(groups[g].evidenceDetails[d].need);
        return current;
    }
    auto *body = new CatalogueBody;
    body->key = key;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *column = new QWidget;
    fillBackground(column, Colours::argb(Colours::kDivider));
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(12, 12, 12, 12);
    cl->setSpacing(12);

    const auto &sample = model->caseDocSample();
    // The sample card appears only with a non-empty file id, since the link has nothing to open
    // without one.
    if (sample && sample->sampleFileId && !sample->sampleFileId->isEmpty()) {
        auto *card = whiteCard();
        auto *sl = new QHBoxLayout(card);
        sl->setContentsMargins(16, 10, 16, 10);
        sl->addWidget(
            text(QStringLiteral("案本样例"), QStringLiteral("font-size:15px;font-weight:bold;color:" QSS_TEXT ";")));
        sl->addSpacing(12);
        // Name, id and suffix are copied because the link may be tapped long after this build,
        // when the model's sample may have changed.
        const QString name = sample->sampleFileName.value_or(QString());
        const auto fileId = sample->sampleFileId;
        const auto suffix = sample->sampleFileSuffix;
        sl->addWidget(new LinkText(name, [this, fileId, suffix, name] {
            showFileReviewDialog(this, fileId, name, suffix, std::nullopt, 2.6);
        }));
        sl->addStretch(1);
        cl->addWidget(card);
    }
    for (int g = 0; g < model->templateList().size(); ++g) {
        body->boxes.append(QList<QPointer<NoStateRoundCheckBox>>());
        body->rows.append(QList<QPointer<QWidget>>());
        auto *card = _buildTitleCardItem(g);
        // The cast relies on _buildTitleCardItem() giving the card a QVBoxLayout; change both
        // together.
        auto *gl = static_cast<QVBoxLayout *>(card->layout());
        for (int d = 0; d < model->templateList()[g].evidenceDetails.size(); ++d) {
            QWidget *row = _buildSelectItem(g, d);
            body->rows[g].append(row);
            // Found by type, so a row must hold exactly one check box for this to be the
            // document's own.
            body->boxes[g].append(row->findChild<NoStateRoundCheckBox *>());
            gl->addWidget(row);
        }
        cl->addWidget(card);
    }
    cl->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    // The buttons sit below the scroll area, not in it, and so stay in view however long the
    // catalogue is.
    body->buttons = new AppBottomButtons(
        QStringLiteral("重置"), QStringLiteral("确认"),
        [this] { this->model()->reset(); }, [this] { confirm(); });
    outer->addWidget(body->buttons);
    return body;
}

QWidget *GroupVolumePage::_buildTitleCardItem(int group) {
    auto *card = whiteCard();
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(16, 0, 16, 4);
    l->setSpacing(0);
    auto *title = text(model()->templateList()[group].name.value_or(QString()),
                       QStringLiteral("font-size:15px;font-weight:bold;color:" QSS_TEXT ";"));
    title->setFixedHeight(44);
    l->addWidget(title);
    return card;
}

// The callbacks keep positions, not references to the document, because the model's list can be
// replaced. The positions hold as long as the row does: a changed catalogue gets new rows.
QWidget *GroupVolumePage::_buildSelectItem(int group, int document) {
    const CaseDocTemplateDetail &doc = model()->templateList()[group].evidenceDetails[document];
    QPointer<GroupVolumePage> self(this);
    // Reads the tick at the moment of the tap, not at build time, because the row outlives many
    // changes of it.
    auto flip = [self, group, document] {
        if (!self)
            return;
        const auto &d = self->model()->templateList()[group].evidenceDetails[document];
        self->model()->setSelected(group, document, !d.need);
    };
    const bool isTemplate = doc.isTemplate;
    auto *row = new TapRow([self, group, document, isTemplate, flip] {
        if (!self)
            return;
        // A template opens for a look; a plain document flips its tick anywhere on the row.
        if (isTemplate)
            self->openTemplate(group, document);
        else
            flip();
    });
    const QString name = doc.docName().value_or(QString());
    row->setAccessibleName(name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    // The box reports the wanted value itself, so it is stored as given instead of being flipped.
    // On a template row this is the only way to tick, as the row's tap opens the template.
    auto *box = new NoStateRoundCheckBox([self, group, document](bool v) {
        if (self)
            self->model()->setSelected(group, document, v);
    }, doc.need);
    // An unnamed document still needs something for a screen reader to say.
    box->setAccessibleName(name.isEmpty() ? QStringLiteral("选择") : name);
    l->addWidget(box);
    auto *label = text(name, Qss::text(QSS_TEXT, Dimens::font_sp14));
    label->setMinimumWidth(40);
    l->addWidget(label, 1);
    if (isTemplate) {
        l->addWidget(text(QStringLiteral("预览"), Qss::text(QSS_TEXT_HINT, Dimens::font_sp13)));
        auto *arrow = new QSvgWidget(ImageNames::iconArrowRight);
        arrow->setFixedSize(14, 14);
        l->addWidget(arrow);
    }
    return row;
}

QCoro::Task<void> GroupVolumePage::openTemplate(int group, int document) {
    auto &doc = model()->templateList()[group].evidenceDetails[document];
    // The package id is written into the model's own entry before the page is made, because
    // DocumentTemplatePage takes its copy of the detail then and passes the id to its model.
    doc.assetPkgId = assetPackage.id;
    co_await DialogHelper::showRightWindow(new DocumentTemplatePage(doc, true), this, QStringLiteral("文书模板"), 2.6);
}

QCoro::Task<void> GroupVolumePage::confirm() {
    QPointer<GroupVolumePage> self(this);
    QPointer<GroupVolumeModel> m(model());
    // Copied before the first wait, so the save does not depend on the page staying alive.
    const auto id = assetPackage.id;
    const auto evidence = assetPackage.projectEvidenceId;
    const bool ok = co_await showProgressDialog<bool>([m, id, evidence]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->saveSelectedDoc(id, evidence);
    });
    // The save may have finished after the page was destroyed; its result is then dropped without
    // signal or message.
    if (!self)
        co_return;
    emit saved(ok);
    // On failure the page stays open with its ticks, so the user can confirm again.
    if (ok) {
        MyToast::showSuccess(QStringLiteral("组卷成功"));
        DialogHelper::close(this);
    }
}
