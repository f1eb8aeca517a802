// Writes the demo platform's sample files: a two-page PDF with Chinese text and a picture of a
// payment voucher. Run once after changing it; the outputs are checked in beside it.
//   make_samples <demo folder>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {
void writePdf(const QString &path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setTitle(QStringLiteral("民事判决书（示例）"));
    writer.setCreator(QStringLiteral("演示平台"));
    QPainter p(&writer);
    QFont title(QStringLiteral("Noto Serif CJK SC"));
    title.setPixelSize(30);
    title.setBold(true);
    QFont body(QStringLiteral("Noto Serif CJK SC"));
    body.setPixelSize(16);
    const QStringList paragraphs = {
        QStringLiteral("原告：某某融资担保有限公司，住所地杭州市西湖区文三路 100 号。"),
        QStringLiteral("被告：张某，男，1985 年 3 月 2 日出生，住浙江省杭州市。"),
        QStringLiteral("原告与被告借款合同纠纷一案，本院于 2026 年 5 月 8 日立案后，依法适用简易程序，公开开庭进行了审理。"),
        QStringLiteral("本院认为，原告与被告之间的借款合同系双方真实意思表示，合法有效。被告未按约定履行还款义务，应承担相应的违约责任。"),
        QStringLiteral("判决如下：一、被告于本判决生效之日起十日内偿还原告借款本金 60000.00 元及利息；二、案件受理费 650 元，由被告负担。"),
    };
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            writer.newPage();
        const int w = writer.width();
        p.setFont(title);
        p.drawText(QRect(0, 60, w, 50), Qt::AlignHCenter, QStringLiteral("浙江省杭州市西湖区人民法院"));
        p.drawText(QRect(0, 110, w, 50), Qt::AlignHCenter, QStringLiteral("民 事 判 决 书"));
        p.setFont(body);
        p.drawText(QRect(0, 170, w - 80, 30), Qt::AlignRight, QStringLiteral("（2026）浙0106民初1234号"));
        int y = 220;
        for (const QString &para : paragraphs) {
            const QRect r(80, y, w - 160, 400);
            const QRect used = p.boundingRect(r, Qt::TextWordWrap, QStringLiteral("　　") + para);
            p.drawText(r, Qt::TextWordWrap, QStringLiteral("　　") + para);
            y += used.height() + 18;
        }
        p.drawText(QRect(0, writer.height() - 80, w, 30), Qt::AlignHCenter,
                   QStringLiteral("第 %1 页 共 2 页").arg(page + 1));
    }
}

void writePicture(const QString &path) {
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xFA, 0xF5));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 4));
    p.drawRect(30, 30, 840, 540);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xC6, 0x28, 0x28));
    p.drawText(QRect(30, 50, 840, 60), Qt::AlignHCenter, QStringLiteral("还款凭证"));
    f.setPixelSize(26);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x33, 0x33, 0x33));
    const QStringList lines = {QStringLiteral("付款人：张某"), QStringLiteral("收款人：某某融资担保有限公司"),
                               QStringLiteral("金额：人民币 12000.00 元"), QStringLiteral("日期：2026 年 6 月 18 日"),
                               QStringLiteral("用途：（2026）浙0106民初1234号 分期还款")};
    int y = 160;
    for (const QString &line : lines) {
        p.drawText(80, y, line);
        y += 70;
    }
    p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 5));
    p.drawEllipse(QPointF(700, 430), 95, 95);
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(QRectF(605, 410, 190, 40), Qt::AlignCenter, QStringLiteral("财务专用章"));
    p.end();
    image.save(path, "PNG");
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    writePdf(dir.filePath(QStringLiteral("sample_judgment.pdf")));
    writePicture(dir.filePath(QStringLiteral("sample_voucher.png")));
    return 0;
}
