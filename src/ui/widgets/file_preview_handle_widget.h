#pragma once
// One stored file with the buttons to save it and, unless download-only, to print it. The file
// previewed and the file saved may differ (a Word template previewed through its PDF conversion
// and saved as the Word file). Printing uses the bytes already fetched for the preview.
#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "util/picture_decode.h"

class QPrinter;
class QStackedLayout;
class PdfPreviewView;
class QPlainTextEdit;
class QLabel;
class MyButton;

struct FilePreviewHandleOptions {
    std::optional<QString> previewFileId;
    std::optional<QString> downloadFileId; // none: the previewed file is saved
    std::optional<QString> previewSuffix;
    std::optional<QString> downloadSuffix; // none: previewSuffix
    std::optional<QString> fileName;       // proposed name without suffix; none: the saved file's id
    bool downloadOnly = false;
    // The saved file is named by what it holds (a PDF ".pdf", a Word file ".docx" or ".doc"), and
    // downloadSuffix only when its content says nothing: the file is fetched first, then the save
    // dialog proposes the name.
    bool suffixByContent = false;
};

class FilePreviewHandleWidget : public QWidget {
    Q_OBJECT
public:
    enum class State { missing, loading, failed, shown };

    explicit FilePreviewHandleWidget(FilePreviewHandleOptions options, QWidget *parent = nullptr);

    State state() const { return _state; }
    const QByteArray &previewBytes() const { return _bytes; }
    PdfPreviewView *pdfView() const { return _pdf; }
    QPlainTextEdit *textView() const { return _text; }
    MyButton *downloadButton() const { return _download; }
    MyButton *printButton() const { return _print; }

    // The save dialog's proposal: name, a point, the suffix (the options' one when none is given);
    // a bare file name.
    QString proposedFileName(const std::optional<QString> &suffix = std::nullopt) const;
    // The suffix that a file's first bytes show it to have: "pdf", "docx", "doc"; none when unknown.
    static std::optional<QString> suffixOfContent(const QByteArray &head);

    // Asks where to save and downloads there; cancelling does nothing. With suffixByContent the
    // file is fetched first and the dialog asked afterwards; cancelling it then keeps nothing.
    QCoro::Task<void> download();
    // Opens the print dialog and prints the fetched bytes; cancelling does nothing. A picture is
    // decoded for the page on the picture worker of the view, never on this thread.
    QCoro::Task<void> print();
    // The shown picture (or the text saying it cannot be shown) once decoded; null before.
    QWidget *pictureView() const { return _picture; }

    // Renders `bytes` (a PDF for documents, else a picture, or text for "txt") on the printer, on the
    // calling thread. False when they cannot be printed.
    static bool printBytes(QPrinter *printer, const QByteArray &bytes, const QString &suffix);

signals:
    void loaded(bool ok);
    void downloadFinished(bool ok); // not emitted when the save dialog is cancelled
    void printFinished(bool ok);    // not emitted when the print dialog is cancelled
    void pictureShown(bool ok);     // the previewed picture decoded (or not: the text says so)

private:
    QCoro::Task<void> fetch();
    QCoro::Task<void> downloadNamedByContent(QString fileId);
    void showContent();
    QCoro::Task<void> showPicture(QWidget *busy);
    static bool isPicture(const QString &suffix);
    static PictureTarget printedPictureTarget(QPrinter *printer);

    FilePreviewHandleOptions _o;
    QString _suffix; // previewSuffix normalised
    State _state = State::loading;
    QByteArray _bytes;
    QStackedLayout *_stack;
    QWidget *_contentPage = nullptr;
    PdfPreviewView *_pdf = nullptr;
    QPlainTextEdit *_text = nullptr;
    MyButton *_download = nullptr;
    MyButton *_print = nullptr;
    QWidget *_picture = nullptr;
};
