// A gallery of the form items, code controls, elapsed time and watermark, for looking at them.
// Prints how long building the gallery took. With a file name as argument it saves a picture of the
// window and quits.
#include "ui/widgets/code_boxes.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/input_formatter_validator.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/verification_code_button.h"
#include "ui/widgets/watermark.h"
#include "util/date_util.h"
#include "util/string_split_util.h"
#include "util/string_utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {
// Builds a white, rounded frame owned by the parent, with the heading as the first entry of a
// vertical layout. The frame comes back as a plain QWidget, and main casts its layout() to
// QVBoxLayout to append the content, so another kind of layout here would break those casts.
QWidget *card(const QString &heading, QWidget *parent) {
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("card"));
    // QLabel is itself a QFrame, so a rule without the object name would also give the labels
    // inside the card a background and rounded corners.
    box->setStyleSheet(QStringLiteral("QFrame#card{background:white;border-radius:8px;}"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto *title = new QLabel(heading, box);
    QFont f = title->font();
    f.setPixelSize(15);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    return box;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QElapsedTimer clock;
    // Started after QApplication exists, so the printed time leaves out the toolkit's own
    // start-up.
    clock.start();

    // On the stack and declared after the application, so it is destroyed first and takes its
    // child widgets with it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("控件一览"));
    window.resize(1334, 750);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFEDEDED));
    window.setPalette(pal);
    // Three columns: the form fills both rows of the first, the bank card sits above the codes in
    // the second, and the formats fill both rows of the third.
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(16);

    // Forms.
    QWidget *form = card(QStringLiteral("立案信息"), &window);
    auto *formLayout = static_cast<QVBoxLayout *>(form->layout());
    formLayout->addWidget(buildVerticalTitleTextFieldItem(
        QStringLiteral("案号"), {.context = &window, .text = QStringLiteral("（2024）京0105民初12345号"),
                                 .questionPrompt = QStringLiteral("法院受理通知书上的案号")}));
    formLayout->addWidget(buildVerticalTitleTextFieldItem(QStringLiteral("立案费"),
                                                          {.hint = QStringLiteral("请输入立案费（元）"),
                                                           .inputType = InputType::decimal}));
    formLayout->addWidget(buildVerticalTitleTextFieldItem(
        QStringLiteral("立案日期"), {.text = QStringLiteral("2024-03-05"), .onTap = [] {}, .showCalendar = true}));
    formLayout->addWidget(buildVerticalTitleTextFieldItem(
        QStringLiteral("备注"), {.text = QStringLiteral("债务人已电话确认"), .maxLength = 200, .showStar = false}));
    // The stretch takes the spare height, which keeps the fields together at the top of the card.
    formLayout->addStretch(1);
    grid->addWidget(form, 0, 0, 2, 1);

    QWidget *bank = card(QStringLiteral("银行卡"), &window);
    auto *bankLayout = static_cast<QVBoxLayout *>(bank->layout());
    bankLayout->addWidget(buildHorizontalTitleTextFieldItem(QStringLiteral("持卡人"), std::nullopt,
                                                            {.text = QStringLiteral("张三"), .enabled = false}));
    auto *cardNo = buildHorizontalTitleTextFieldItem(QStringLiteral("卡号"), 30, {.inputType = InputType::number});
    setInputFormatters(cardNo->field(), StringUtils::getBackFormatter());
    // The sample is split before it is set, so the text put in is already grouped.
    cardNo->field()->setText(StringSplitUtil::splitStr(QStringLiteral("6222021234567890123")));
    bankLayout->addWidget(cardNo);
    bankLayout->addWidget(buildHorizontalTitleTextFieldItem(QStringLiteral("预留手机号"), std::nullopt,
                                                            {.inputType = InputType::phone}));
    auto *links = new QHBoxLayout;
    links->addWidget(new LinkText(QStringLiteral("《用户协议》"), [] {}, 13));
    links->addWidget(new LinkText(QStringLiteral("《隐私政策》"), [] {}, 13));
    links->addStretch(1);
    bankLayout->addLayout(links);
    bankLayout->addStretch(1);
    grid->addWidget(bank, 0, 1);

    QWidget *codes = card(QStringLiteral("短信验证"), &window);
    auto *codesLayout = static_cast<QVBoxLayout *>(codes->layout());
    auto *buttons = new QHBoxLayout;
    // These coroutines finish at once with true and send nothing. They capture nothing, so they
    // hold no reference into a closure that may be gone when they run.
    buttons->addWidget(new SmsCodeBtn([]() -> QCoro::Task<bool> { co_return true; }));
    buttons->addWidget(new SmsCodeBtn([]() -> QCoro::Task<bool> { co_return true; }, 60, true));
    buttons->addStretch(1);
    codesLayout->addLayout(buttons);
    auto *boxes = new SmsInputTextField(6);
    // Three characters in a control made for six, so a partly filled state can be seen.
    boxes->setText(QStringLiteral("382"));
    codesLayout->addWidget(boxes, 0, Qt::AlignLeft);
    // 26 * 3600 + 180 is 93780 seconds, a start 26 hours and 3 minutes ago, so the elapsed time
    // shown is longer than a day.
    codesLayout->addWidget(new TimerText(QStringLiteral("等待时间："),
                                         QDateTime::currentDateTime().addSecs(-(26 * 3600 + 180)).toString(Qt::ISODate)));
    codesLayout->addStretch(1);
    grid->addWidget(codes, 1, 1);

    QWidget *formats = card(QStringLiteral("格式"), &window);
    auto *formatsLayout = static_cast<QVBoxLayout *>(formats->layout());
    const QStringList samples{
        QStringLiteral("金额：") + StringUtils::formatAmount(1234567.5),
        QStringLiteral("负数：") + StringUtils::formatAmount(-42),
        QStringLiteral("日期：") + StringUtils::getYMDHMDateString(QStringLiteral("2024-03-05T09:07:03")),
        QStringLiteral("月份：") + DateUtil::formatDateStr(QStringLiteral("2024-03-05"), QStringLiteral("yyyy年MM月")),
        QStringLiteral("尾号：") + StringUtils::bankEnd4(QStringLiteral("6222021234567890123")),
        QStringLiteral("付款码：") + StringSplitUtil::getPayCodeStyleStr(QStringLiteral("2839104857362")),
    };
    // The labels are made without a parent; adding them to the installed layout makes the card
    // their owner.
    for (const QString &s : samples)
        formatsLayout->addWidget(new QLabel(s));
    formatsLayout->addStretch(1);
    grid->addWidget(formats, 0, 2, 2, 1);
    // Spare width is shared 3:3:2. At 1334 pixels, less 40 of margins and 32 of spacing, 1262
    // remain: about 473, 473 and 316 if the contents' minimum sizes allow it.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);

    // Set before the watermark is added, so a user is already available to it.
    WatermarkUtil::setUserReader([] { return std::optional(WatermarkUser{QStringLiteral("张三"), QStringLiteral("13800138000")}); });
    window.show();
    WatermarkUtil::addWatermark(&window);
    std::printf("gallery built and shown in %lld ms\n", static_cast<long long>(clock.elapsed()));
    // Output to a pipe is buffered and the event loop may run for long, so the line is pushed out
    // now.
    std::fflush(stdout);

    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // The timer fires only once exec() runs, which leaves 1.5 seconds for layout and painting
        // before the grab. The path is captured by value because it goes out of scope before then,
        // while the window and application outlive the loop.
        QTimer::singleShot(1500, &app, [&window, &app, path] {
            window.grab().save(path);
            app.quit();
        });
    }
    // Without a file name the gallery stays open until its window is closed.
    return app.exec();
}
