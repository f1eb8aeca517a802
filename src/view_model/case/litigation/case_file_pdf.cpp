/*
 * Turns files of mixed kinds into pages on one paged device with a single painter. addFile and
 * addFiles pick a route by suffix, and the PDF, text and picture routes all obtain their pages
 * from nextPage, which opens the painter on the first call and counts pages. Sizes come from
 * area(), so the page layout has to be in place before anything is drawn. finish closes the
 * painter, and toPdf runs the whole sequence into memory.
 */
#include "view_model/case/litigation/case_file_pdf.h"

#include "net/service/picture_loader.h"
#include "util/file_util.h"
#include "util/picture_decode.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTextDocument>
#include <utility>

namespace {
// Scales up as well as down: on an area of 480 by 720, a picture of 1000 by 500 or of 100 by 50
// becomes 480 by 240, with 240 left free above and below.
void drawFitted(QPainter &p, const QRectF &area, const QImage &image) {
    QSizeF size = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(area.center());
    p.drawImage(target, image);
}
} // namespace

CaseFilePdf::Kind CaseFilePdf::kindFor(const QString &suffix) {
    const QString s = FileUtil::normalizedSuffix(suffix);
    if (s == u"doc" || s == u"docx" || s == u"pdf")
        return Kind::document;
    if (s == u"txt")
        return Kind::text;
    // Unknown and empty suffixes land here too, so such a file either decodes as a picture or ends
    // the run with CaseFileDecodeError.
    return Kind::picture;
}

CaseFilePdf::CaseFilePdf(QPagedPaintDevice *device) : _device(device) {
    _device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                                       QPageLayout::Point));
}

// Covers the paths that never reach finish, such as an exception from a file. The device must
// therefore outlive this object.
CaseFilePdf::~CaseFilePdf() {
    if (_painter.isActive())
        _painter.end();
}

QRectF CaseFilePdf::area() const {
    // The painter's origin is the top left of the printable area; width and height are its size in
    // device pixels.
    return QRectF(0, 0, _device->width(), _device->height());
}

QPainter &CaseFilePdf::nextPage() {
    // Beginning the painter already opens the first page, so newPage is called from the second on;
    // calling it earlier would leave a blank page in front. Three pages take one begin and two
    // newPage calls.
    if (_pages == 0) {
        if (!_painter.begin(_device))
            throw std::runtime_error("the page device cannot be painted on");
        _painter.setRenderHint(QPainter::SmoothPixmapTransform);
    } else if (!_device->newPage()) {
        throw std::runtime_error("the page device refused a new page");
    }
    ++_pages;
    return _painter;
}

void CaseFilePdf::addFile(const CaseFilePart &part) {
    if (part.bytes.isEmpty())
        return;
    switch (kindFor(part.suffix)) {
    case Kind::document:
        // The bytes must already be PDF, also for a "doc" or "docx" suffix; nothing here converts
        // Word files.
        addPdf(part.bytes);
        break;
    case Kind::text:
        addText(QString::fromUtf8(part.bytes));
        break;
    case Kind::picture:
        addDecodedPicture(picturedecode::decode(part.bytes, pictureTarget()));
        break;
    }
}

PictureTarget CaseFilePdf::pictureTarget() const {
    // No finer than the page it is drawn on; a picture above the decoder's bound is refused.
    return {area().size().toSize(), Qt::KeepAspectRatio};
}

void CaseFilePdf::addDecodedPicture(const QImage &image) {
    if (image.isNull())
        throw CaseFileDecodeError("a picture of the case file cannot be decoded");
    addPicture(image);
}

// Takes the list by value so the parts live in the coroutine across its waits. Each file is drawn
// before the next is started, which keeps the pages in order.
QCoro::Task<void> CaseFilePdf::addFiles(QList<CaseFilePart> parts) {
    for (CaseFilePart &part : parts) {
        if (part.bytes.isEmpty() || kindFor(part.suffix) != Kind::picture) {
            addFile(part);
            continue;
        }
        // Hands the bytes over and leaves the part empty, so the list does not hold on to pictures
        // already dealt with.
        addDecodedPicture(co_await PictureLoader::decodeForView(std::exchange(part.bytes, {}), pictureTarget()));
    }
}

void CaseFilePdf::addPicture(const QImage &image) {
    QPainter &p = nextPage();
    drawFitted(p, area(), image);
}

void CaseFilePdf::addText(const QString &text) {
    QTextDocument doc;
    // Measures the text with the device's resolution; otherwise line breaks and page count would
    // not match the page being painted.
    doc.documentLayout()->setPaintDevice(_device);
    QFont font(fontFamily());
    font.setPointSizeF(11);
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setPlainText(text);
    const QRectF a = area();
    doc.setPageSize(a.size());
    const int pages = std::max(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        QPainter &p = nextPage();
        p.save();
        // Each page is a window on one tall document. With a height of 700, page index 1 shows 700
        // to 1400, moved up by 700; save and restore keep that shift from adding up on the shared
        // painter.
        const QRectF slice(0, i * a.height(), a.width(), a.height());
        p.translate(0, -slice.top());
        doc.drawContents(&p, slice);
        p.restore();
    }
}

void CaseFilePdf::addPdf(const QByteArray &bytes) {
    QByteArray copy = bytes;
    // The document reads from the buffer and the buffer from the copy, so they are declared in
    // this order and destroyed in reverse.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready)
        throw CaseFileDecodeError("a PDF of the case file cannot be read");
    // Pages drawn before a failing one stay on the device, so a caller that catches the error has
    // to discard the output.
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QSize pixels = (doc.pagePointSize(i) * kRasterDpi / 72.0).toSize();
        QImage page = doc.render(i, pixels);
        if (page.isNull())
            throw CaseFileDecodeError("a PDF page of the case file cannot be rendered");
        // Transparent parts of a page print as paper.
        if (page.hasAlphaChannel()) {
            QImage white(page.size(), QImage::Format_RGB32);
            white.fill(Qt::white);
            QPainter wp(&white);
            wp.drawImage(0, 0, page);
            // The painter has to let go of the image before it is moved into `page`.
            wp.end();
            page = std::move(white);
        }
        addPicture(page);
    }
}

bool CaseFilePdf::finish() {
    // Without an active painter there is nothing to end: no page was ever begun, or the painting
    // was already finished.
    if (!_painter.isActive())
        return true;
    return _painter.end();
}

QByteArray CaseFilePdf::toPdf(const QList<CaseFilePart> &parts, int *pages) {
    QByteArray bytes;
    {
        // The inner block destroys the pages object, the writer and the buffer, in that order,
        // before the bytes are returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before the pages object exists, because area() is measured in device pixels and this
        // fixes their size.
        writer.setResolution(kRasterDpi);
        writer.setCreator(QStringLiteral("Document"));
        CaseFilePdf pdf(&writer);
        for (const CaseFilePart &part : parts)
            pdf.addFile(part);
        if (pages)
            *pages = pdf.pageCount();
        pdf.finish();
    }
    return bytes;
}
