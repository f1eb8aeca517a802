/*
 * Shows one claim application and lets the user act on it. loadData() starts a request in the
 * model, the model's changed signal runs rebuild(), and rebuild() replaces the whole body with a
 * busy, error, blank or detail view. The action handlers read the detail from the model again when
 * they are called, so no widget keeps a reference into it. Uploading or cancelling ends in another
 * loadData(), which brings the new state in by the same path. Coroutines hold the page through a
 * QPointer, because it can be closed while they wait.
 */
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/litigation/apply_case_upload_contract_page.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/widgets/decorated_box.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/widgets/file_preview_handle_widget.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The accessible name is the text itself, which is also what findByText() compares with.
QLabel *text(const QString &t, const QString &style, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    l->setAccessibleName(t);
    return l;
}

// Shared by the paragraphs, the step times and the plain step texts, so a change here alters them
// together.
const QString kGrey = Qss::text(QSS_TEXT_HINT, Dimens::font_sp12);

// A paragraph with links: "<a href=...>" anchors, blue, with the pointing hand.
QLabel *paragraph(const QString &html, std::function<void(const QString &)> onLink, QWidget *parent) {
    auto *l = new QLabel(html, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->setStyleSheet(kGrey);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setFocusPolicy(Qt::StrongFocus);
    // The label does not open links itself, so a click or Enter on an anchor arrives here as its
    // bare href, such as "impl", and the callback decides what it means.
    QObject::connect(l, &QLabel::linkActivated, l, std::move(onLink));
    QString plain = html;
    // Tags are cut out and nothing is put in their place, so "a<br>b" is named "ab". A search by
    // name has to use this stripped form, not the HTML.
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    l->setAccessibleName(plain);
    return l;
}

QString link(const QString &href, const QString &label) {
    // The two-argument arg() fills both places in one pass, so a "%1" inside the href or label is
    // left as it stands.
    return QStringLiteral("<a style=\"color:" QSS_LINK_BLUE ";text-decoration:none;\" href=\"%1\">%2</a>")
        .arg(href, label);
}

} // namespace


// The signal is connected before loadData(), so a change raised while the request is starting is
// not missed. The rebuild() before it gives the page a body from the outset.
ApplyReceiveCaseDetailPage::ApplyReceiveCaseDetailPage(std::optional<QString> assetPkgId, std::optional<QString> applyId,
                                                       QWidget *parent)
    : QWidget(parent), _assetPkgId(std::move(assetPkgId)), _applyId(std::move(applyId)),
      _applyModel(new ApplyReceiveCaseHistoryModel(this)), _layout(new QVBoxLayout(this)) {
    fillBackground(this, Colours::argb(Colours::kDivider));
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(_applyModel, &BaseModel::changed, this, &ApplyReceiveCaseDetailPage::rebuild);
    rebuild();
    loadData();
}

// dispose() runs while the model still exists: as a child of the page it is deleted after this
// body.
ApplyReceiveCaseDetailPage::~ApplyReceiveCaseDetailPage() { _applyModel->dispose(); }

// The application id goes first here and the package id second, the reverse of the constructor.
// Both are optional strings, so swapping them would still compile. The outcome is not awaited; it
// reaches the page through the changed signal.
void ApplyReceiveCaseDetailPage::loadData() { (void)_applyModel->getApplyDetail(_applyId, _assetPkgId); }

// Returns the first widget whose accessible name equals the text exactly, or null. isVisibleTo()
// asks about visibility relative to the page, so it works before the page is on screen, and it
// skips an old body that rebuild() has hidden but Qt has not deleted yet.
QWidget *ApplyReceiveCaseDetailPage::findByText(const QString &t) const {
    for (QWidget *w : findChildren<QWidget *>())
        if (w->isVisibleTo(this) && w->accessibleName() == t)
            return w;
    return nullptr;
}

void ApplyReceiveCaseDetailPage::rebuild() {
    // The old body is deleted later and not at once, because rebuild() may be running from a click
    // inside it, such as the retry of the error view. Hiding it takes it out of sight and out of
    // findByText() in the meantime.
    if (_body) {
        _layout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    // Busy is tested first, so a reload shows the busy view even when an earlier detail is still
    // in the model.
    if (_applyModel->isBusy()) {
        _body = new ViewStateBusyWidget(this);
    } else if (_applyModel->isError()) {
        _body = new ViewStateErrorWidget(_applyModel->viewStateError(), [this] { loadData(); }, this);
    } else if (!_applyModel->applyDetail()) {
        // With neither a detail nor an error a blank widget stands in, so the code after the
        // branches has a body to add in every case.
        _body = new QWidget(this);
    } else {
        // This reference serves only while the widgets are built; the button callbacks capture the
        // page instead.
        const CaseApplyReceiveDetail &detail = *_applyModel->applyDetail();
        const bool active = ApplyReceiveCaseHistoryModel::isActive(detail.applyStatus);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *column = new QWidget(scroll);
        column->setObjectName(QStringLiteral("applyColumn"));
        // The selector names this one object, which keeps the background from spreading to the
        // widgets inside the column.
        column->setStyleSheet(Qss::background(u"#applyColumn", QSS_DIVIDER));
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 20);
        v->setSpacing(0);
        // realOrderNum is dereferenced without a check, so showsQueueBanner() may answer true only
        // when the number is set. With 3 the banner reads "您当前位置排在第3位，请耐心等待...".
        if (ApplyReceiveCaseHistoryModel::showsQueueBanner(detail)) {
            auto *banner = text(QStringLiteral("您当前位置排在第") + QString::number(*detail.realOrderNum) +
                                    QStringLiteral("位，请耐心等待..."),
                                QStringLiteral("background:" QSS_NOTICE_BACKGROUND ";color:" QSS_NOTICE_TEXT
                                               ";font-size:13px;padding:10px 14px;"),
                                column);
            banner->setObjectName(QStringLiteral("queueBanner"));
            v->addWidget(banner);
        }
        if (detail.assetPackageInfo) {
            auto *holder = new QWidget(column);
            auto *hl = new QVBoxLayout(holder);
            hl->setContentsMargins(14, 14, 14, 0);
            // The claimable-package list's card in its apply form, on white, without actions.
            auto *card = new LitigationPendingItem(*detail.assetPackageInfo, nullptr, QColor(Qt::white), true, {}, holder);
            hl->addWidget(card);
            v->addWidget(holder);
            // The button sits inside the package block because the sample file belongs to the
            // package: without a package there is nothing to open.
            if (active) {
                auto *bar = new QPushButton(QStringLiteral("查看样本案例"), column);
                bar->setAccessibleName(QStringLiteral("查看样本案例"));
                bar->setCursor(Qt::PointingHandCursor);
                bar->setStyleSheet(QStringLiteral("QPushButton{background:white;color:" QSS_LINK_BLUE ";border:none;"
                                                  "border-top:1px solid " QSS_ROW_LINE
                                                  ";font-size:13px;min-height:40px;"
                                                  "margin:0 14px;}QPushButton[keyboardFocus=true]:focus{color:" QSS_LINK_BLUE_FOCUS ";}"));
                connect(bar, &QPushButton::clicked, this, [this] { viewSampleCases(); });
                v->addWidget(bar);
            }
        }
        v->addSpacing(12);
        v->addWidget(buildTimeLineWidget(detail, column));
        if (active) {
            v->addSpacing(20);
            auto *cancel = new LinkText(QStringLiteral("取消申领"), [this] { cancelApply(); }, 14, column);
            v->addWidget(cancel, 0, Qt::AlignHCenter);
        }
        v->addStretch();
        scroll->setWidget(column);
        scrollsWhatItHolds(scroll, QStringLiteral("案件申领详情"));
        _body = scroll;
    }
    _layout->addWidget(_body);
    _body->show(); // in the same event as the old body left, so no frame shows neither
}

QWidget *ApplyReceiveCaseDetailPage::buildTimeLineWidget(const CaseApplyReceiveDetail &detail, QWidget *parent) {
    auto *holder = new QWidget(parent);
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(14, 0, 14, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 8), holder);
    card->setObjectName(QStringLiteral("applyTimeLine"));
    auto *v = new QVBoxLayout(card);
    // There is no bottom margin and no spacing here, since each step's content brings 20 below
    // itself.
    v->setContentsMargins(14, 14, 14, 0);
    v->setSpacing(0);
    // Steps appear in the order the model holds them; nothing is sorted here.
    for (const CaseApplyTimeLine &step : detail.applyTimeLine)
        v->addWidget(buildStepWidget(step, detail, card));
    hl->addWidget(card);
    return holder;
}

// Builds the title row with name and time, then adds whatever applyStepContent() picks for this
// step. Missing names and times become empty labels, so the row keeps its shape.
QWidget *ApplyReceiveCaseDetailPage::buildStepWidget(const CaseApplyTimeLine &step,
                                                     const CaseApplyReceiveDetail &detail, QWidget *parent) {
    auto *content = new QWidget;
    content->setMinimumHeight(48);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(4, 0, 0, 20);
    v->setSpacing(6);
    auto *title = new QHBoxLayout;
    title->addWidget(text(step.operationName.value_or(QString()), Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13), content), 1);
    auto *time = text(step.operationTime.value_or(QString()), kGrey, content);
    time->setAlignment(Qt::AlignRight);
    // The time stays on one line at its own width, and the name, which has the stretch, wraps in
    // what is left.
    time->setWordWrap(false);
    title->addWidget(time);
    v->addLayout(title);
    // "impl" and "finance" are keys, not addresses, and have to match the hrefs given to link() in
    // the waitingToSign text. Any other href does nothing.
    auto onLink = [this](const QString &href) {
        if (href == u"impl")
            openFileReviewDialog(this, QStringLiteral("temp_lawyer_manage_impl_pdf"), QStringLiteral("律师供应商管理实施细则"),
                                 QStringLiteral("pdf"));
        else if (href == u"finance")
            openFileReviewDialog(this, QStringLiteral("temp_lawyer_finance_manage_pdf"),
                                 QStringLiteral("律师供应商财务管理制度"), QStringLiteral("pdf"));
    };
    // The content depends on the step's code together with the status and rejection reason of the
    // whole application, so the same step can look different after a reload. With none, only the
    // title row remains, at least 48 high.
    switch (applyStepContent(step.operationCode, detail.applyStatus, detail.rejectionReason)) {
    case ApplyStepContent::none: break;
    case ApplyStepContent::submitted:
        v->addWidget(text(QStringLiteral("您的案件申领已提交，请等待律管员审核。未添加律管员微信的律师，请关注公众号：Orvalin，"
                                         "获取律管员联系方式。\n您可以通过以下方式增加申领案件成功率："),
                          kGrey, content));
        v->addWidget(new LinkText(QStringLiteral("完善律师能力评估"),
                                  [this] {
                                      // The personal centre's assessment, in its application mode.
                                      DialogHelper::openRightWindow(
                                          routes::make({mineroutes::capabilityAssessment, true}).page, this,
                                          QStringLiteral("能力评估"));
                                  },
                                  13, content),
                     0, Qt::AlignLeft);
        break;
    // The braces give the links row its own scope; without them the later case labels would jump
    // past its initialisation, which does not compile.
    case ApplyStepContent::waitingToSign: {
        v->addWidget(paragraph(
            QStringLiteral("您需要与律管员联系签署线下合作协议，查看并同意") + link(QStringLiteral("impl"), QStringLiteral("《律师供应商管理实施细则》")) +
                QStringLiteral("及") + link(QStringLiteral("finance"), QStringLiteral("《律师供应商财务管理制度》")) +
                QStringLiteral("。签约收到Orvalin盖章合同后，您需要盖章并上传合同电子版，律管员审核完成即代表签约成功，您可以开始办理案件。"
                               "<br><span style=\"color:black;\">注意：您还需寄送一份合同原件给Kestrom公司。</span>"),
            onLink, content));
        auto *links = new QHBoxLayout;
        links->setSpacing(24);
        links->addWidget(new LinkText(QStringLiteral("下载合同模板"), [this] { loadContractTemplate(); }, 13, content));
        links->addWidget(new LinkText(QStringLiteral("上传合同电子版"), [this] { handleContract(true); }, 13, content));
        links->addStretch();
        v->addLayout(links);
        break;
    }
    case ApplyStepContent::viewContract:
        v->addWidget(new LinkText(QStringLiteral("查看合同"), [this] { handleContract(false); }, 13, content), 0,
                     Qt::AlignLeft);
        break;
    case ApplyStepContent::confirmed:
        v->addWidget(paragraph(QStringLiteral("恭喜您成功代理案件，请开始办案吧！如遇到任何问题，都可以联系您的律管员进行沟通解决。"
                                              "<br><span style=\"color:black;\">注意：请及时在OrvalinAPP内更新案件进度哟，这将直接影响到您的结款速度。</span>"),
                               onLink, content));
        break;
    case ApplyStepContent::rejected:
        // A rejection without a reason shows the bare prefix.
        v->addWidget(text(QStringLiteral("驳回原因：") + detail.rejectionReason.value_or(QString()), kGrey, content));
        break;
    }
    return new StepContainer(content, 6, 2, parent);
}

void ApplyReceiveCaseDetailPage::viewSampleCases() {
    const auto &detail = _applyModel->applyDetail();
    // The conditional produces a temporary copy of the sample, and binding it to a const reference
    // keeps that copy alive until the method returns.
    const auto &sample = detail && detail->assetPackageInfo ? detail->assetPackageInfo->projectEvidenceSampleFile
                                                            : std::optional<CaseDocSample>();
    // No package, no sample, no file id and an empty file id all end in the same message.
    if (!sample || !sample->sampleFileId || sample->sampleFileId->isEmpty()) {
        MyToast::showInfo(QStringLiteral("无样本案例文档"));
        return;
    }
    openFileReviewDialog(this, sample->sampleFileId, QStringLiteral("样本案例"), sample->sampleFileSuffix, std::nullopt, 2.6);
}

// Returns silently without a detail, unlike handleContract() and cancelApply(), which show an
// error.
void ApplyReceiveCaseDetailPage::loadContractTemplate() {
    const auto &detail = _applyModel->applyDetail();
    if (!detail)
        return;
    FilePreviewHandleOptions options;
    options.previewFileId = detail->contractTemplateFileId;
    options.previewSuffix = detail->contractTemplateFileSuffix;
    options.fileName = detail->contractTemplateFileName;
    options.downloadOnly = false;
    DialogHelper::openRightWindow(new FilePreviewHandleWidget(options), this, QStringLiteral("合同模板"));
}

// Uploading opens the upload page and viewing fetches the stored contract; both need the record
// id, so it is checked once for the two.
void ApplyReceiveCaseDetailPage::handleContract(bool upload) {
    const auto &detail = _applyModel->applyDetail();
    if (!detail || !detail->applyRecordId) {
        MyToast::showError(QStringLiteral("数据存在异常"));
        return;
    }
    // Copied out of the model, so the coroutines do not depend on the detail staying in place
    // while they wait.
    const QString id = *detail->applyRecordId;
    QPointer<ApplyReceiveCaseDetailPage> self(this);
    if (upload) {
        [](QPointer<ApplyReceiveCaseDetailPage> self, QString id) -> QCoro::Task<void> {
            // The result is optional: a window closed without an answer counts as false and causes
            // no reload. Only the true that the upload page passes on success fetches the detail
            // again.
            const auto done =
                co_await DialogHelper::showRightWindow<bool>(new ApplyCaseUploadContractPage(id), self, std::nullopt, 2.6);
            if (self && done.value_or(false))
                self->loadData();
        }(self, id);
        return;
    }
    [](QPointer<ApplyReceiveCaseDetailPage> self, QString id) -> QCoro::Task<void> {
        // The model gets its own QPointer because the work inside the dialog uses it directly and
        // checks it before the call.
        QPointer<ApplyReceiveCaseHistoryModel> model(self->_applyModel);
        const auto files = co_await showProgressDialog<std::optional<QList<FileUploadInfo>>>(
            [model, id]() -> QCoro::Task<std::optional<QList<FileUploadInfo>>> {
                if (!model)
                    co_return std::nullopt;
                co_return co_await model->getUploadedContract(id);
            });
        // A closed page, a missing result and an empty list all stop here without opening the
        // viewer.
        if (!self || !files || files->isEmpty())
            co_return;
        QStringList ids, suffixes;
        for (const FileUploadInfo &f : *files) {
            // The two lists run in parallel, so a missing value is added as an empty string and
            // not skipped. Files "a" with "pdf" and "b" without a suffix give ["a", "b"] and
            // ["pdf", ""].
            ids << f.id.value_or(QString());
            suffixes << f.fileSuffix.value_or(QString());
        }
        startBigImagePage(self, ids, 0, suffixes);
    }(self, id);
}

// Sends the cancellation as soon as it is called; no question is asked first. On failure the page
// stays as it was.
void ApplyReceiveCaseDetailPage::cancelApply() {
    const auto &detail = _applyModel->applyDetail();
    if (!detail || !detail->applyRecordId) {
        MyToast::showError(QStringLiteral("数据存在异常"));
        return;
    }
    // The id is copied into the coroutine's parameter, so the reference to the detail is not
    // needed after the first wait.
    [](QPointer<ApplyReceiveCaseDetailPage> self, QString id) -> QCoro::Task<void> {
        QPointer<ApplyReceiveCaseHistoryModel> model(self->_applyModel);
        const bool done = co_await showProgressDialog<bool>([model, id]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->cancelApply(id);
        });
        if (!self || !done)
            co_return;
        MyToast::showSuccess(QStringLiteral("取消成功"));
        // The reload fetches the status again, and from it rebuild() decides whether the sample
        // and cancel actions still appear.
        self->loadData();
    }(QPointer<ApplyReceiveCaseDetailPage>(this), *detail->applyRecordId);
}
