#pragma once
// The platform's latest notice for the user's organisation, shown once when the home page opens:
// its title, the beginning of its text and a link to the whole notice.
#include <QCoroTask>
#include <QPointer>

#include "model/entity/information_info.h"
#include "ui/widgets/page_stack.h"

class NewsBodyBrowser;

class NewestInformationDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kCut = 180;

    explicit NewestInformationDialog(InformationInfo info, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    // The beginning of the notice: its first paragraph, without pictures, its text cut after 180
    // characters (181 stay whole). Blank until the body is made (bodyShown()).
    NewsBodyBrowser *textBody() const { return _text; }
    QWidget *detailLink() const { return _link; }

    // The notice's first paragraph: from the first "<p>" through the first "</p>" after it (to the end
    // without one), the whole content without "<p>".
    static QString firstParagraph(const QString &content);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCard();
    InformationInfo _info;
    QWidget *_card;
    NewsBodyBrowser *_text;
    QWidget *_link;
};

// Waits a second and asks for the latest notice of the selected organisation: the notice, or nothing
// when there is none, the request failed or the context has gone.
QCoro::Task<std::optional<InformationInfo>> checkNewestNotice(QPointer<QWidget> context);
// Shows the notice over the whole window; its route.
Route *openNewestNoticeDialog(QWidget *context, const InformationInfo &info);
// Test hook: the delay before the request (1000 ms).
void setNewestNoticeDelayForTesting(int ms);
