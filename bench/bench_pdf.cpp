// Time to the first page of a 100-page PDF with Chinese text: fetched from the loopback platform,
// read into the preview and its first page rendered at the preview's width. Best of several runs.
#include "support/platform_server.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/file_fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPdfView>
#include <QSignalSpy>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.installAsPlatform();
    const QByteArray pdf = filefixtures::makePdf(100);
    server.setReply("GET", "/file-service/file/preview/big", PlatformReply::raw(200, "application/pdf", pdf));

    constexpr int kRuns = 5;
    qint64 bestLoad = -1, bestFirst = -1;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        FilePreviewWidget w(std::nullopt, QStringLiteral("big"), QStringLiteral("pdf"));
        w.resize(800, 900);
        w.show();
        QSignalSpy loaded(&w, &FilePreviewWidget::loaded);
        if (!loaded.wait(30000) || !loaded.first().at(0).toBool()) {
            std::fprintf(stderr, "the document did not load\n");
            return 1;
        }
        const qint64 load = clock.elapsed();
        QPdfDocument *doc = w.pdfView()->document();
        pages = doc->pageCount();
        const QSizeF points = doc->pagePointSize(0);
        const int width = w.pdfView()->view()->viewport()->width();
        const QImage first = doc->render(0, QSize(width, int(width * points.height() / points.width())));
        const qint64 firstPage = clock.elapsed();
        if (first.isNull())
            return 1;
        bestLoad = bestLoad < 0 ? load : std::min(bestLoad, load);
        bestFirst = bestFirst < 0 ? firstPage : std::min(bestFirst, firstPage);
    }
    std::printf("PDF of %d pages, %.1f KiB\n", pages, pdf.size() / 1024.0);
    std::printf("fetched and opened: %lld ms; first page shown: %lld ms (best of %d; goal below 500 ms)\n",
                static_cast<long long>(bestLoad), static_cast<long long>(bestFirst), kRuns);
    return 0;
}
