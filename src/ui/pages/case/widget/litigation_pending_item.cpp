#include "ui/pages/case/widget/litigation_pending_item.h"

#include "res/theme.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/my_button.h"
#include "util/json.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QString text(const std::optional<QString> &s) { return s.value_or(QString()); }

MyButtonStyle textButton(QColor color) {
    MyButtonStyle s;
    s.fontSize = 14;
    s.textColor = color;
    s.disabledTextColor = color;
    s.backgroundColor = Qt::transparent;
    s.disabledBackgroundColor = Qt::transparent;
    s.borderColor = Qt::transparent;
    s.height = 44;
    s.radius = 0;
    s.padding = {4, 0, 4, 0};
    return s;
}
} // namespace

QString LitigationPendingItem::applyFormJurisdictions(const QString &jurisdictions) {
    QStringList parts = jurisdictions.split(QLatin1Char('-'));
    if (parts.size() >= 3)
        parts.removeLast();
    return parts.join(QLatin1Char('-'));
}

QString LitigationPendingItem::title(const CaseAssetPackageInfo &package) {
    QString t = text(package.pkgName);
    if (package.pkgSize != 0)
        t += QLatin1Char('(') + QString::number(package.pkgSize) + QStringLiteral("件)");
    return t;
}

LitigationPendingItem::LitigationPendingItem(const CaseAssetPackageInfo &package, QWidget *actionRow,
                                             std::optional<QColor> background, bool applyForm, QMargins margin,
                                             QWidget *parent)
    : QWidget(parent), _package(package), _background(background.value_or(Qt::white)), _margin(margin) {
    setObjectName(QStringLiteral("LitigationPendingItem"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin);
    outer->setSpacing(0);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(14, 12, 14, 8);
    col->setSpacing(4);
    outer->addLayout(col);
    _title = ElidedLabel::line(title(package), 15, Qt::black, this);
    QFont tf = _title->font();
    tf.setWeight(QFont::Medium);
    _title->setFont(tf);
    col->addWidget(_title);
    const QColor grey = Colours::argb(Colours::kLabelGrey);
    auto addLine = [&](const QString &name, const QString &value) {
        QLabel *l = ElidedLabel::line(name + QStringLiteral("：") + value, 12, grey, this);
        _lines << l;
        col->addWidget(l);
    };
    if (!applyForm)
        addLine(QStringLiteral("债权方"), text(package.creditorName));
    addLine(QStringLiteral("件均标的额"), jsonutil::decimalQString(package.averageDisposalAmount) + QStringLiteral("元"));
    const QString places = text(package.jurisdictions);
    addLine(QStringLiteral("管辖地址"), applyForm && !places.isEmpty() ? applyFormJurisdictions(places) : places);
    if (package.caseCommission) {
        const QString label = applyForm ? QStringLiteral("预估收益：") : QStringLiteral("代理费：");
        QLabel *fee = ElidedLabel::line(label + *package.caseCommission, 13, Colours::argb(Colours::kTextSlate), this);
        _lines << fee;
        col->addWidget(fee);
    }
    if (package.incentiveAmountStr) {
        QLabel *incentive = ElidedLabel::line(*package.incentiveAmountStr, 11, Colours::argb(Colours::kTextMuted), this);
        _lines << incentive;
        col->addWidget(incentive);
    } else {
        col->addSpacing(4);
    }
    outer->addStretch(1);
    if (actionRow) {
        // The foot runs edge to edge under the padded lines.
        outer->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, this));
        actionRow->setParent(this);
        outer->addWidget(actionRow);
    }
}

QStringList LitigationPendingItem::lineTexts() const {
    QStringList out{_title->text()};
    for (QLabel *l : _lines)
        out << l->text();
    return out;
}

void LitigationPendingItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    getCardBoxDecoration(_background).paint(p, QRectF(rect().marginsRemoved(_margin)));
}

PendingActionRow::PendingActionRow(const QString &actionText, QWidget *parent) : QWidget(parent) {
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sample = new MyButton(QStringLiteral("查看样本案例"), textButton(Colours::argb(Colours::kLabelGrey)),
                           [this] { emit sampleClicked(); }, this);
    _action = new MyButton(actionText, textButton(Colours::argb(Colours::kTheme)), [this] { emit actionClicked(); }, this);
    row->addWidget(_sample, 1);
    row->addWidget(new VDivider(Colours::argb(Colours::kDivider), 1, 20, {}, this), 0, Qt::AlignVCenter);
    row->addWidget(_action, 1);
}
