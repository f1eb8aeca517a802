#pragma once
// The system's file and print dialogs behind small seams, so GUI tests hand in files, save paths
// and print targets without any dialog on screen.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace FileDialogs {

// Makes Qt's open-file dialog the picker of KFilePicker (done once; the attachment controls call it
// before they pick).
void installPicker();
// Where the open-file dialog starts: the folder of the last file chosen in it during this run (while
// that folder is there), else the user's pictures folder, else his home folder.
QString openFolder();

// The save dialog proposing `fileName` (made bare first: a name from the server never carries a
// folder). None when cancelled.
QCoro::Task<std::optional<QString>> getSavePath(QWidget *parent, QString fileName);
// Where the save dialog starts: the user's download folder, or his home folder when there is none.
QString saveFolder();
// The last part of a name that may hold folders, without characters that would name one;
// "下载文件" when nothing is left.
QString bareFileName(const QString &name);

// Test hook: the next save dialog answers this path (none: cancelled) and records the proposal.
void setNextSavePath(std::optional<QString> path);
QString lastProposedSaveName();

// The print dialog for `printer`; true when the user chose to print.
bool execPrintDialog(QPrinter *printer, QWidget *parent);
// Test hook: replaces the print dialog (set up the printer, return whether to print); empty: the
// real dialog again.
void setPrintDialogHook(std::function<bool(QPrinter *)> hook);

} // namespace FileDialogs
