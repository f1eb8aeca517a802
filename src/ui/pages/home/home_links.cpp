#include "ui/pages/home/home_links.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/dialog/dialog_helper.h"
#include "util/utils.h"
#include "view_model/message/information_model.h"

namespace {
homelinks::NewsDetailOpener g_newsDetail;

// The stand-in news detail: the title and the text; an item known only by its id is loaded first.
class PlainNewsDetail : public QWidget {
public:
    explicit PlainNewsDetail(const InformationInfo &info) : _model(new InformationModel(this)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(20, 16, 20, 16);
        _title = new QLabel(this);
        _title->setWordWrap(true);
        _title->setStyleSheet(QStringLiteral("font-size:18px;color:#333333;font-weight:bold;"));
        l->addWidget(_title);
        _body = new QTextBrowser(this);
        _body->setFrameShape(QFrame::NoFrame);
        _body->setOpenLinks(false);
        connect(_body, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { homelinks::openWeb(url.toString()); });
        l->addWidget(_body, 1);
        show(info);
        if (info.title.isEmpty() && !info.id.isEmpty()) {
            _model->setInfo(info);
            (void)load();
        }
    }

private:
    void show(const InformationInfo &info) {
        _title->setText(info.title);
        _title->setAccessibleName(info.title);
        QString html = info.content;
        html.remove(QRegularExpression(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption));
        _body->setHtml(html);
    }
    QCoro::Task<void> load() {
        QPointer<PlainNewsDetail> self(this);
        const bool loaded = co_await _model->information();
        if (!self)
            co_return;
        if (loaded && _model->info())
            show(*_model->info());
        else
            _title->setText(QStringLiteral("加载失败"));
    }
    InformationModel *_model;
    QLabel *_title;
    QTextBrowser *_body;
};
} // namespace

void homelinks::setNewsDetailOpener(NewsDetailOpener opener) { g_newsDetail = std::move(opener); }

void homelinks::openWeb(const QString &address) { (void)Utils::launchWebURL(address); }

void homelinks::openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title) {
    if (g_newsDetail) {
        g_newsDetail(opener, info, title);
        return;
    }
    DialogHelper::openRightWindow(new PlainNewsDetail(info), opener, title);
}
