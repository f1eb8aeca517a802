#include "ui/widgets/file_dialogs.h"

#include "util/k_file_picker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
struct SaveHook {
    bool armed = false;
    std::optional<QString> path;
    QString lastProposal;
};
SaveHook &saveHook() {
    static SaveHook h;
    return h;
}
std::function<bool(QPrinter *)> &printHook() {
    static std::function<bool(QPrinter *)> h;
    return h;
}

QWidget *dialogParent(QWidget *parent) { return parent ? parent->window() : nullptr; }

// Qt's dialog opens at about 600 by 430, its list's columns sized for English dates: the date in Chinese
// ("2026/12/16 20:31") and the types are cut. It opens wider, within its screen, and whenever a folder's
// files are listed the size, type and date columns take the width of what they hold, the names the rest.
void showColumnsWhole(QFileDialog *dialog) {
    const QScreen *screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 0.9 : QSize(900, 560);
    dialog->resize(std::min(900, room.width()), std::min(560, room.height()));
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    auto *pending = new QTimer(view);
    pending->setSingleShot(true);
    QObject::connect(pending, &QTimer::timeout, view, [view] {
        QHeaderView *header = view->header();
        int others = 0;
        for (int c = 1; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            view->resizeColumnToContents(c);
            others += header->sectionSize(c);
        }
        header->resizeSection(0, std::max(header->sectionSize(0) / 2, view->viewport()->width() - others));
    });
    const auto refit = [pending] { pending->start(0); };
    QAbstractItemModel *model = view->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, pending, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, pending, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, pending, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, pending, refit);
    QObject::connect(dialog, &QFileDialog::directoryEntered, pending, refit);
    refit();
}

// Qt's side bar opens narrower than the names of its places ("Computer", the home folder's name, the
// folders visited last): they are cut, under a scroll bar across them. Once the dialog is shown, and
// whenever its places change, the bar takes the width of its widest place, up to a third of the dialog.
void showSidebarWhole(QFileDialog *dialog) {
    auto *sidebar = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!sidebar || !sidebar->model() || !splitter || splitter->count() < 2 || splitter->indexOf(sidebar) != 0)
        return;
    auto *pending = new QTimer(sidebar);
    pending->setSingleShot(true);
    QObject::connect(pending, &QTimer::timeout, sidebar, [sidebar, splitter] {
        QAbstractItemModel *places = sidebar->model();
        int widest = 0;
        for (int r = 0; r < places->rowCount(); ++r)
            widest = std::max(widest,
                              static_cast<QAbstractItemView *>(sidebar)->sizeHintForIndex(places->index(r, 0)).width());
        QList<int> sizes = splitter->sizes();
        int total = 0;
        for (int s : sizes)
            total += s;
        const int bar = sidebar->verticalScrollBar()->isVisible() ? sidebar->verticalScrollBar()->width() : 0;
        const int need = std::min(widest + 2 * sidebar->frameWidth() + bar, total / 3);
        if (sizes.size() < 2 || sizes[0] >= need)
            return;
        sizes[1] -= need - sizes[0];
        sizes[0] = need;
        splitter->setSizes(sizes);
    });
    const auto refit = [pending] { pending->start(0); };
    QAbstractItemModel *places = sidebar->model();
    QObject::connect(places, &QAbstractItemModel::rowsInserted, pending, refit);
    QObject::connect(places, &QAbstractItemModel::dataChanged, pending, refit);
    QObject::connect(places, &QAbstractItemModel::modelReset, pending, refit);
    refit();
}

// The folder of the last file chosen in the open-file dialog during this run.
QString &lastOpenFolder() {
    static QString folder;
    return folder;
}

QCoro::Task<QStringList> openDialog(QString filter, bool multiple) {
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    dialog->setDirectory(FileDialogs::openFolder()); // not the folder the client happened to be started from
    dialog->setWindowModality(Qt::ApplicationModal);
    showSidebarWhole(dialog); // first: the columns share what the side bar leaves
    showColumnsWhole(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return {};
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    if (!files.isEmpty())
        lastOpenFolder() = QFileInfo(files.first()).absolutePath();
    dialog->deleteLater();
    co_return files;
}
} // namespace

namespace FileDialogs {

void installPicker() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    KFilePicker::setBackend(openDialog);
}

QString bareFileName(const QString &name) {
    // Only the last part of a path survives ("../../x.pdf" and "a/b\\c.pdf" are "x.pdf", "c.pdf").
    QString n = name.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    n.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    n = n.trimmed();
    while (n.startsWith(u'.'))
        n.remove(0, 1); // neither "." nor ".." nor a hidden file
    return n.isEmpty() ? QStringLiteral("下载文件") : n;
}

QString openFolder() {
    if (const QString last = lastOpenFolder(); !last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString saveFolder() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

QCoro::Task<std::optional<QString>> getSavePath(QWidget *parent, QString fileName) {
    const QString proposal = bareFileName(fileName);
    SaveHook &hook = saveHook();
    hook.lastProposal = proposal;
    if (hook.armed) {
        hook.armed = false;
        co_return std::exchange(hook.path, std::nullopt);
    }
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(parent));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(saveFolder()); // not the folder the client happened to be started from
    dialog->selectFile(proposal);
    dialog->setWindowModality(Qt::ApplicationModal);
    showSidebarWhole(dialog); // first: the columns share what the side bar leaves
    showColumnsWhole(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QString> path;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().first();
    dialog->deleteLater();
    co_return path;
}

void setNextSavePath(std::optional<QString> path) {
    saveHook().armed = true;
    saveHook().path = std::move(path);
}

QString lastProposedSaveName() { return saveHook().lastProposal; }

bool execPrintDialog(QPrinter *printer, QWidget *parent) {
    if (printHook())
        return printHook()(printer);
    QPrintDialog dialog(printer, dialogParent(parent));
    return dialog.exec() == QDialog::Accepted;
}

void setPrintDialogHook(std::function<bool(QPrinter *)> hook) { printHook() = std::move(hook); }

} // namespace FileDialogs
