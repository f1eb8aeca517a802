#include "ui/dialog/file_preview_dialogs.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/file_preview_handle_widget.h"
#include "ui/widgets/file_preview_widget.h"

#include <QVBoxLayout>

namespace {
QWidget *inset(QWidget *content) {
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(content);
    return page;
}
} // namespace

Route *openFileReviewDialog(QWidget *opener, const std::optional<QString> &fileId,
                            const std::optional<QString> &title, const std::optional<QString> &suffix,
                            const std::optional<QString> &caseId, double widthFlex) {
    return DialogHelper::openRightWindow(inset(new FilePreviewWidget(caseId, fileId, suffix)), opener,
                                         title ? *title : QStringLiteral("文件预览"), widthFlex);
}

QCoro::Task<std::optional<bool>> showFileReviewDialog(QWidget *opener, std::optional<QString> fileId,
                                                      std::optional<QString> title, std::optional<QString> suffix,
                                                      std::optional<QString> caseId, double widthFlex) {
    return awaitRoute<bool>(openFileReviewDialog(opener, fileId, title, suffix, caseId, widthFlex), opener);
}

Route *openFileReviewHandleDialog(QWidget *opener, const std::optional<QString> &downloadFileId,
                                  const std::optional<QString> &previewFileId, const std::optional<QString> &title) {
    FilePreviewHandleOptions o;
    o.previewFileId = previewFileId;
    o.downloadFileId = downloadFileId;
    o.previewSuffix = QStringLiteral("pdf");
    o.downloadSuffix = QStringLiteral("docx");
    o.suffixByContent = true; // a template is a Word file as a rule, but not always
    o.fileName = title;
    o.downloadOnly = true;
    return DialogHelper::openRightWindow(inset(new FilePreviewHandleWidget(o)), opener, title);
}

QCoro::Task<std::optional<bool>> showFileReviewHandleDialog(QWidget *opener, std::optional<QString> downloadFileId,
                                                            std::optional<QString> previewFileId,
                                                            std::optional<QString> title) {
    return awaitRoute<bool>(openFileReviewHandleDialog(opener, downloadFileId, previewFileId, title), opener);
}
