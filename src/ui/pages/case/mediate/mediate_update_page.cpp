/*
 * Loads one case's mediation detail through a model and shows it as a fact card with either the
 * outcome form or the report of what was sent below it. The provider calls build() for the widget
 * that fits the model's state, and build() hands back the current one when it still fits. An
 * accepted report comes back through the form's callback, which stores the summary and asks for a
 * rebuild. The stored summary is what switches the lower half from form to report.
 */
#include "ui/pages/case/mediate/mediate_update_page.h"

#include "res/theme.h"
#include "ui/pages/case/mediate/mediate_update_widget.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/case/mediate/mediate_list_model.h"

#include <QScrollArea>
#include <QVBoxLayout>

MediateUpdatePage::MediateUpdatePage(QString mediateId, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MediateUpdatePage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _body = new ProviderWidget<MediateStatusUpdateModel>(
        new MediateStatusUpdateModel(std::move(mediateId)),
        [this](ProviderWidget<MediateStatusUpdateModel> *, MediateStatusUpdateModel *m, QWidget *current) {
            return build(m, current);
        },
        [](MediateStatusUpdateModel *m) { (void)m->initData(); }, this);
    col->addWidget(_body);
}

QWidget *MediateUpdatePage::build(MediateStatusUpdateModel *m, QWidget *current) {
    // The retry handler outlives this call inside the error widget, so it holds a guarded pointer
    // that turns null if the model is destroyed first.
    QPointer<MediateStatusUpdateModel> guard(m);
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [guard] {
            if (guard)
                (void)guard->initData();
        });
    default:
        break;
    }
    // Reached in the states other than busy and error. Without a detail there is nothing to fill
    // the card with, so a blank widget stands in.
    if (!m->detail())
        return new QWidget;
    // The form keeps what was typed across notifications of the model.
    if (current && current->objectName() == u"mediateUpdateBody" && current->property("completed") == completed())
        return current;
    const MediateInfoDetail &d = *m->detail();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("mediateUpdateBody"));
    // Records which of the two bodies this is. Once a summary is stored, completed() is true while
    // the form's body still says false, so the check above fails and a new body is built.
    body->setProperty("completed", completed());
    body->setStyleSheet(Qss::background(u"#mediateUpdateBody", QSS_BACKGROUND));
    body->setAttribute(Qt::WA_StyledBackground);
    auto *bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    // A short window scrolls the case card and the form together.
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("mediateUpdateInner"));
    inner->setStyleSheet(Qss::background(u"#mediateUpdateInner", QSS_BACKGROUND));
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    scroll->setWidget(inner);
    bodyCol->addWidget(scroll);

    // The case: as many columns as whole 240-wide slots fit into the card's width, its inner room included
    // (the grid keeps that room itself).
    auto *grid = new ColumnGrid(240, 10, 0);
    grid->setSideMargins(12);
    const auto cell = [grid](const QString &title, const QString &value) {
        TextCellOptions o;
        o.content = value;
        o.minHeight = 40;
        o.contentTextMaxLines = 2;
        grid->addCell(new TextCell(title, o));
    };
    cell(QStringLiteral("案件编号："), StringUtils::getOverflow(d.caseNo));
    cell(QStringLiteral("债权人："), d.creditorName.value_or(QString()));
    cell(QStringLiteral("债务人："), d.debtorName.value_or(QString()));
    cell(QStringLiteral("起诉金额："), mediatetext::decimal(d.sueAmount) + QStringLiteral("元"));
    col->addWidget(buildCardWidget(grid, nullptr, 0));

    if (_summary.isEmpty()) {
        auto *form = new MediateUpdateWidget(m, [this](const MediateSummary &summary) {
            // The summary must be stored before the rebuild, because build() reads it through
            // completed(); in the reverse order the old form would be kept.
            _summary = summary;
            _body->rebuild();
        });
        // A guarded pointer, so it becomes null by itself when the form is destroyed with its
        // body.
        _form = form;
        col->addWidget(form, 1);
    } else {
        col->addWidget(new MediateUpdateCompleteWidget(d.mediateStage, _summary), 1);
    }
    return body;
}
