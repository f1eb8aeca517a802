#pragma once
// The platform's latest notice for the user's organisation, shown once when the home page opens:
// its title, the beginning of its text and a link to the whole notice.
#include <QCoroTask>
#include <QPointer>

#include "model/entity/information_info.h"
#include "ui/widgets/page_stack.h"

class NewsBodyBrowser;
class QTextBrowser;

class NewestInformationDialog : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    static constexpr int kCut = 180;
    // The decorative foot below the card's text: less where the window is too low for the card.
    static constexpr int kFootHeight = 120;

    explicit NewestInformationDialog(InformationInfo info, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    // The beginning of the notice: its first paragraph, without pictures, its text cut after 180
    // characters the reader sees (181 stay whole), never inside one. Blank until the body is made (bodyShown()).
    NewsBodyBrowser *textBody() const { return _text; }
    QWidget *detailLink() const { return _link; }
    QWidget *foot() const { return _foot; }

    // The notice's first paragraph that a reader sees, from its `<p>` through its end as the body's HTML import
    // ends it; the whole content when no paragraph shows any text.
    static QString firstParagraph(const QString &content);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCard();
    void applyFade();
    // The height of `view`'s lines that end within `height` from its top.
    static int wholeLinesHeight(const QTextBrowser *view, int height);
    InformationInfo _info;
    QWidget *_card;
    QWidget *_foot = nullptr;
    // The card is drawn only once its text is made, at its final size: it fades in from then on (its own fade,
    // held by the overlay's while the overlay comes and goes).
    bool _textMade = false;
    double _cardFade = 0;
    NewsBodyBrowser *_text = nullptr;
    QWidget *_link = nullptr;
};

// Waits a second and asks for the latest notice of the selected organisation: the notice, or nothing
// when there is none, the request failed or the context has gone.
QCoro::Task<std::optional<InformationInfo>> checkNewestNotice(QPointer<QWidget> context);
// Shows the notice over the whole window; its route.
Route *openNewestNoticeDialog(QWidget *context, const InformationInfo &info);
// Test hook: the delay before the request (1000 ms).
void setNewestNoticeDelayForTesting(int ms);
