/*
 * Shows a debtor's contacts as a list of cards and edits one contact in a form opened in a side
 * window. The list page redraws from its model whenever the model reports a change, and picks a
 * notice, a busy view, an error view or the cards. Adding a contact or clicking a card hands a
 * copy of the contact to the form, and the list reloads when that window closes. The form keeps
 * its sex and reachability choices in members and its other values in the text fields, and save
 * and delete share one running flag. Work that waits holds guarded pointers, since either page may
 * be destroyed meanwhile.
 */
#include "ui/pages/case/external_mediation/mediation_contact_pages.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/external_mediation_contact_relation_dialog.h"
#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Colours the reachability badge: success for yes, danger for no, and the warning colour for
// unknown, which leaves the switch and reaches the last return.
QColor badgeColour(ContactConnectType type) {
    switch (type) {
    case ContactConnectType::yes: return Colours::argb(Colours::kSuccess);
    case ContactConnectType::no: return Colours::argb(Colours::kDanger);
    case ContactConnectType::unknown:
        break;
    }
    return Colours::argb(Colours::kWarning);
}

// Makes a label that shows its text literally, so markup characters in a contact's name are not
// rendered. Mouse events pass through it, so a click on the text still reaches the card button
// beneath.
QLabel *plain(const QString &s, const QString &style, QWidget *parent) {
    auto *l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

// ---- The list

MediationContactListPage::MediationContactListPage(QString relatedIdCard, bool readOnly,
                                                   std::optional<Company> company, QWidget *parent)
    : QWidget(parent), _relatedIdCard(std::move(relatedIdCard)), _readOnly(readOnly),
      _company(company ? company : CompanySelectModel::sCompany()), _model(new MediationContactModel(this)),
      _layout(new QVBoxLayout(this)) {
    // The key reduces a width to narrow (1) or wide (0): 419 gives 1 and 420 gives 0. The callback
    // also compares with the layout the cards now have, so only a real crossing of the limit
    // rebuilds them.
    _widthLayout = new SettledLayout(this, {.measure = SettledLayout::Measure::areaWidth,
                                            .area = [this] { return _list; },
                                            .key = [](int width) { return width < kTwoLineWidth ? 1 : 0; },
                                            .layout =
                                                [this](int width) {
                                                    if (_list && (width < kTwoLineWidth) != _twoLines)
                                                        rebuild();
                                                }});
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    // Contacts hang on the debtor's identity number: a case without one has none to load or add.
    _noDebtorId = _relatedIdCard.trimmed().isEmpty();
    // The button joins the layout before any content. rebuild() later inserts the content at index
    // 0, which keeps the button at the bottom.
    if (!_readOnly && !_noDebtorId) {
        _add = new AppBottomButton(QStringLiteral("新增联系人"), [this] { navAddPage(); }, true, false, {}, this);
        _layout->addWidget(_add);
    }
    // Connected before the first load, so the model's changes during that load reach rebuild().
    // The direct call below draws the first view, which is the only one a case without an identity
    // number gets.
    connect(_model, &BaseModel::changed, this, &MediationContactListPage::rebuild);
    rebuild();
    if (!_noDebtorId)
        (void)_model->initData(_relatedIdCard, true);
}

MediationContactListPage::~MediationContactListPage() { _model->dispose(); }

RefreshListView *MediationContactListPage::list() const { return _list; }

QAbstractButton *MediationContactListPage::addButton() const {
    return _add ? reinterpret_cast<QAbstractButton *>(_add->button()) : nullptr;
}

// Starts a load and returns at once; a coroutine waits for the result and settles the list's
// header. The cards themselves are redrawn by rebuild() through the model's changed signal.
void MediationContactListPage::reload() {
    if (_noDebtorId)
        return;
    QPointer<MediationContactListPage> self(this);
    // The page pointer and the task are parameters, not captures: the coroutine's frame keeps its
    // parameters, while the temporary lambda is gone once this statement ends.
    [](QPointer<MediationContactListPage> self, QCoro::Task<bool> load) -> QCoro::Task<void> {
        const bool loaded = co_await std::move(load);
        // During the wait the page may have been destroyed, or rebuild() may have replaced the
        // list with another view; either way no header is left to update.
        if (!self || !self->_list)
            co_return;
        // The pull-down's header tells how the reload ended (a superseded load tells nothing).
        if (loaded)
            self->_list->refreshCompleted();
        else if (self->_model->isError())
            self->_list->refreshFailed();
    }(self, _model->initData(_relatedIdCard, false));
}

void MediationContactListPage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        // The keyboard's pull-down: over the list its header shows the reload.
        if (_list)
            _list->requestRefresh();
        else
            reload();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Only watches the viewport's resizes to schedule the width check; the event still goes on to the
// base class and is not swallowed here.
bool MediationContactListPage::eventFilter(QObject *o, QEvent *e) {
    // Crossing the narrow width lays the cards out again, once the size has settled.
    if (_list && o == _list->viewport() && e->type() == QEvent::Resize)
        _widthLayout->schedule();
    return QWidget::eventFilter(o, e);
}

int MediationContactListPage::cardsWidth() const {
    // The list's width with its scroll bar's room kept: the bar the cards bring does not lay them out again.
    return _list ? SettledLayout::roomyWidth(_list) : width();
}

// Redraws the whole content from the model's state. The card pointers are dropped first, because
// the rows holding those buttons are about to be cleared or deleted with their list.
void MediationContactListPage::rebuild() {
    _cards.clear();
    const bool showList = !_noDebtorId && !_model->isBusy() && !_model->isError() && !_model->contacts().isEmpty();
    // An existing list is kept while there are still contacts to show, so its header and scroll
    // position survive a reload. In other cases the old view is deleted; if that was the list, the
    // guarded _list becomes null and the next contacts build a new one.
    if (!showList || !_list) {
        delete _current;
        _current = nullptr;
    }
    // The order of the tests matters: a missing identity number outranks the model's state, and
    // the empty notice appears only when the model is neither busy nor in error.
    if (_noDebtorId) {
        _current = new ViewStateEmptyWidget(QStringLiteral("该案件没有债务人身份证号，暂无联系人信息"), std::nullopt, {}, this);
    } else if (_model->isBusy()) {
        _current = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        _current = new ViewStateErrorWidget(_model->viewStateError(), [this] { reload(); }, this);
    } else if (_model->contacts().isEmpty()) {
        _current = new ViewStateEmptyWidget(QStringLiteral("暂无联系人信息"), std::nullopt, {}, this);
    } else {
        if (!_list) {
            // Contacts come in one piece: the list is pulled down (or F5) to reload, with no "more".
            _list = new ControlRowList(this);
            _list->setObjectName(QStringLiteral("contactList"));
            _list->setAccessibleName(QStringLiteral("联系人"));
            _list->setStyleSheet(
                QStringLiteral("QListView{background:" QSS_BACKGROUND ";} QListView::item{border:none;}"));
            _list->setEnablePullUp(false);
            // Read-only cards take no focus: the list does, so the keyboard reaches it for F5.
            if (_readOnly)
                _list->setFocusPolicy(Qt::StrongFocus);
            connect(_list, &RefreshListView::refreshRequested, this, &MediationContactListPage::reload);
            _list->viewport()->installEventFilter(this);
            _current = _list;
        }
        // Clearing the rows would lose the reader's place, so the position is taken here and
        // restored after the last row is added.
        const int scrolled = _list->scrollPosition();
        _list->clearRows();
        // Remembers which layout the cards are built with; the width callback compares against
        // this to decide whether they must be built again.
        _twoLines = cardsWidth() < kTwoLineWidth;
        const bool twoLines = _twoLines;
        const int cardHeight = twoLines ? 64 : 56;
        for (int i = 0; i < _model->contacts().size(); ++i) {
            const MediationContactInfo &c = _model->contacts().at(i);
            auto *holder = new QWidget;
            holder->setStyleSheet(QStringLiteral("background:transparent;"));
            auto *hl = new QVBoxLayout(holder);
            // The first card has 12 pixels above it and the later ones 10. The row height given to
            // addRow repeats these numbers, so change both together.
            hl->setContentsMargins(12, i == 0 ? 12 : 10, 12, 0);
            auto *card = new QPushButton(holder);
            card->setObjectName(QStringLiteral("contactCard"));
            card->setStyleSheet(
                QStringLiteral("#contactCard{background:white;border:none;border-radius:5px;text-align:left;}"
                               "#contactCard[keyboardFocus=true]:focus{border:1px solid " QSS_THEME ";}"));
            card->setFixedHeight(cardHeight);
            card->setFocusPolicy(_readOnly ? Qt::NoFocus : Qt::StrongFocus);
            card->setCursor(_readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);
            // A narrow list (the side window of a small window) gives the number and badge a line of
            // their own, so the name is never squeezed.
            auto *lines = new QVBoxLayout(card);
            lines->setContentsMargins(14, 8, 14, 8);
            lines->setSpacing(4);
            auto *h = new QHBoxLayout;
            h->setSpacing(6);
            lines->addLayout(h);
            auto *icon = new QSvgWidget(c.isMan() ? QStringLiteral(":/images/contact/icon_man.svg")
                                                  : QStringLiteral(":/images/contact/icon_woman.svg"),
                                        card);
            icon->setFixedSize(16, 16);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(icon);
            const QString relation = contactlabels::relation(c);
            auto *name = plain(c.name.value_or(QString()), QStringLiteral("color:black;font-size:15px;"), card);
            name->setObjectName(QStringLiteral("contactName"));
            h->addWidget(name);
            h->addWidget(plain(QStringLiteral(" (") + relation + QStringLiteral(")"),
                               Qss::text(QSS_TEXT_HINT, Dimens::font_sp12), card));
            h->addStretch(1);
            // By default the number and badge go at the right end of the name's line, after its
            // stretch. On narrow cards this pointer moves to a second line instead.
            QHBoxLayout *tail = h;
            if (twoLines) {
                tail = new QHBoxLayout;
                tail->setSpacing(6);
                // Indents the second line by 22, the icon's 16 plus the spacing of 6, so the
                // number starts exactly under the name.
                tail->addSpacing(22);
                lines->addLayout(tail);
            }
            auto *phone = plain(c.phone.value_or(QString()), Qss::text(QSS_TEXT, Dimens::font_sp14), card);
            phone->setObjectName(QStringLiteral("contactPhone"));
            tail->addWidget(phone);
            const QColor colour = badgeColour(c.connectType());
            const QString badge = contactlabels::badge(c.isConnect);
            // The badge's background is its text colour at alpha 31 of 255, roughly 12 percent,
            // which gives a pale tint of the same hue.
            auto *b = plain(badge,
                            QStringLiteral("color:%1;background:rgba(%2,%3,%4,31);border-radius:10px;padding:2px 10px;font-size:12px;")
                                .arg(colour.name())
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue()),
                            card);
            if (twoLines) {
                tail->addStretch(1);
                tail->addWidget(b);
            } else {
                tail->addWidget(b);
            }
            // One arg call fills all four places in a single pass, so a name or number that
            // happens to contain "%1" is not substituted again. The text serves as accessible
            // name, tooltip and row text.
            const QString spoken = QStringLiteral("%1 (%2) %3 %4").arg(c.name.value_or(QString()), relation,
                                                                         c.phone.value_or(QString()), badge);
            card->setAccessibleName(spoken);
            card->setToolTip(spoken);
            // The captured index refers to the contacts as they are now. That holds because a
            // change of the model rebuilds the cards, and navModifyPage() checks the range as
            // well.
            if (!_readOnly)
                connect(card, &QPushButton::clicked, this, [this, i] { navModifyPage(i); });
            hl->addWidget(card);
            // The height is the top margin plus the card: on a wide list 12 + 56 = 68 for the
            // first row and 10 + 56 = 66 for the others; narrow cards give 76 and 74.
            _list->addRow(holder, (i == 0 ? 12 : 10) + cardHeight, spoken);
            _cards << card;
        }
        // An empty last row of 12 pixels leaves a gap below the last card, matching the one above
        // the first.
        auto *tail = new QWidget;
        tail->setStyleSheet(QStringLiteral("background:transparent;"));
        _list->addRow(tail, 12, QString());
        _list->restoreScroll(scrolled);
    }
    // A list that was kept is already in the layout and must not be inserted twice. A new view
    // goes in at the top and takes the spare height.
    if (_layout->indexOf(_current) < 0)
        _layout->insertWidget(0, _current, 1);
}

// Both arguments are copied into the coroutine, because the contact may be a reference into the
// model's list, which the reload can replace while the window is open.
void MediationContactListPage::openForm(const MediationContactInfo &contact, const QString &title) {
    QPointer<MediationContactListPage> self(this);
    [](QPointer<MediationContactListPage> self, MediationContactInfo contact, QString title) -> QCoro::Task<void> {
        co_await DialogHelper::showRightWindow(new MediationContactModifyPage(contact), self, title);
        if (self)
            self->reload(); // whether or not something was saved
    }(self, contact, title);
}

// Fills in the organisation and the debtor's identity number beforehand: the form has no fields
// for them, yet save() passes them on with the new contact. Without a chosen organisation, its id
// and name stay unset.
void MediationContactListPage::navAddPage() {
    MediationContactInfo contact = MediationContactInfo::fromJson(json::object{});
    contact.createCoId = _company ? std::optional(_company->id) : std::nullopt;
    contact.createCoName = _company ? _company->companyName : std::nullopt;
    contact.relatedIdCard = _relatedIdCard;
    openForm(contact, QStringLiteral("添加联系人"));
}

// An index outside the current contacts is ignored, as is any call on a read-only page.
void MediationContactListPage::navModifyPage(int index) {
    if (_readOnly || index < 0 || index >= _model->contacts().size())
        return;
    openForm(_model->contacts().at(index), QStringLiteral("修改联系人"));
}

// ---- The form

MediationContactModifyPage::MediationContactModifyPage(MediationContactInfo contact, QWidget *parent)
    : QWidget(parent), _contact(std::move(contact)), _model(new MediationContactModel(this)) {
    setObjectName(QStringLiteral("contactForm"));
    setStyleSheet(QStringLiteral("#contactForm{background:white;}"));
    setAttribute(Qt::WA_StyledBackground);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *body = new QWidget(this);
    auto *bv = new QVBoxLayout(body);
    bv->setContentsMargins(16, 8, 16, 8);
    bv->setSpacing(6);

    VerticalTitleTextFieldOptions nameOptions;
    nameOptions.maxLength = 10;
    _name = buildVerticalTitleTextFieldItem(QStringLiteral("联系人姓名"), nameOptions, body);
    // The debtor's own name cannot be edited; saving that entry sends only the phone and the
    // reachability.
    _name->field()->setEnabled(!isSelf());
    bv->addWidget(_name);
    VerticalTitleTextFieldOptions phoneOptions;
    phoneOptions.inputType = InputType::number;
    phoneOptions.textLength = 11;
    _phone = buildVerticalTitleTextFieldItem(QStringLiteral("联系人电话"), phoneOptions, body);
    bv->addWidget(_phone);
    VerticalTitleTextFieldOptions relationOptions;
    relationOptions.hint = QStringLiteral("请选择与债务人关系");
    QPointer<MediationContactModifyPage> self(this);
    // Tapping the field opens the picker. The relation of the debtor's own entry is fixed, so
    // there the tap does nothing.
    relationOptions.onTap = [self] {
        if (!self || self->isSelf())
            return;
        self->setFocus(); // the keyboard's focus leaves the fields first
        [](QPointer<MediationContactModifyPage> self) -> QCoro::Task<void> {
            const QStringList choices = contactlabels::relationChoices();
            const auto index = co_await showCupertinoActionSheets(self, choices);
            // The picker may end without a choice, and the form may be gone by then; only a valid
            // index is turned into its text.
            if (self && index && *index >= 0 && *index < choices.size())
                self->chooseRelation(choices.at(*index));
        }(self);
    };
    _relation = buildVerticalTitleTextFieldItem(QStringLiteral("与债务人关系"), relationOptions, body);
    bv->addWidget(_relation);

    // Adds a titled row of radio boxes with a line under it. The boxes are collected in the given
    // list, and a click only reports its label; syncChoices() then sets the checks from the stored
    // choice.
    auto radioRow = [this, body, bv](const QString &title, const QStringList &labels, QList<QRadioButton *> &boxes,
                                     std::function<void(const QString &)> onChoose) {
        auto *row = new QWidget(body);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        h->addWidget(new StarText(title, true, std::nullopt, row));
        h->addStretch();
        auto *group = new QButtonGroup(row);
        group->setExclusive(false); // "no choice yet" must stay possible
        for (const QString &label : labels) {
            auto *r = new QRadioButton(label, row);
            r->setAccessibleName(label);
            // Uses clicked and not toggled: setChecked() in syncChoices() emits toggled, which
            // would call back into the choice handlers, but it does not emit clicked.
            connect(r, &QRadioButton::clicked, this, [onChoose, label] { onChoose(label); });
            h->addWidget(r);
            boxes << r;
        }
        bv->addWidget(row);
        auto *line = new QFrame(body);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:" QSS_ROW_LINE ";"));
        bv->addWidget(line);
    };
    radioRow(QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女")}, _sex,
             [this](const QString &s) { chooseSex(s); });
    radioRow(QStringLiteral("是否可联"), {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("未验证")}, _connect,
             [this](const QString &s) { chooseConnect(s); });
    bv->addStretch();
    v->addWidget(body, 1);

    // The bottom bar depends on the kind of entry: a new contact can be added, the debtor's own
    // entry can only be saved, and any other contact can be saved or deleted.
    if (isAdd()) {
        _addButton = new AppBottomButton(QStringLiteral("添加"), [this] { save(); }, true, false, {}, this);
        v->addWidget(_addButton);
    } else if (isSelf()) {
        _addButton = new AppBottomButton(QStringLiteral("保存"), [this] { save(); }, true, false, {}, this);
        v->addWidget(_addButton);
    } else {
        _buttons = new AppBottomButtons(QStringLiteral("删除"), QStringLiteral("保存"), [this] { remove(); },
                                        [this] { save(); }, {}, {14, 6, 14, 6}, this);
        v->addWidget(_buttons);
    }
    // The stored values must be read before syncChoices() shows them. A new contact skips this and
    // starts with no sex chosen and "未验证" as its reachability.
    if (!isAdd())
        fillIn();
    syncChoices();
}

MediationContactModifyPage::~MediationContactModifyPage() { _model->dispose(); }

QLineEdit *MediationContactModifyPage::nameField() const { return _name->field(); }
QLineEdit *MediationContactModifyPage::phoneField() const { return _phone->field(); }
QLineEdit *MediationContactModifyPage::relationField() const { return _relation->field(); }

// Copies the contact into the form. A reachability code without a form label keeps the default
// "未验证", and a missing relation reads "本人" for the debtor's own entry or stays empty for others.
void MediationContactModifyPage::fillIn() {
    _chosenSex = _contact.sex;
    if (const auto label = contactlabels::formLabel(_contact.isConnect))
        _connectLabel = *label;
    _name->field()->setText(_contact.name.value_or(QString()));
    _phone->field()->setText(_contact.phone.value_or(QString()));
    _relation->field()->setText(_contact.relationship ? *_contact.relationship
                                : isSelf()            ? QStringLiteral("本人")
                                                      : QString());
}

// Makes the boxes match the stored choices. With no sex chosen the comparison is false for both
// boxes, so neither is checked; this works because the groups are not exclusive.
void MediationContactModifyPage::syncChoices() {
    for (auto *r : _sex)
        r->setChecked(_chosenSex == r->text());
    for (auto *r : _connect)
        r->setChecked(_connectLabel == r->text());
}

// For the debtor's own entry the choice is refused, but the sync must still run: the click has
// already toggled the box, and this puts it back. It also rechecks a chosen box that is clicked
// again.
void MediationContactModifyPage::chooseSex(const QString &sex) {
    if (!isSelf())
        _chosenSex = sex;
    syncChoices();
}

void MediationContactModifyPage::chooseConnect(const QString &label) {
    _connectLabel = label;
    syncChoices();
}

// "自定义" is a command and not a relation: it opens a dialog whose text arrives in customRelation().
// Any other entry goes straight into the field.
void MediationContactModifyPage::chooseRelation(const QString &relation) {
    if (relation == u"自定义") {
        QPointer<MediationContactModifyPage> self(this);
        showExternalMediationContactRelationDialog(this, [self](const QString &text) {
            if (self)
                self->customRelation(text);
        });
        return;
    }
    _relation->field()->setText(relation);
}

// Typing "本人" is refused with a message, since that relation belongs to the debtor's own entry. An
// empty text leaves the earlier relation in place.
void MediationContactModifyPage::customRelation(const QString &text) {
    if (text == u"本人") {
        MyToast::showErrorToast({}, QStringLiteral("自定义关系不能为本人"));
        return;
    }
    if (!text.isEmpty())
        _relation->field()->setText(text);
}

// Checks the form, then sends it in a coroutine. The running flag makes a second press do nothing
// until the first request has ended.
void MediationContactModifyPage::save() {
    if (_running)
        return;
    const QString name = _name->field()->text();
    const QString phone = _phone->field()->text();
    const QString relation = _relation->field()->text();
    // Only the first missing value is reported: with a name but neither phone nor sex, the message
    // asks for the phone. Reachability needs no check because it starts with a label.
    const char *failure = name.isEmpty()       ? "请输入联系人姓名"
                          : phone.isEmpty()    ? "请输入联系人电话"
                          : relation.isEmpty() ? "请选择与债务人关系"
                          : !_chosenSex        ? "请选择性别"
                                               : nullptr;
    if (failure) {
        MyToast::showErrorToast({}, QString::fromUtf8(failure));
        return;
    }
    const QString isConnect = contactlabels::codeOf(_connectLabel);
    _running = true;
    QPointer<MediationContactModifyPage> self(this);
    // The values are copied as parameters, so the request uses what was checked above even if the
    // fields change while it runs.
    [](QPointer<MediationContactModifyPage> self, MediationContactInfo c, QString isConnect, QString name, QString phone,
       QString relation, std::optional<QString> sex) -> QCoro::Task<void> {
        // The model is a child of the form and goes with it, so the request holds its own guarded
        // pointer and tests it before the call.
        QPointer<MediationContactModel> model(self->_model);
        const bool selfEntry = c.isSelf;
        // The same test as isAdd(), made on the copied contact; it chooses between the two success
        // messages after the wait.
        const bool adding = !c.id && !c.isSelf;
        const bool saved = co_await showProgressDialog<bool>([=]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            // The debtor's own entry: only his phone and reachability are his to change here.
            if (selfEntry)
                co_return co_await model->modifySelf(c.idCard.value_or(QString()), isConnect, phone);
            co_return co_await model->modify(c.createCoId, c.createCoName, c.id, isConnect, name, phone,
                                             c.relatedIdCard, relation, sex);
        });
        if (!self)
            co_return;
        // Cleared after success and failure alike, so a failed save can be tried again from the
        // same window.
        self->_running = false;
        if (!saved)
            co_return; // the window stays with every value
        MyToast::showSuccess(adding ? QStringLiteral("新增成功") : QStringLiteral("修改成功"));
        DialogHelper::close(self, true);
    }(self, _contact, isConnect, name, phone, relation, _chosenSex);
}

// Deletes a stored contact. New entries, the debtor's own entry and contacts without an id are
// turned away here, which also makes reading the id below valid.
void MediationContactModifyPage::remove() {
    if (_running || isAdd() || isSelf() || !_contact.id)
        return;
    _running = true;
    QPointer<MediationContactModifyPage> self(this);
    [](QPointer<MediationContactModifyPage> self, QString id) -> QCoro::Task<void> {
        QPointer<MediationContactModel> model(self->_model);
        const bool deleted = co_await showProgressDialog<bool>([model, id]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->delete_(id);
        });
        if (!self)
            co_return;
        self->_running = false;
        // Closes the window only after a successful deletion; otherwise the form stays open and,
        // with the flag cleared, can be used again.
        if (deleted)
            DialogHelper::close(self, true);
    }(self, *_contact.id);
}
