/*
 * Previews one document template and lets the user replace it or save it to disk. The provider
 * loads the model by template id and asks _buildBody() for the view; the two buttons start
 * coroutines that first ask for a path, then run the model's transfer under a progress dialog, and
 * finally signal the result. Both coroutines may resume after the page is gone, so they check
 * guarded pointers after each wait.
 */
#include "ui/pages/case/litigation/doc_template_page.h"

#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/view_state_widget.h"
#include "util/k_file_picker.h"
#include "view_model/base/my_toast.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// The shown template's body: the preview above the two buttons, kept while the file stays the same.
class TemplateBody : public QWidget {
public:
    explicit TemplateBody(QString fileKey) : fileKey(std::move(fileKey)) {}
    QString fileKey;
    FilePreviewWidget *preview = nullptr;
    AppBottomButtons *buttons = nullptr;
};
} // namespace

DocumentTemplatePage::DocumentTemplatePage(CaseDocTemplateDetail docTemplateDetail, bool assetPackageLevel,
                                           QWidget *parent)
    : QWidget(parent), _docTemplateDetail(std::move(docTemplateDetail)), _assetPackageLevel(assetPackageLevel) {
    fillBackground(this, Qt::white);
    FileDialogs::installPicker();
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *model = new GroupVolumeReplaceModel(_docTemplateDetail.assetPkgId, _docTemplateDetail.caseId);
    _provider = new ProviderWidget<GroupVolumeReplaceModel>(
        model, [this](auto *, GroupVolumeReplaceModel *m, QWidget *current) { return _buildBody(m, current); },
        [this](GroupVolumeReplaceModel *m) { m->initData(_docTemplateDetail.id); }, this);
    l->addWidget(_provider);
}

// Null while a busy, error or no-result view is on show. TemplateBody declares no Q_OBJECT, so it
// is recognised by dynamic_cast rather than qobject_cast.
FilePreviewWidget *DocumentTemplatePage::preview() const {
    auto *body = dynamic_cast<TemplateBody *>(_provider->content());
    return body ? body->preview : nullptr;
}

AppBottomButtons *DocumentTemplatePage::buttons() const {
    auto *body = dynamic_cast<TemplateBody *>(_provider->content());
    return body ? body->buttons : nullptr;
}

QWidget *DocumentTemplatePage::_buildBody(GroupVolumeReplaceModel *model, QWidget *current) {
    if (model->isBusy())
        return new ViewStateBusyWidget;
    if (model->isError())
        return new ViewStateErrorWidget(model->viewStateError(), [this] { this->model()->initData(_docTemplateDetail.id); });
    const auto &detail = model->templateDetail();
    if (!detail)
        return new ViewStateNoSearchWidget;
    // File id and suffix together decide whether the preview is still right: id "7" with suffix
    // "docx" gives "7|docx", and a change in either part builds a new body.
    const QString key = detail->fileId.value_or(QString()) + u'|' + detail->fileSuffix.value_or(QString());
    // Handing back the same widget keeps the preview as it stands when a notification leaves the
    // file unchanged.
    if (auto *body = dynamic_cast<TemplateBody *>(current); body && body->fileKey == key)
        return current;
    auto *body = new TemplateBody(key);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *padded = new QWidget(body);
    auto *pl = new QVBoxLayout(padded);
    pl->setContentsMargins(16, 16, 16, 16);
    body->preview = new FilePreviewWidget(_docTemplateDetail.caseId, detail->fileId, detail->fileSuffix, padded);
    pl->addWidget(body->preview);
    l->addWidget(padded, 1);
    body->buttons = new AppBottomButtons(QStringLiteral("替换模板"), QStringLiteral("下载模板"),
                                         [this] { _replaceDoc(); }, [this] { _download(); });
    l->addWidget(body->buttons);
    return body;
}

QCoro::Task<void> DocumentTemplatePage::_replaceDoc() {
    QPointer<DocumentTemplatePage> self(this);
    const QList<KFile> files = co_await KFilePicker::pickFiles(kWordExtensions);
    // A cancelled choice ends here without a signal; replaced() is emitted only after an attempt.
    if (!self || files.isEmpty())
        co_return;
    // The model, level and path are copied into locals so that the task under the dialog never
    // touches the page.
    QPointer<GroupVolumeReplaceModel> m(model());
    const QString path = files.first().path;
    const bool level = _assetPackageLevel;
    const bool ok = co_await showProgressDialog<bool>([m, level, path]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->replaceDocTemplate(level, path);
    });
    if (!self)
        co_return;
    if (ok)
        MyToast::showInfo(QStringLiteral("替换成功"));
    // Sent for failure as well as success, so listeners must look at the flag.
    emit replaced(ok);
}

QCoro::Task<void> DocumentTemplatePage::_download() {
    QPointer<DocumentTemplatePage> self(this);
    const auto source = model()->downloadSource();
    // With no download source there is nothing to save, and the user is not asked for a path.
    if (!source)
        co_return;
    // The save dialog proposes the bare name: a name from the server never carries a folder.
    const std::optional<QString> path = co_await FileDialogs::getSavePath(this, source->second);
    // The page is tested first, as it may have been destroyed while the dialog was open; no path
    // means no download and no signal.
    if (!self || !path)
        co_return;
    QPointer<GroupVolumeReplaceModel> m(model());
    const QString target = *path;
    const bool ok = co_await showProgressDialog<bool>([m, target]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->downloadDocTemplate(target);
    });
    // Checked again because the transfer is a second wait; emitting the signal needs a live page.
    if (!self)
        co_return;
    if (ok)
        MyToast::showSuccess(QStringLiteral("下载成功"));
    emit downloaded(ok);
}
