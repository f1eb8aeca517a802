#include "ui/pages/home/newest_information_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocumentFragment>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "config/build_config.h"
#include "res/theme.h"
#include "view_model/message/information_model.h"
#include "ui/widgets/app_shell.h"
#include "ui/pages/home/home_links.h"
#include "ui/widgets/ripple_widget.h"
#include "view_model/base/company_select_model.h"

namespace {
int g_delayMs = 1000;
const char *kFootPicture = ":/images/home/img_newest_notice.svg";

// A picture over the foot of the card.
class NoticeFoot : public QWidget {
public:
    explicit NoticeFoot(QWidget *parent) : QWidget(parent) { setFixedHeight(120); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QSvgRenderer pic(QString::fromLatin1(kFootPicture));
        if (pic.isValid()) {
            // At the full width, 20 below the foot's top edge.
            const QSize s = pic.defaultSize().scaled(width(), 1000, Qt::KeepAspectRatio);
            pic.render(&p, QRectF(0, 20, s.width(), std::min(s.height(), height() - 20)));
        }
    }
};
} // namespace

void setNewestNoticeDelayForTesting(int ms) { g_delayMs = ms; }

QString NewestInformationDialog::prepareText(const QString &content) {
    QString text = content;
    const int open = text.indexOf(QLatin1String("<p>"));
    if (open >= 0) {
        const int close = text.indexOf(QLatin1String("</p>"), open);
        text = close >= 0 ? text.mid(open, close + 4 - open) : text.mid(open);
    }
    // Pictures are left out.
    text.remove(QRegularExpression(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption));
    // The cut counts the characters the reader sees, so no tag or entity is cut in half.
    QTextDocument doc;
    doc.setHtml(text);
    const QString plain = doc.toPlainText();
    if (plain.size() <= kCut + 1)
        return text;
    QTextCursor cursor(&doc);
    cursor.setPosition(kCut);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QStringLiteral("..."));
    return doc.toHtml();
}

NewestInformationDialog::NewestInformationDialog(InformationInfo info, QWidget *parent)
    : ModalOverlay(parent), _info(std::move(info)) {
    setObjectName(QStringLiteral("newestInformationDialog"));
    setAccessibleName(_info.title);
    _card = new QWidget(this);
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new QWidget(_card);
    top->setObjectName(QStringLiteral("noticeTop"));
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(20, 20, 15, 20);
    tl->setSpacing(0);
    auto *title = new QLabel(_info.title, top);
    title->setWordWrap(true);
    title->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp18));
    tl->addWidget(title);
    tl->addSpacing(15);
    _text = new QLabel(top);
    _text->setObjectName(QStringLiteral("noticeText"));
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::RichText);
    _text->setStyleSheet(Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13));
    _text->setText(prepareText(_info.content));
    _text->setAccessibleName(QTextDocumentFragment::fromHtml(_text->text()).toPlainText());
    _text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(_text, &QLabel::linkActivated, this, [](const QString &link) {
        // Relative addresses lead to the platform's own site.
        const QUrl url = QUrl(buildConfig().baseUrl() + QLatin1Char('/')).resolved(QUrl(link));
        homelinks::openWeb(url.toString());
    });
    tl->addWidget(_text);
    tl->addSpacing(28);
    auto *linkText = new QLabel(QStringLiteral("点击查看详情"));
    linkText->setStyleSheet(Qss::text(QSS_THEME, Dimens::font_sp13));
    auto *link = new RippleWidget(linkText, [this] {
        QPointer<QWidget> opener = parentWidget();
        const InformationInfo info = _info;
        dismiss();
        if (opener)
            homelinks::openNewsDetail(opener, info, QStringLiteral("最新公告"));
    });
    link->setAccessibleName(QStringLiteral("点击查看详情"));
    _link = link;
    tl->addWidget(link, 0, Qt::AlignLeft);
    col->addWidget(top);
    auto *foot = new NoticeFoot(_card);
    col->addWidget(foot);
    top->setStyleSheet(QStringLiteral("#noticeTop{background:white;border-top-left-radius:18px;"
                                      "border-top-right-radius:18px;}"));
    top->setAttribute(Qt::WA_StyledBackground);
    setFocusProxy(link);
}

QRect NewestInformationDialog::contentRect() const { return _card->geometry(); }

void NewestInformationDialog::setProgress(double p) {
    ModalOverlay::setProgress(p);
    fadeCard(_card, p);
}

void NewestInformationDialog::resizeEvent(QResizeEvent *) { layoutCard(); }

void NewestInformationDialog::layoutCard() {
    const int w = std::min(kMaxWidth, width() - 48);
    const int h = std::min(_card->layout()->heightForWidth(w) > 0 ? _card->layout()->heightForWidth(w)
                                                                   : _card->sizeHint().height(),
                           height() - 24);
    _card->setGeometry((width() - w) / 2, std::max(12, (height() - h) / 2), w, h);
}

void NewestInformationDialog::paintEvent(QPaintEvent *e) {
    ModalOverlay::paintEvent(e);
    paintCardShadow(QRectF(_card->geometry()), 18);
}

QCoro::Task<std::optional<InformationInfo>> checkNewestNotice(QPointer<QWidget> context) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(g_delayMs));
    if (!context)
        co_return std::nullopt;
    const auto &company = CompanySelectModel::sCompany();
    const QString companyId = company ? company->id : QString();
    std::optional<InformationInfo> info;
    try {
        InformationModel model;
        info = co_await model.newestNotice(companyId);
    } catch (...) {
        co_return std::nullopt; // no notice, or none to be had: nothing is shown
    }
    if (!context)
        co_return std::nullopt;
    co_return info;
}

Route *openNewestNoticeDialog(QWidget *context, const InformationInfo &info) {
    PageStack *stack = AppShell::windowStackFor(context);
    return stack ? stack->pushOverlay(new NewestInformationDialog(info)) : nullptr;
}
