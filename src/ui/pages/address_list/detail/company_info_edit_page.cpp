/*
 * Builds a scrolling column of cards once and afterwards refreshes the values in it. Each value
 * label is filed in _values under its visible label, and rebuild() finds it there to fill it from
 * the model's company, once at the start and again whenever the model signals a change. The edit
 * coroutines hand their new value to the model and share _running, which keeps two saves from
 * overlapping. After each wait they check a QPointer to the page, because it can be closed and
 * destroyed meanwhile.
 */
#include "ui/pages/address_list/detail/company_info_edit_page.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/pages/address_list/widget/address_widgets.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "util/mask_util.h"
#include "util/string_utils.h"
#include "view_model/base/my_toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The style is bound to the object name, so the white, rounded look stays on the card and is not
// inherited by the labels and buttons placed in it.
QWidget *whiteCard(QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("editCard"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#editCard{background:white;border-radius:5px;}"));
    return w;
}

// A label/value row that stacks the label above the value once both no longer fit side by side, so
// a long value (a credit code, a full name) shows whole in a narrow side window.
class StackWhenNarrow : public QObject {
public:
    // The row becomes the parent, so this helper lives and dies with it and callers need not keep
    // a pointer. _fit is declared last and therefore initialised last, after the pointers its two
    // callbacks read.
    StackWhenNarrow(QWidget *row, QBoxLayout *layout, QLabel *label, QLabel *value)
        : QObject(row), _layout(layout), _label(label), _value(value),
          // Decided once the row's width has settled, not inside its resize.
          _fit(new SettledLayout(row, {.measure = SettledLayout::Measure::ownWidth,
                                       .key = [this](int width) { return needed() > width ? 1 : 0; },
                                       .layout = [this](int width) { apply(width); }})) {
        // Both events arrive at the row, not at this object, hence the filter.
        row->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override {
        // A resize is only noted here; the direction changes later, through the callbacks given to
        // _fit.
        if (e->type() == QEvent::Resize)
            _fit->schedule();
        // Again when the value's text changes (the label asks its row for a new layout).
        if (e->type() == QEvent::LayoutRequest)
            apply(static_cast<QWidget *>(watched)->width());
        // The event is never swallowed: the row still has to handle its own resize and layout
        // request.
        return false;
    }
    // Width the row needs to stay on one line. The value label wraps, so its size hint says little
    // about its full text; the text is measured unwrapped instead, with 4 pixels to spare. With
    // margins of 14 on each side, a label of 90, a spacing of 8 and a text of 200, the result is
    // 14 + 90 + 8 + 200 + 4 + 14 = 330. Nothing here depends on the present direction, so stacking
    // cannot change the answer and make the row flip back and forth.
    int needed() const {
        const QMargins m = _layout->contentsMargins();
        return m.left() + _label->sizeHint().width() + _layout->spacing() +
               _value->fontMetrics().horizontalAdvance(_value->text()) + 4 + m.right();
    }
    void apply(int width) {
        // The comparison is strict: a row that needs 330 stays side by side at 330 and stacks at
        // 329.
        const bool stacked = needed() > width;
        const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // Set only on a real change. Changing the direction asks for a new layout, which comes
        // back through eventFilter() to this method; without the test the two would keep
        // triggering each other.
        if (_layout->direction() != direction)
            _layout->setDirection(direction);
        // Side by side, the value stands at the right edge; stacked, it starts at the left under
        // its label.
        const Qt::Alignment align = (stacked ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        if (_value->alignment() != align)
            _value->setAlignment(align);
    }

private:
    QBoxLayout *_layout;
    QLabel *_label;
    QLabel *_value;
    SettledLayout *_fit;
};

// At most `limit` characters (counted as the user sees them).
std::function<QString(const QString &)> limitTo(int limit) {
    // With a limit of 20, a text of 23 characters comes back as its first 20 joined together, and
    // one of 20 or fewer comes back unchanged. Cutting the list of characters instead of the
    // string avoids splitting one that takes several QChars.
    return [limit](const QString &text) {
        const QStringList chars = StringUtils::characters(text);
        return chars.size() <= limit ? text : chars.mid(0, limit).join(QString());
    };
}
} // namespace

// The company is moved into the model, so _isLawFirm has to be read back from there; that works
// because _model is declared, and so initialised, before it. _isLawFirm then picks the wording of
// several labels, which rebuild() must pick in the same way to find them again.
CompanyInfoEditPage::CompanyInfoEditPage(Company company, QWidget *parent)
    : QWidget(parent), _model(new CompanyInfoModel(std::move(company), false, this)),
      _isLawFirm(_model->company().companyType() == CompanyType::lawFirm) {
    setObjectName(QStringLiteral("CompanyInfoEditPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    fillBackground(content, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(14, 12, 14, 30);
    col->setSpacing(12);
    scroll->setWidget(content);

    // 1. Hiding the members' numbers.
    auto *hideCard = whiteCard(content);
    hideCard->setFixedHeight(50);
    auto *hh = new QHBoxLayout(hideCard);
    hh->setContentsMargins(14, 0, 14, 0);
    auto *hideLabel = new QLabel(QStringLiteral("隐藏成员手机号码"), hideCard);
    hideLabel->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
    hideLabel->setWordWrap(true); // the switch keeps its place at the right edge
    // The stretch gives the label all the spare width.
    hh->addWidget(hideLabel, 1);
    _switch = new ToggleSwitch(hideCard);
    _switch->setObjectName(QStringLiteral("hideMobileSwitch"));
    _switch->setAccessibleName(hideLabel->text());
    hh->addWidget(_switch);
    // The switch shows the record; a click asks the platform, and the record answers.
    connect(_switch, &QAbstractButton::clicked, this, [this] { (void)toggleHide(); });
    col->addWidget(hideCard);

    // Adds one label/value row to a card and files its value label in _values. The label text is
    // the key, so it has to be unique on the page: a second row with the same text would replace
    // the first in the hash, and the first would no longer be updated. An editable row is a
    // button, a read-only one a plain widget.
    auto row = [this](QWidget *card, QVBoxLayout *v, const QString &label, bool editable) -> QWidget * {
        QWidget *r = editable ? static_cast<QWidget *>(new RowButton(card)) : new QWidget(card);
        r->setMinimumHeight(44);
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(14, 8, 14, 8);
        h->setSpacing(8);
        auto *t = new QLabel(label, r);
        t->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
        // Mouse events pass through the label to the row, so a click on the text still presses an
        // editable row.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(t);
        auto *value = new QLabel(r);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(editable ? Qss::text(QSS_TEXT, Dimens::font_sp13)
                                      : Qss::text(QSS_TEXT_READ_ONLY, Dimens::font_sp13));
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(value, 1);
        // Needs both labels in place, and starts from the side-by-side layout made above. The row
        // owns it.
        new StackWhenNarrow(r, h, t, value);
        _values.insert(label, value);
        // The line goes above each row except the first, so a card neither starts nor ends with
        // one.
        if (v->count() > 0)
            v->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {14, 0, 14, 0}, card));
        v->addWidget(r);
        return r;
    };

    // 2. The registered data; only the short name can be changed.
    auto *registered = whiteCard(content);
    auto *rv = new QVBoxLayout(registered);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    row(registered, rv, QStringLiteral("统一社会信用代码："), false);
    row(registered, rv, _isLawFirm ? QStringLiteral("律所全称：") : QStringLiteral("机构名称："), false);
    // The cast holds because the row is made with editable set to true, which creates a RowButton.
    _nickRow = static_cast<QAbstractButton *>(
        row(registered, rv, _isLawFirm ? QStringLiteral("律所简称：") : QStringLiteral("机构简称："), true));
    _nickRow->setObjectName(QStringLiteral("nickNameRow"));
    connect(_nickRow, &QAbstractButton::clicked, this, [this] { (void)editNickName(); });
    row(registered, rv, QStringLiteral("负责人姓名："), false);
    row(registered, rv, QStringLiteral("负责人联系方式："), false);
    row(registered, rv, QStringLiteral("负责人身份证号："), false);
    row(registered, rv, QStringLiteral("负责人证件有效期："), false);
    col->addWidget(registered);

    // 3. The super administrator.
    auto *admin = whiteCard(content);
    auto *av = new QVBoxLayout(admin);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(0);
    row(admin, av, QStringLiteral("超管姓名："), false);
    row(admin, av, QStringLiteral("身份证号："), false);
    row(admin, av, QStringLiteral("证件有效期："), false);
    col->addWidget(admin);

    // 4 and 5. The service areas and the description, each a card that edits itself.
    auto titledCard = [this, content](const QString &title, const QString &objectName) {
        auto *button = new RowButton(content);
        button->setObjectName(objectName);
        button->setAttribute(Qt::WA_StyledBackground, true);
        auto *v = new QVBoxLayout(button);
        v->setContentsMargins(14, 12, 14, 12);
        v->setSpacing(8);
        auto *t = new QLabel(title, button);
        t->setStyleSheet(QStringLiteral("color:" QSS_TEXT ";font-size:14px;font-weight:500;"));
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *value = new QLabel(button);
        value->setWordWrap(true);
        value->setStyleSheet(Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13));
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(t);
        v->addWidget(value);
        _values.insert(title, value);
        auto *wrap = whiteCard(content);
        auto *wl = new QVBoxLayout(wrap);
        wl->setContentsMargins(0, 0, 0, 0);
        // The button was created under the content widget; adding it to this layout makes the
        // wrapper its parent.
        wl->addWidget(button);
        return std::pair<QWidget *, QAbstractButton *>(wrap, button);
    };
    auto [areaWrap, area] = titledCard(QStringLiteral("服务区域"), QStringLiteral("areaCard"));
    _areaCard = area;
    connect(_areaCard, &QAbstractButton::clicked, this, [this] { (void)editAreas(); });
    col->addWidget(areaWrap);
    auto [descWrap, desc] = titledCard(_isLawFirm ? QStringLiteral("律所简介") : QStringLiteral("机构简介"),
                                       QStringLiteral("descriptionCard"));
    _descCard = desc;
    connect(_descCard, &QAbstractButton::clicked, this, [this] { (void)editDescription(); });
    col->addWidget(descWrap);
    col->addStretch(1);

    // From here on the texts follow the model; the direct call below fills them for the first
    // time.
    connect(_model, &BaseModel::changed, this, &CompanyInfoEditPage::rebuild);
    rebuild();
}

// The model is a child of the page and is deleted with it after this body has run, so it can still
// be called here.
CompanyInfoEditPage::~CompanyInfoEditPage() { _model->dispose(); }

// A label that does not exist gives an empty string, the same as a label whose value is blank.
QString CompanyInfoEditPage::valueOf(const QString &label) const {
    const QLabel *l = _values.value(label);
    return l ? l->text() : QString();
}

void CompanyInfoEditPage::rebuild() {
    const Company &c = _model->company();
    // A label that is not in _values is skipped silently, so the strings below must match those
    // used in the constructor exactly. Where the value sits in a button, the button takes the
    // accessible name too, since it is what receives the focus.
    auto set = [this](const QString &label, const QString &value) {
        if (QLabel *l = _values.value(label)) {
            l->setText(value);
            if (auto *button = qobject_cast<QAbstractButton *>(l->parentWidget()))
                button->setAccessibleName(label + value);
            l->setAccessibleName(label + value);
        }
    };
    // Anything but "1", an unset value included, counts as not hidden. setChecked() does not emit
    // clicked, so showing the record here never starts a request.
    _switch->setChecked(c.isHideMobile.value_or(QString()) == QLatin1String("1"));
    set(QStringLiteral("统一社会信用代码："), c.socialCreditCode.value_or(QString()));
    set(_isLawFirm ? QStringLiteral("律所全称：") : QStringLiteral("机构名称："), c.companyName.value_or(QString()));
    // An unset or empty short name is shown as the full name. The edit dialog still opens with the
    // stored short name, so it is empty in that case.
    const QString nick = c.nickName && !c.nickName->isEmpty() ? *c.nickName : c.companyName.value_or(QString());
    set(_isLawFirm ? QStringLiteral("律所简称：") : QStringLiteral("机构简称："), nick);
    set(QStringLiteral("负责人姓名："), c.corporateName.value_or(QString()));
    set(QStringLiteral("负责人联系方式："), c.corporatePhone.value_or(QString()));
    // Identity numbers are never shown in full.
    set(QStringLiteral("负责人身份证号："), maskutil::mask(c.corporateIdCard.value_or(QString())));
    set(QStringLiteral("负责人证件有效期："), StringUtils::getYMDDay(c.corporateIdCardExpireDate));
    set(QStringLiteral("超管姓名："), c.adminName.value_or(QString()));
    set(QStringLiteral("身份证号："), maskutil::mask(c.adminIdCard.value_or(QString())));
    set(QStringLiteral("证件有效期："), StringUtils::getYMDDay(c.adminIdCardExpireDate));
    set(QStringLiteral("服务区域"), c.serviceAreasName.value_or(QString()));
    set(_isLawFirm ? QStringLiteral("律所简介") : QStringLiteral("机构简介"), c.companyDescription.value_or(QString()));
}

// Sends the state the click asked for, then shows whatever the record says. If the switch is off
// and gets clicked, isChecked() is already true: hide becomes true, the switch goes back to off,
// and true is sent to the model.
QCoro::Task<void> CompanyInfoEditPage::toggleHide() {
    // The click already flipped the switch; it shows the record until the platform has answered.
    const bool hide = _switch->isChecked();
    // Done before the test of _running, so a click that is ignored does not leave the switch in a
    // state the record does not have.
    _switch->setChecked(!hide);
    if (_running)
        co_return;
    QPointer<CompanyInfoEditPage> self(this);
    _running = true;
    _switch->setEnabled(false);
    {
        // The inner block ends the hold as soon as the answer is there, before anything of the
        // page is touched.
        LoadingOverlay::Hold hold;
        co_await _model->hidePhoneChange(hide);
    }
    // Past this point members are used, which is allowed only while the page exists.
    if (!self)
        co_return;
    _running = false;
    _switch->setEnabled(true);
    // Disabling a widget takes the keyboard focus from it, so it is given back after the switch is
    // enabled again.
    _switch->setFocus();
    // Runs after a failure as well: the switch is set from the record in either case.
    rebuild();
}

// Saves one change; the callers fill one argument and pass nullopt for the other two. They test
// _running before calling, and this method sets and clears it around the request. The texts are
// not refreshed here, as that is left to the model's changed signal. On failure no message comes
// from this page.
QCoro::Task<void> CompanyInfoEditPage::save(std::optional<QString> description, std::optional<QString> nickName,
                                            std::optional<QList<AddressInfo>> areas) {
    QPointer<CompanyInfoEditPage> self(this);
    _running = true;
    bool done = false;
    {
        LoadingOverlay::Hold hold;
        done = co_await _model->editCompany(std::move(description), std::move(nickName), std::move(areas));
    }
    if (!self)
        co_return;
    _running = false;
    if (done)
        MyToast::showSuccess(QStringLiteral("更新成功"));
}

// Asks for the text, then saves it. _running is not held while the dialog is open, so it is tested
// before and after: another save may have begun in between.
QCoro::Task<void> CompanyInfoEditPage::editNickName() {
    if (_running)
        co_return;
    const QString title = _isLawFirm ? QStringLiteral("律所简称") : QStringLiteral("机构简称");
    QPointer<CompanyInfoEditPage> self(this);
    const auto text = co_await showTextInputDialog(this, QStringLiteral("请输入") + title, title,
                                                   _model->company().nickName.value_or(QString()), limitTo(20));
    // No text means the dialog was left without confirming. An empty text that was confirmed is a
    // value and is passed on.
    if (!self || !text || _running)
        co_return;
    co_await save(std::nullopt, *text, std::nullopt);
}

// Works like editNickName(), with a limit of 200 characters instead of 20.
QCoro::Task<void> CompanyInfoEditPage::editDescription() {
    if (_running)
        co_return;
    const QString title = _isLawFirm ? QStringLiteral("律所简介") : QStringLiteral("机构简介");
    QPointer<CompanyInfoEditPage> self(this);
    const auto text = co_await showTextInputDialog(this, QStringLiteral("请输入") + title, title,
                                                   _model->company().companyDescription.value_or(QString()),
                                                   limitTo(200));
    if (!self || !text || _running)
        co_return;
    co_await save(*text, std::nullopt, std::nullopt);
}

// Unlike the two text edits, this one holds _running while its dialog is open, so the switch and
// the other edits do nothing until it closes.
QCoro::Task<void> CompanyInfoEditPage::editAreas() {
    if (_running)
        co_return;
    QPointer<CompanyInfoEditPage> self(this);
    _running = true;
    const auto areas = co_await showAddressSelectDialog(this, false, false, _model->company().serviceAreas);
    if (!self)
        co_return;
    // Cleared before either way out, as a cancelled choice would otherwise block later edits.
    // save() sets it again, with no wait in between where another edit could slip in.
    _running = false;
    // Closed without confirming: nothing changes. A confirmed empty choice is saved as no areas.
    if (!areas)
        co_return;
    co_await save(std::nullopt, std::nullopt, *areas);
}
