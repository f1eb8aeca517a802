#include "ui/pages/mine/bank_add_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/bank_organ_choose_page.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/titled_text_field.h"
#include "view_model/base/my_toast.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/mine/bank_card_model.h"

#include "res/theme.h"
#include "ui/dialog/address_select_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

BankCardAddPage::BankCardAddPage(BankCardType type, QWidget *parent)
    : QWidget(parent), _type(type), _model(new BankCardModel(this)) {
    setObjectName(QStringLiteral("BankCardAddPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));

    VerticalTitleTextFieldOptions name;
    if (isPersonType()) {
        name.hint = QStringLiteral("请输入");
    } else {
        name.hint = QStringLiteral("请选择");
        name.onTap = [this] { (void)chooseCompany(); };
    }
    _name = buildVerticalTitleTextFieldItem(isPersonType() ? QStringLiteral("姓名") : QStringLiteral("开户名"), name);
    if (isPersonType())
        _name->field()->setMaxLength(30);

    VerticalTitleTextFieldOptions cardNo;
    cardNo.hint = QStringLiteral("请输入");
    cardNo.inputType = InputType::number;
    cardNo.textLength = 32;
    cardNo.inputFormatters = StringUtils::getBackFormatter();
    _cardNo = buildVerticalTitleTextFieldItem(QStringLiteral("银行卡号"), cardNo);
    // The caret follows the regrouped text.
    connect(_cardNo->field(), &QLineEdit::textChanged, this, [this] { _cardNo->field()->end(false); });

    VerticalTitleTextFieldOptions bank;
    bank.hint = QStringLiteral("请选择");
    bank.onTap = [this] { (void)chooseBank(); };
    _bank = buildVerticalTitleTextFieldItem(QStringLiteral("开户行"), bank);

    VerticalTitleTextFieldOptions openBank;
    openBank.hint = QStringLiteral("请输入");
    _openBank = buildVerticalTitleTextFieldItem(QStringLiteral("开户行支行名称"), openBank);
    _openBank->field()->setMaxLength(30);

    VerticalTitleTextFieldOptions area;
    area.hint = QStringLiteral("请选择");
    area.onTap = [this] { (void)chooseArea(); };
    _area = buildVerticalTitleTextFieldItem(QStringLiteral("开户行支行所在地"), area);

    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("bankFormGroup"));
    group->setAttribute(Qt::WA_StyledBackground);
    group->setStyleSheet(QStringLiteral("#bankFormGroup{background:white;border-radius:5px;}"));
    auto *g = new QVBoxLayout(group);
    g->setContentsMargins(15, 6, 15, 6);
    g->setSpacing(4);
    for (auto *row : {_name, _cardNo, _bank, _openBank, _area}) {
        g->addWidget(row);
        row->field()->installEventFilter(this);
        // A row whose value is chosen, not typed, opens its choice from anywhere on the row: its
        // label and the space around the value as well as the value itself.
        if (row->field()->isReadOnly()) {
            row->installEventFilter(this);
            row->setCursor(Qt::PointingHandCursor);
            // The label (rich text, which keeps its clicks) passes them on to the row.
            row->title()->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    _confirm = new AppBottomButton(QStringLiteral("确认"), [this] { (void)submit(); });
    auto *body = new MyScrollView({group}, QMargins(15, 15, 15, 15), _confirm);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(body);
}

BankCardAddPage::~BankCardAddPage() { _model->dispose(); }

bool BankCardAddPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        for (TitleTextFieldItem *row : {_name, _bank, _area})
            if (watched == row && row->field()->isReadOnly() && me->button() == Qt::LeftButton &&
                row->rect().contains(me->position().toPoint())) {
                // The value's own click runs the choice; this is a click beside it.
                if (row == _name)
                    (void)chooseCompany();
                else if (row == _bank)
                    (void)chooseBank();
                else
                    (void)chooseArea();
                return true;
            }
    }
    // Enter in a typed field submits the form.
    if (event->type() == QEvent::KeyPress) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (field && !field->isReadOnly() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            (void)submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> BankCardAddPage::chooseCompany() {
    QPointer<BankCardAddPage> self(this);
    const QList<Company> all = CompanySelectModel::instance().companies();
    if (all.isEmpty()) {
        MyToast::show(QStringLiteral("请先创建或加入机构"));
        co_return;
    }
    // Accounts go to organisations of the selected one's kind; the app-wide list stays as it is.
    const bool external = isExternalMediation();
    QList<Company> kind;
    for (const Company &c : all)
        if ((c.companyType() == CompanyType::externalMediation) == external)
            kind << c;
    QStringList names;
    for (const Company &c : kind)
        names << c.companyName.value_or(QString());
    const auto picked = co_await showCupertinoActionSheets(this, names, {}, _name->title()->title());
    if (!self || !picked || *picked < 0 || *picked >= kind.size())
        co_return;
    _name->field()->setText(names.at(*picked));
    _companyId = kind.at(*picked).id;
}

QCoro::Task<void> BankCardAddPage::chooseBank() {
    QPointer<BankCardAddPage> self(this);
    const auto bank =
        co_await DialogHelper::showRightWindow<BankOrgan>(new BankOrganChoosePage, this, QStringLiteral("选择开户行"), 3.0);
    if (!self || !bank)
        co_return;
    _bankOrgan = bank;
    _bank->field()->setText(bank->bankName);
}

void BankCardAddPage::setArea(const AddressInfo &province) {
    _province = province;
    const QString provinceText = province.text.value_or(QString());
    // A province handed back without a city stands for its only city as well.
    const QString cityText = province.nodes.isEmpty() ? provinceText : province.nodes.first().text.value_or(QString());
    _area->field()->setText(provinceText + QLatin1Char('-') + cityText);
}

QCoro::Task<void> BankCardAddPage::chooseArea() {
    KeyboardUtil::closeKeyboard(this);
    QPointer<BankCardAddPage> self(this);
    // One city with its province (a lone city comes back with its province as well).
    const auto picked = co_await showAddressSelectDialog(this, true, true);
    if (!self || !picked || picked->isEmpty())
        co_return;
    setArea(picked->first());
}

QCoro::Task<void> BankCardAddPage::submit() {
    if (_submitting)
        co_return;
    BankCardAddForm form;
    form.name = _name->field()->text();
    form.cardNo = _cardNo->field()->text();
    form.bankChosen = _bankOrgan.has_value();
    form.openBank = _openBank->field()->text();
    form.area = _area->field()->text();
    if (const auto reason = BankCardModel::invalidReason(_type, form)) {
        MyToast::show(*reason);
        co_return;
    }
    AddBankCardParams p;
    p.bankAccountName = form.name;
    p.bankCardNo = BankCardModel::compactCardNo(form.cardNo);
    p.bankId = _bankOrgan->bankCodeId;
    p.bankName = _bankOrgan->bankName;
    const AddressInfo province = _province.value_or(AddressInfo());
    const AddressInfo city = province.nodes.isEmpty() ? province : province.nodes.first();
    p.province = province.text;
    p.provinceId = province.id;
    p.city = city.text;
    p.cityId = city.id;
    p.openBank = form.openBank;
    p.companyId = isPersonType() ? std::nullopt : std::optional<QString>(_companyId);
    p.idCard = QStringLiteral("");
    p.mobile = QStringLiteral("");
    QPointer<BankCardAddPage> self(this);
    _submitting = true;
    _confirm->setEnabledState(false);
    bool added = false;
    {
        LoadingOverlay::Hold hold;
        added = co_await _model->add(p, _type);
    }
    if (!self)
        co_return;
    _submitting = false;
    _confirm->setEnabledState(true);
    if (added)
        DialogHelper::close(this, true);
}
