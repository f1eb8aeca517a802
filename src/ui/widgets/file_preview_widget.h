#pragma once
// One stored file shown by its suffix: "doc", "docx" and "pdf" as a PDF document (a Word file
// through the platform's PDF conversion), "txt" as plain text, anything else as a picture.
// Suffixes are compared without regard to case or a leading point ("PDF" is a document too).
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <optional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QStackedLayout;

// A PDF document from bytes: the pages one below the other on white, no margins, no action bar;
// "加载失败" when the bytes are no document.
class PdfPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PdfPreviewView(QWidget *parent = nullptr);
    ~PdfPreviewView() override;
    // Shows the document in `bytes`; false (and "加载失败") when it cannot be read.
    bool setBytes(const QByteArray &bytes);
    void showFailed();
    QPdfDocument *document() const { return _document; }
    QPdfView *view() const { return _view; }
    bool failed() const;

private:
    QByteArray _bytes;
    QBuffer *_buffer;
    QPdfDocument *_document;
    QPdfView *_view;
    QLabel *_failed;
    QStackedLayout *_stack;
};

class FilePreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { missing, pdf, text, picture };
    enum class State { loading, shown, failed };

    FilePreviewWidget(const std::optional<QString> &caseId, const std::optional<QString> &fileId,
                      const std::optional<QString> &suffix, QWidget *parent = nullptr);

    static Kind kindFor(const std::optional<QString> &suffix);
    static bool isDocumentSuffix(const std::optional<QString> &suffix);

    Kind kind() const { return _kind; }
    State state() const { return _state; }
    PdfPreviewView *pdfView() const { return _pdf; }
    QPlainTextEdit *textView() const { return _text; }
    QWidget *pictureView() const { return _picture; }

signals:
    // The document or text arrived (true) or could not be shown (false); pictures report through
    // their own view.
    void loaded(bool ok);

private:
    void finish(std::optional<QByteArray> bytes, bool ok);
    QLabel *centredText(const QString &text);

    std::optional<QString> _caseId, _fileId;
    Kind _kind;
    State _state = State::loading;
    QStackedLayout *_stack;
    QWidget *_busy = nullptr;
    PdfPreviewView *_pdf = nullptr;
    QPlainTextEdit *_text = nullptr;
    QLabel *_failed = nullptr;
    QWidget *_picture = nullptr;
};
