#include "ui/widgets/file_preview_handle_widget.h"

#include "net/service/file_service.h"
#include "net/service/picture_loader.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/view_state_widget.h"
#include "util/file_util.h"
#include "util/picture_decode.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/picture_check.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QStackedLayout>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// Pages are rasterised at the printer's resolution, but no finer than this: a 1200 dpi A4 page
// would need half a gigabyte per page for no visible gain.
constexpr int kMaxRenderDpi = 300;

bool isDocument(const QString &suffix) {
    return suffix == QLatin1String("doc") || suffix == QLatin1String("docx") || suffix == QLatin1String("pdf");
}


QLabel *centredText(const QString &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setAccessibleName(text);
    return label;
}

// The fetched picture, as large as the space allows.
class BytesImage : public QWidget {
public:
    explicit BytesImage(QImage image) : _image(std::move(image)) { setAccessibleName(QStringLiteral("图片")); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintImageFitted(p, QRectF(rect()), _image, Qt::KeepAspectRatio);
    }

private:
    QImage _image;
};

bool printPdf(QPrinter *printer, const QByteArray &bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() <= 0)
        return false;
    // The document's own page size, edge to edge: the dialog's page format is not used.
    const QSizeF first = doc.pagePointSize(0);
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(QPageSize(first, QPageSize::Point), 
                                       first.width() > first.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF()));
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const int dpi = std::min(printer->resolution(), kMaxRenderDpi);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0 && !printer->newPage())
            return false;
        const QSizeF points = doc.pagePointSize(i);
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage page = doc.render(i, pixels);
        if (page.isNull())
            return false;
        const QRectF target = painter.viewport();
        QSizeF size = QSizeF(page.size()).scaled(target.size(), Qt::KeepAspectRatio);
        QRectF r(QPointF(), size);
        r.moveCenter(target.center());
        painter.drawImage(r, page);
    }
    return painter.end();
}

bool printPicture(QPrinter *printer, const QImage &image) {
    if (image.isNull())
        return false;
    printer->setFullPage(false);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    paintImageFitted(painter, area, image, Qt::KeepAspectRatio);
    return painter.end();
}

bool printText(QPrinter *printer, const QByteArray &bytes) {
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QTextDocument doc;
    QFont f = QApplication::font(); // the CJK face of the application
    f.setPointSize(11);
    doc.setDefaultFont(f);
    doc.setPlainText(QString::fromUtf8(bytes));
    doc.print(printer);
    return printer->printerState() != QPrinter::Error;
}
} // namespace

FilePreviewHandleWidget::FilePreviewHandleWidget(FilePreviewHandleOptions options, QWidget *parent)
    : QWidget(parent), _o(std::move(options)),
      _suffix(FileUtil::normalizedSuffix(_o.previewSuffix.value_or(QString()))) {
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    if (!_o.previewFileId) {
        _state = State::missing;
        _stack->addWidget(centredText(QStringLiteral("文件不存在")));
        return;
    }
    _stack->addWidget(new ViewStateBusyWidget);
    fetch();
}

QCoro::Task<void> FilePreviewHandleWidget::fetch() {
    QPointer<FilePreviewHandleWidget> self(this);
    std::optional<QByteArray> bytes;
    bool ok = true;
    try {
        if (_suffix == QLatin1String("doc") || _suffix == QLatin1String("docx"))
            bytes = co_await fileService().word2PdfPreview(_o.previewFileId);
        else
            bytes = co_await fileService().previewFile(_o.previewFileId);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (!ok) {
        _state = State::failed;
        QWidget *error = centredText(QStringLiteral("请求出错"));
        _stack->addWidget(error);
        _stack->setCurrentWidget(error);
        emit loaded(false);
        co_return;
    }
    _bytes = bytes.value_or(QByteArray());
    _state = State::shown;
    showContent();
    emit loaded(true);
}

void FilePreviewHandleWidget::showContent() {
    _contentPage = new QWidget;
    auto *column = new QVBoxLayout(_contentPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *content;
    if (isDocument(_suffix)) {
        _pdf = new PdfPreviewView;
        _pdf->setBytes(_bytes);
        content = _pdf;
    } else if (_suffix == QLatin1String("txt")) {
        _text = new QPlainTextEdit;
        _text->setReadOnly(true);
        _text->setFrameShape(QFrame::NoFrame);
        _text->setAccessibleName(QStringLiteral("文本内容"));
        _text->setPlainText(QString::fromUtf8(_bytes));
        content = _text;
    } else {
        // Decoded on the picture worker of the view; busy until then.
        content = new ViewStateBusyWidget;
    }
    auto *inset = new QVBoxLayout;
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(content);
    column->addLayout(inset, 1);
    QPointer<FilePreviewHandleWidget> self(this);
    const auto onDownload = [self] {
        if (self)
            self->download();
    };
    if (_o.downloadOnly) {
        auto *bar = new AppBottomButton(QStringLiteral("下载文件"), onDownload);
        _download = bar->button();
        column->addWidget(bar);
    } else {
        auto *bar = new AppBottomButtons(QStringLiteral("下载"), QStringLiteral("打印"), onDownload, [self] {
            if (self)
                self->print();
        });
        _download = bar->leftButton();
        _print = bar->rightButton();
        column->addWidget(bar);
    }
    _stack->addWidget(_contentPage);
    _stack->setCurrentWidget(_contentPage);
    if (isPicture(_suffix))
        showPicture(content);
}

QCoro::Task<void> FilePreviewHandleWidget::showPicture(QWidget *busy) {
    QPointer<FilePreviewHandleWidget> self(this);
    QPointer<QWidget> placeholder(busy);
    // Kept at the size it can be shown at; a picture that is not shown says why and what is.
    picturedecode::Result decoded =
        co_await PictureLoader::decodeResultForView(_bytes, pictureTargetFor(std::nullopt, Qt::KeepAspectRatio), this);
    if (!self || !placeholder)
        co_return;
    const bool ok = decoded.status == picturedecode::Status::decoded && !decoded.image.isNull();
    QWidget *content =
        ok ? static_cast<QWidget *>(new BytesImage(std::move(decoded.image)))
           : centredText(picturecheck::refusalMessage(
                 decoded.why == picturedecode::Refusal::none ? picturedecode::Refusal::damage : decoded.why,
                 picturecheck::kShownPictureExtensions));
    QLayoutItem *replaced = placeholder->parentWidget()->layout()->replaceWidget(placeholder, content);
    delete replaced;
    delete placeholder.data();
    _picture = content;
    emit pictureShown(ok);
}

QString FilePreviewHandleWidget::proposedFileName(const std::optional<QString> &given) const {
    const std::optional<QString> id = _o.downloadFileId ? _o.downloadFileId : _o.previewFileId;
    const QString name = _o.fileName.value_or(id.value_or(QString()));
    const QString suffix = given ? *given : _o.downloadSuffix ? *_o.downloadSuffix : _o.previewSuffix.value_or(QString());
    return FileDialogs::bareFileName(suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix);
}

std::optional<QString> FilePreviewHandleWidget::suffixOfContent(const QByteArray &head) {
    if (head.startsWith("%PDF-"))
        return QStringLiteral("pdf");
    if (head.startsWith(QByteArrayView("PK\x03\x04", 4)))
        return QStringLiteral("docx"); // the zip container of a Word document
    if (head.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return QStringLiteral("doc");
    return std::nullopt;
}

QCoro::Task<void> FilePreviewHandleWidget::downloadNamedByContent(QString fileId) {
    QPointer<FilePreviewHandleWidget> self(this);
    // Fetched into a folder of its own first: what it is decides the name the dialog proposes.
    QTemporaryDir dir;
    const QString fetched = dir.filePath(QStringLiteral("download"));
    bool ok = dir.isValid();
    if (ok) {
        LoadingOverlay::Hold hold;
        try {
            co_await fileService().downloadFile(fileId, fetched);
        } catch (...) {
            ok = false;
        }
    }
    QFile in(fetched);
    ok = ok && in.open(QIODevice::ReadOnly);
    if (!ok || !self) {
        if (!ok)
            MyToast::showError(QStringLiteral("下载失败"));
        if (self)
            emit self->downloadFinished(false);
        co_return;
    }
    const QString name = self->proposedFileName(suffixOfContent(in.peek(16)));
    const std::optional<QString> path = co_await FileDialogs::getSavePath(self, name);
    if (!path)
        co_return; // cancelled: the fetched copy goes with its folder, nothing is shown
    // Written through a save file: a failure leaves what was at the path whole.
    QSaveFile out(*path);
    ok = out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.commit();
    if (ok)
        MyToast::showSuccess(QStringLiteral("下载成功"));
    else
        MyToast::showError(QStringLiteral("下载失败"));
    if (self)
        emit self->downloadFinished(ok);
}

QCoro::Task<void> FilePreviewHandleWidget::download() {
    QPointer<FilePreviewHandleWidget> self(this);
    const std::optional<QString> fileId = _o.downloadFileId ? _o.downloadFileId : _o.previewFileId;
    if (!fileId)
        co_return;
    if (_o.suffixByContent) {
        co_await downloadNamedByContent(*fileId);
        co_return;
    }
    const std::optional<QString> path = co_await FileDialogs::getSavePath(this, proposedFileName());
    if (!path)
        co_return; // cancelled: no overlay, no toast
    bool ok = true;
    {
        LoadingOverlay::Hold hold;
        try {
            // Written through a save file: a failure leaves what was at the path whole.
            co_await fileService().downloadFile(fileId, *path);
        } catch (...) {
            ok = false;
        }
    }
    if (ok)
        MyToast::showSuccess(QStringLiteral("下载成功"));
    else
        MyToast::showError(QStringLiteral("下载失败"));
    if (self)
        emit self->downloadFinished(ok);
}

QCoro::Task<void> FilePreviewHandleWidget::print() {
    if (_state != State::shown)
        co_return;
    QPointer<FilePreviewHandleWidget> self(this);
    QPrinter printer(QPrinter::HighResolution);
    if (!FileDialogs::execPrintDialog(&printer, this))
        co_return; // cancelled: nothing shown
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok;
    if (isPicture(_suffix)) {
        // Decoded at the printed page's resolution, no finer, on the picture worker of the view.
        const QImage picture = co_await PictureLoader::decodeForView(_bytes, printedPictureTarget(&printer));
        ok = printPicture(&printer, picture);
    } else {
        ok = printBytes(&printer, _bytes, _suffix);
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        MyToast::showInfo(QStringLiteral("打印出错"));
    if (self)
        emit self->printFinished(ok);
}

bool FilePreviewHandleWidget::isPicture(const QString &suffix) {
    const QString s = FileUtil::normalizedSuffix(suffix);
    return !isDocument(s) && s != QLatin1String("txt");
}

PictureTarget FilePreviewHandleWidget::printedPictureTarget(QPrinter *printer) {
    return {printer->pageLayout().paintRectPixels(printer->resolution()).size(), Qt::KeepAspectRatio};
}

bool FilePreviewHandleWidget::printBytes(QPrinter *printer, const QByteArray &bytes, const QString &suffix) {
    const QString s = FileUtil::normalizedSuffix(suffix);
    if (isDocument(s))
        return printPdf(printer, bytes);
    if (s == QLatin1String("txt"))
        return printText(printer, bytes);
    return printPicture(printer, picturedecode::decode(bytes, printedPictureTarget(printer)));
}
