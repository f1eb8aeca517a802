/*
 * Supplies a catalogue as JSON and makes PDF and PNG bytes in memory, so the tests need no files
 * on disk. serveFile() puts such bytes behind the address that belongs to a file id. Drawing text
 * needs a GUI application object, so a test that calls pdfBytes() can't run with a guiless main.
 */
#pragma once
// The evidence catalogue the document tests share: two groups of a package, one template among
// them, served by the loopback platform, and the files behind its documents.
#include "support/platform_server.h"
#include "support/quoted_json.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace docsfixture {

// The package's catalogue and the case's catalogue are separate routes that end in the same id.
inline const QString kCatalogue = QStringLiteral("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/pe1");
inline const QString kCaseCatalogue = QStringLiteral("/order-service/evidenceCatalog/caseFindRootAndDetail/pe1");
inline const QString kSample = QStringLiteral("/order-service/projectEvidence/findSampleFileById/pe1");
inline const QString kSave = QStringLiteral("/order-service/evidenceDetail/assetSelect");

// Group "起诉材料": d1 (template, ticked by the server), d2 (ticked); group "证据": d3 (not ticked, no
// file).
inline json::value catalogue() {
    return testsupport::parseQuotedJson(
        "[{'name':'起诉材料','evidenceDetails':["
        "{'id':'d1','code':'C1','name':'起诉状','titleName':'民事起诉状','isTemplate':true,'fileId':'f1','fileSuffix':'docx','need':'1'},"
        "{'id':'d2','code':'C2','name':'借款合同','isTemplate':false,'fileId':'f2','fileSuffix':'pdf','need':'1'}]},"
        "{'name':'证据','evidenceDetails':["
        "{'id':'d3','code':'C3','name':'还款凭证','isTemplate':false,'fileId':null,'fileSuffix':null,'need':'0'}]}]");
}

inline QByteArray pdfBytes(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 12));
    for (int i = 0; i < pages; ++i) {
        // The writer already starts with a page, so a new one is begun only between pages: three
        // pages take two calls.
        if (i > 0)
            writer.newPage();
        p.drawText(QPointF(200, 400), QStringLiteral("判决书 第%1页").arg(i + 1));
    }
    // The closing part of the PDF is written when painting ends, so this has to come before the
    // bytes are returned.
    p.end();
    return bytes;
}

// Returns an encoded PNG of one flat colour, so that a decoder accepts it as a real picture.
inline QByteArray pngBytes(int w = 120, int h = 80) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x62, 0xB9, 0xF6));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void serveFile(PlatformServer &server, const QString &fileId, const QByteArray &bytes, int delayMs = 0,
                      bool word = false) {
    // The flag only selects the address. Nothing is converted here, so for a Word file the caller
    // passes the bytes the converter would answer with.
    const QString base = word ? QStringLiteral("/file-service/fileConverter/word2PdfPreview/")
                              : QStringLiteral("/file-service/file/preview/");
    server.setReply("GET", base + fileId, PlatformReply::raw(200, "application/octet-stream", bytes).delayed(delayMs));
}

} // namespace docsfixture
