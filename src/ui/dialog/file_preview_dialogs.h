#pragma once
// Side windows that preview a stored file.
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;
class Route;

// The plain preview of a file by its suffix; title "文件预览" unless given (an empty title stays
// empty).
Route *openFileReviewDialog(QWidget *opener, const std::optional<QString> &fileId,
                            const std::optional<QString> &title = std::nullopt,
                            const std::optional<QString> &suffix = std::nullopt,
                            const std::optional<QString> &caseId = std::nullopt, double widthFlex = 2.2);
QCoro::Task<std::optional<bool>> showFileReviewDialog(QWidget *opener, std::optional<QString> fileId,
                                                      std::optional<QString> title = std::nullopt,
                                                      std::optional<QString> suffix = std::nullopt,
                                                      std::optional<QString> caseId = std::nullopt,
                                                      double widthFlex = 2.2);

// A document template: its PDF form previewed, its Word form saved under the title ("下载文件").
Route *openFileReviewHandleDialog(QWidget *opener, const std::optional<QString> &downloadFileId,
                                  const std::optional<QString> &previewFileId, const std::optional<QString> &title);
QCoro::Task<std::optional<bool>> showFileReviewHandleDialog(QWidget *opener, std::optional<QString> downloadFileId,
                                                            std::optional<QString> previewFileId,
                                                            std::optional<QString> title);
