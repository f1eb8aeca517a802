#include "util/k_file_picker.h"

#include <QFileInfo>
#include <QQueue>

namespace {
KFilePicker::Backend &backend() {
    static KFilePicker::Backend b;
    return b;
}
QQueue<QStringList> &testPicks() {
    static QQueue<QStringList> q;
    return q;
}
} // namespace

QString KFilePicker::nameFilter(const QStringList &extensions) {
    QStringList patterns;
    const auto add = [&patterns](const QString &p) {
        if (!patterns.contains(p))
            patterns << p;
    };
    for (QString e : extensions) {
        if (e.startsWith(u'.'))
            e.remove(0, 1);
        if (e.isEmpty())
            continue;
        add(QStringLiteral("*.") + e.toLower());
        add(QStringLiteral("*.") + e.toUpper());
    }
    return QStringLiteral("文件 (%1)").arg(patterns.join(u' '));
}

QCoro::Task<QList<KFile>> KFilePicker::pickFiles(QStringList extensions, bool allowMultiple) {
    QStringList paths;
    if (!testPicks().isEmpty()) {
        paths = testPicks().dequeue();
    } else if (backend()) {
        paths = co_await backend()(nameFilter(extensions), allowMultiple);
    }
    if (!allowMultiple && paths.size() > 1)
        paths = paths.mid(0, 1);
    QList<KFile> files;
    for (const QString &p : paths)
        files.append({p, QFileInfo(p).fileName()});
    co_return files;
}

QCoro::Task<QList<KFile>> KFilePicker::pickPhotos() { return pickFiles(kImageExtensions, false); }

void KFilePicker::setBackend(Backend b) { backend() = std::move(b); }
void KFilePicker::setNextFileNames(const QStringList &paths) { testPicks().enqueue(paths); }
int KFilePicker::pendingTestPicks() { return int(testPicks().size()); }
void KFilePicker::clearTestPicks() { testPicks().clear(); }
