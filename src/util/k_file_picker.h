#pragma once
// The one place where the user chooses files from the local disk. The dialog itself is a widget, so
// the ui library installs it as the picker's backend; core code and headless tests only see the
// result. Tests hand in files without any dialog through setNextFileNames().
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct KFile {
    QString path; // full local path: what callers upload
    QString name; // the file's own name, no folders
};

// Attachments of forms: pictures and PDF.
inline const QStringList kFileExtensions = {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".jpeg"),
                                            QStringLiteral(".pdf")};
// Photos.
inline const QStringList kImageExtensions = {QStringLiteral(".jpg"), QStringLiteral(".png"),
                                             QStringLiteral(".jpeg")};
// A Word file that replaces a document template (the older .doc format is not accepted).
inline const QStringList kWordExtensions = {QStringLiteral("docx")};

class KFilePicker {
public:
    // Opens the open-file dialog for the given name filter ("文件 (*.jpg *.png)"); hands back the
    // chosen paths, empty when cancelled.
    using Backend = std::function<QCoro::Task<QStringList>(QString nameFilter, bool allowMultiple)>;

    static QCoro::Task<QList<KFile>> pickFiles(QStringList extensions, bool allowMultiple = false);
    static QCoro::Task<QList<KFile>> pickPhotos();

    // The dialog's name filter: label "files", each extension without its leading point, in both
    // letter cases so that "A.PDF" is offered beside "a.pdf" on case-sensitive file systems.
    static QString nameFilter(const QStringList &extensions);

    static void setBackend(Backend backend);

    // Test hook: the next pick returns these paths instead of opening a dialog (an empty list is a
    // cancelled dialog). Each call queues one pick.
    static void setNextFileNames(const QStringList &paths);
    static int pendingTestPicks();
    static void clearTestPicks();
};
