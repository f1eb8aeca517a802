// A case file of 50 documents (pictures, texts and three-page PDFs in turn) fetched from the
// loopback platform and laid out as one A4 PDF: time to the finished bytes and the process's peak
// memory. Best of several runs (the machine is shared).
#include "bench_list_rss.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "view_model/case/litigation/case_file_pdf.h"
#include "view_model/case/litigation/case_material_model.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <cstdio>

namespace {
// The painter opens the first page itself, so newPage() runs only from the second pass on: three
// pages take two calls. Even a count of 0 would give one blank page.
QByteArray pdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        // At the writer's default 1200 dpi the 8000 units are about 6.7 inches, which fits A4's
        // width of 8.27.
        p.drawText(QRectF(400, 400, 8000, 3000), Qt::TextWordWrap,
                   QStringLiteral("民事判决书 第%1页 原告与被告借款合同纠纷一案，本院依法审理，现已审理终结。").arg(i + 1));
    }
    // The writer completes the PDF only when painting ends, so this must come before the bytes are
    // returned.
    p.end();
    return bytes;
}
QByteArray jpg() {
    QImage image(1240, 1754, QImage::Format_RGB32); // a scanned A4 page at 150 dpi
    image.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 28));
    // The lines run from y = 120 to 1680, 27 in all.
    for (int y = 120; y < 1700; y += 60)
        p.drawText(100, y, QStringLiteral("还款凭证 收款人 金额 12000.0 元"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.installAsPlatform();
    // Each body is made once, before the clock starts, and shared by the documents of its kind.
    const QByteArray picture = jpg(), document = pdf(3);
    const QByteArray text = QStringLiteral("情况说明：债务人于二〇二四年三月起未按约还款。\n").repeated(40).toUtf8();
    QList<CaseDocTemplateDetail> docs;
    for (int i = 0; i < 50; ++i) {
        CaseDocTemplateDetail d;
        d.id = QStringLiteral("d%1").arg(i);
        d.fileId = QStringLiteral("f%1").arg(i);
        // The suffix and the body both follow this kind and must stay in step, since the replies
        // carry one general content type. Fifty documents give 17 pictures, 17 texts and 16 PDFs.
        const int kind = i % 3;
        d.fileSuffix = kind == 0 ? QStringLiteral("jpg") : kind == 1 ? QStringLiteral("txt") : QStringLiteral("pdf");
        d.need = true;
        server.setReply("GET", QStringLiteral("/file-service/file/preview/f%1").arg(i),
                        PlatformReply::raw(200, "application/octet-stream",
                                           kind == 0 ? picture : kind == 1 ? text : document));
        docs << d;
    }
    // Taken once the bodies and replies exist, so what they hold counts as base and not as growth.
    const long before = benchResidentKiB();
    constexpr int kRuns = 3;
    // -1 means that no run has been timed yet; 0 ms would be a valid time.
    qint64 bestFetch = -1, bestTotal = -1;
    int pages = 0;
    qsizetype size = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const auto parts = testsupport::runTask(CaseMaterialModel::fetchParts(docs), 60000);
        if (!parts.value) {
            std::fprintf(stderr, "the files could not be fetched\n");
            return 1;
        }
        const qint64 fetched = clock.elapsed();
        const QByteArray out = CaseFilePdf::toPdf(*parts.value, &pages);
        // The clock is not restarted after the fetch, so this covers fetch and layout. The two
        // bests are picked separately: runs of (100, 900) and (150, 800) ms print 100 and 800, and
        // their difference belongs to neither run.
        const qint64 total = clock.elapsed();
        size = out.size();
        bestFetch = bestFetch < 0 ? fetched : std::min(bestFetch, fetched);
        bestTotal = bestTotal < 0 ? total : std::min(bestTotal, total);
    }
    std::printf("case file of %lld documents: %d A4 pages, %.1f MiB\n", static_cast<long long>(docs.size()), pages,
                size / 1048576.0);
    std::printf("fetched: %lld ms; fetched and laid out: %lld ms (best of %d; goal below 5000 ms)\n",
                static_cast<long long>(bestFetch), static_cast<long long>(bestTotal), kRuns);
    std::printf("memory: %ld KiB resident before, peak %ld KiB (peak growth %.1f MiB; goal below 400 MiB)\n", before,
                benchPeakKiB(), (benchPeakKiB() - before) / 1024.0);
    return 0;
}
