#pragma once
// Lays the files of a case file out as A4 pages with 2 cm margins on any paged device: a PDF writer
// (the case file as bytes) or the printer the print dialog set up. A picture fills one page, scaled
// to fit and centred; a text flows over as many pages as it needs, in the CJK face so that Chinese
// never prints as boxes; a PDF (a Word file arrives converted) is rasterised page by page at 72 dpi,
// one image pixel per point, and each raster page becomes a page like a picture.
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <memory>
#include <stdexcept>

#include "util/picture_decode.h"

class QPagedPaintDevice;

// A file that could not be decoded (a picture, a PDF): the print run fails as a whole.
class CaseFileDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One fetched file of the case file: its stored suffix and its bytes.
struct CaseFilePart {
    QString suffix;
    QByteArray bytes;
};

class CaseFilePdf {
public:
    enum class Kind { document, text, picture };
    // By the suffix, without regard to case or a leading point: "doc", "docx", "pdf" are
    // documents, "txt" a text, anything else a picture.
    static Kind kindFor(const QString &suffix);
    static QString fontFamily() { return QStringLiteral("Noto Sans CJK SC"); }
    static constexpr double kMarginPoints = 56.6929; // 2 cm
    static constexpr int kRasterDpi = 72;

    // Sets the device's page layout (A4, portrait, 2 cm margins); pages are begun as they come.
    explicit CaseFilePdf(QPagedPaintDevice *device);
    ~CaseFilePdf();
    CaseFilePdf(const CaseFilePdf &) = delete;
    CaseFilePdf &operator=(const CaseFilePdf &) = delete;

    // The pages of one file; empty bytes add none. Throws CaseFileDecodeError. A picture is decoded
    // on the calling thread: the user-interface thread uses addFiles.
    void addFile(const CaseFilePart &part);
    // The pages of the files in their order, each picture decoded on the picture worker of the view
    // while the caller's thread goes on. The device and this object must outlive the task (the
    // caller awaits it). Throws CaseFileDecodeError.
    QCoro::Task<void> addFiles(QList<CaseFilePart> parts);
    void addPicture(const QImage &image);
    void addText(const QString &text);
    void addPdf(const QByteArray &bytes);
    int pageCount() const { return _pages; }
    // Ends the painting; false when the device failed.
    bool finish();

    // The case file of `parts`, in their order, as PDF bytes. Throws CaseFileDecodeError.
    static QByteArray toPdf(const QList<CaseFilePart> &parts, int *pages = nullptr);

private:
    QPainter &nextPage();
    QRectF area() const;
    PictureTarget pictureTarget() const;
    void addDecodedPicture(const QImage &image);

    QPagedPaintDevice *_device;
    QPainter _painter;
    int _pages = 0;
};
