#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/fill_background.h"

#include "net/service/file_service.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "util/file_util.h"

#include <QBuffer>
#include <QCoroTask>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <functional>

namespace {
QLabel *makeCentredText(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setAccessibleName(text);
    return label;
}

QCoro::Task<std::optional<QByteArray>> fetchBytes(FilePreviewWidget::Kind kind, QString suffix,
                                                  std::optional<QString> caseId, QString fileId) {
    if (kind == FilePreviewWidget::Kind::pdf && suffix != QLatin1String("pdf")) {
        if (caseId)
            co_return co_await fileService().previewCaseDoc(caseId, fileId);
        co_return co_await fileService().word2PdfPreview(fileId);
    }
    co_return co_await fileService().previewFile(fileId);
}

QCoro::Task<void> runFetch(QPointer<FilePreviewWidget> self, FilePreviewWidget::Kind kind, QString suffix,
                           std::optional<QString> caseId, QString fileId,
                           std::function<void(FilePreviewWidget *, std::optional<QByteArray>, bool)> done) {
    std::optional<QByteArray> bytes;
    bool ok = true;
    try {
        bytes = co_await fetchBytes(kind, suffix, caseId, fileId);
    } catch (...) {
        ok = false;
    }
    if (self)
        done(self, std::move(bytes), ok);
}
} // namespace

PdfPreviewView::PdfPreviewView(QWidget *parent) : QWidget(parent) {
    _buffer = new QBuffer(&_bytes, this);
    _document = new QPdfDocument(this);
    _view = new QPdfView(this);
    _view->setDocument(_document);
    _view->setPageMode(QPdfView::PageMode::MultiPage);
    _view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    _view->setDocumentMargins(QMargins());
    _view->setPageSpacing(0);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setBackgroundRole(QPalette::Base);
    _view->setAccessibleName(QStringLiteral("PDF 文档"));
    _failed = makeCentredText(QStringLiteral("加载失败"), this);
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_view);
    _stack->addWidget(_failed);
    fillBackground(this, Qt::white);
}

PdfPreviewView::~PdfPreviewView() {
    // The document reads from the buffer; let it go first.
    _view->setDocument(nullptr);
    delete _document;
}

bool PdfPreviewView::setBytes(const QByteArray &bytes) {
    _document->close();
    _buffer->close();
    _bytes = bytes;
    if (_bytes.isEmpty() || !_buffer->open(QIODevice::ReadOnly)) {
        showFailed();
        return false;
    }
    _document->load(_buffer);
    if (_document->status() != QPdfDocument::Status::Ready || _document->pageCount() <= 0) {
        showFailed();
        return false;
    }
    _stack->setCurrentWidget(_view);
    return true;
}

void PdfPreviewView::showFailed() { _stack->setCurrentWidget(_failed); }

bool PdfPreviewView::failed() const { return _stack->currentWidget() == _failed; }

bool FilePreviewWidget::isDocumentSuffix(const std::optional<QString> &suffix) {
    const QString s = FileUtil::normalizedSuffix(suffix.value_or(QString()));
    return s == QLatin1String("doc") || s == QLatin1String("docx") || s == QLatin1String("pdf");
}

FilePreviewWidget::Kind FilePreviewWidget::kindFor(const std::optional<QString> &suffix) {
    if (isDocumentSuffix(suffix))
        return Kind::pdf;
    if (FileUtil::normalizedSuffix(suffix.value_or(QString())) == QLatin1String("txt"))
        return Kind::text;
    return Kind::picture;
}

FilePreviewWidget::FilePreviewWidget(const std::optional<QString> &caseId, const std::optional<QString> &fileId,
                                     const std::optional<QString> &suffix, QWidget *parent)
    : QWidget(parent), _caseId(caseId), _fileId(fileId), _kind(kindFor(suffix)) {
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    if (!fileId) {
        _kind = Kind::missing;
        _state = State::failed;
        _stack->addWidget(centredText(QStringLiteral("文件不存在")));
        return;
    }
    if (_kind == Kind::picture) {
        _picture = new MyImageWidget(std::nullopt, fileId, std::nullopt, Qt::KeepAspectRatio);
        _stack->addWidget(_picture);
        _state = State::shown;
        return;
    }
    _busy = new ViewStateBusyWidget;
    _stack->addWidget(_busy);
    _failed = centredText(QStringLiteral("加载失败"));
    _stack->addWidget(_failed);
    if (_kind == Kind::pdf) {
        _pdf = new PdfPreviewView;
        _stack->addWidget(_pdf);
    } else {
        _text = new QPlainTextEdit;
        _text->setReadOnly(true);
        _text->setFrameShape(QFrame::NoFrame);
        _text->setAccessibleName(QStringLiteral("文本内容"));
        _stack->addWidget(_text);
    }
    _stack->setCurrentWidget(_busy);
    runFetch(this, _kind, FileUtil::normalizedSuffix(suffix.value_or(QString())), _caseId, *_fileId,
             [](FilePreviewWidget *self, std::optional<QByteArray> bytes, bool ok) {
                 self->finish(std::move(bytes), ok);
             });
}

QLabel *FilePreviewWidget::centredText(const QString &text) { return makeCentredText(text, this); }

void FilePreviewWidget::finish(std::optional<QByteArray> bytes, bool ok) {
    if (ok && _kind == Kind::pdf)
        ok = _pdf->setBytes(bytes.value_or(QByteArray()));
    if (!ok) {
        _state = State::failed;
        _stack->setCurrentWidget(_failed);
        emit loaded(false);
        return;
    }
    if (_kind == Kind::text) {
        // Bytes that are not UTF-8 show the replacement character rather than nothing.
        _text->setPlainText(QString::fromUtf8(bytes.value_or(QByteArray())));
        _stack->setCurrentWidget(_text);
    } else {
        _stack->setCurrentWidget(_pdf);
    }
    _state = State::shown;
    emit loaded(true);
}
