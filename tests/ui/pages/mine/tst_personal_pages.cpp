/*
 * Drives the profile window and the qualification windows by clicking their widgets inside a shown
 * application window, with a scripted PlatformServer answering the requests. A test sets the
 * stored user and the server's replies, opens a page on the base page, clicks through it, and then
 * checks two sides: the texts, toasts and windows on screen, and the requests the server recorded.
 * Replies come in through the event loop, so the checks poll with QTRY macros. A reply a test
 * wants to change has to be replaced before the click or page that asks for it.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "mine_ui_fixture.h"
#include "support/picked_files.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/auth_qualification_idcard_page.h"
#include "ui/pages/mine/auth_qualification_page.h"
#include "ui/pages/mine/auth_qualification_status_page.h"
#include "ui/pages/mine/info_attribute_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/qualification_photo_tile.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "util/broadcast/event_bus.h"
#include "util/k_file_picker.h"
#include "view_model/base/picture_check.h"

using namespace minefixture;
using namespace mineui;

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// every test and every data row. The server and the directory are shared by all tests, while the
// application window is built anew for each. A server setting that init() does not reset, such as
// the read rate, has to be put back by the test that changed it.
class TestPersonalPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Lives as long as the test object, so files written by one test are still there in the next.
    // Qt removes the directory with the object.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    // The page the side windows are opened from. It is made by init() and cleanup() does not reset
    // the pointer, so it is meant for use inside a test.
    QWidget *_base = nullptr;
    // Counts the single uploads answered by the handler from init() and numbers their file ids.
    // The request that stores both card photos has a fixed reply and does not count here, so 0
    // after the card step means that neither photo went up singly.
    int _uploads = 0;

    // Opens the profile and waits up to 5 seconds for the model to hold the certification answer.
    // The result of the wait is dropped on purpose of the signature: a timeout does not fail here
    // but shows in the caller's own checks.
    PersonInfoPage *openInfo() {
        auto *page = new PersonInfoPage;
        DialogHelper::openRightWindow(page, _base, QStringLiteral("个人信息"), 2.2);
        (void)QTest::qWaitFor([page] { return page->model()->certificationInfo().has_value(); }, 5000);
        return page;
    }
    // Clicks a row of the profile by its label once it shows: the page builds its rows anew on
    // every change of its model, so a row found before a late reply may be gone by then.
    void clickRow(PersonInfoPage *page, const QString &label) {
        // The row is looked up again for the click instead of being kept from the wait. When the
        // wait fails, the macro returns from this helper alone, and the calling test carries on to
        // its next line.
        QTRY_VERIFY(page->row(label) && page->row(label)->isVisible());
        click(page->row(label));
    }
    // Writes a small valid PNG under the given name. The name matters, because tests find it again
    // in the tile's photo and in the parts of the upload request. The same name gives the same
    // path.
    QString photo(const QString &name) {
        const QString path = _dir.filePath(name);
        filefixtures::writeFile(path, filefixtures::makePng());
        return path;
    }
    // Picks a photo into a tile through its picture, as a click on it does.
    void pickInto(QualificationPhotoTile *tile, const QString &path) {
        // The answer has to be queued before the click, since the click is what asks the picker
        // for a file. The wait then compares the path, so a tile that still holds an earlier photo
        // does not pass for one that took the new one.
        KFilePicker::setNextFileNames({path});
        click(tile->picture());
        QTRY_VERIFY(tile->photo() && tile->photo()->path == path);
    }
    // What reached the file service so far: single uploads and identity-card uploads.
    qsizetype stored() const { return sentTo(_server, kUpload).size() + sentTo(_server, kMultiUpload).size(); }
    // Both sides stored in one request: the parts' file names, in order.
    static QStringList partNames(const RecordedRequest &r) {
        // A part without a file name adds an empty string, so the list keeps one entry for each
        // part and the comparison also covers their number and order.
        QStringList out;
        for (const auto &part : r.multipartParts())
            out << QString::fromUtf8(part.fileName.value_or(QByteArray()));
        return out;
    }

private slots:
    // Runs once before the tests. When the check on the directory fails, Qt Test skips the tests,
    // which could not write their photos.
    void initTestCase() {
        prepare(_server);
        QVERIFY(_dir.isValid());
    }
    // Gives every test the same start: a user without real-name verification, one company, no
    // certification and working uploads. The routes are cleared first, because signIn() also sets
    // what the server answers for the profile and would lose that if it came earlier. Tests
    // replace single replies afterwards.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _uploads = 0;
        UserInfo u = demoUser();
        // With "0" the name can be edited and the qualification starts at the identity card. With
        // "1" renaming is refused and the flow starts at the certificate, which other tests set
        // for themselves.
        u.isRealNameAuthentication = QStringLiteral("0");
        signIn(_server, u);
        // The company is set in the client and in the server's reply alike, so a reload does not
        // change it. The second argument decides about the qualification row: "2" has one here,
        // while noQualificationRowOutsideLawFirms() passes "1" and expects none.
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"), QStringLiteral("杭州明衡律师事务所"))});
        _server.replyEnvelope("GET", kCompanies, json::array{company(QStringLiteral("c1"), QStringLiteral("2"), QStringLiteral("-1"),
                                                                     QStringLiteral("杭州明衡律师事务所")).toJson()});
        // An empty answer stands for a user who never applied, and the profile then reads "未资质认证".
        _server.replyEnvelope("GET", kCertification, nullptr);
        _server.replyEnvelope("POST", kUpdateProfile, nullptr);
        // Ids follow the order of arrival: the first single upload gets "file-1", the second
        // "file-2". The file name is echoed from the request's first part, or left empty if there
        // is no part, so a later request can be checked for both values.
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &r) {
            ++_uploads;
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts.first().fileName.value_or(QByteArray()));
            return PlatformReply::envelope(json::object{{"fileId", jsonutil::fromQString(QStringLiteral("file-%1").arg(_uploads))},
                                                        {"fileName", jsonutil::fromQString(name)},
                                                        {"fileSuffix", "png"}});
        });
        // The 300 ms delay leaves qualificationFlow() time to see the loading overlay and the
        // disabled button, and to press it a second time, before the reply moves the flow on.
        _server.setReply(
            "POST", kMultiUpload,
            PlatformReply::envelope(json::array{json::object{{"fileId", "idcard-front"}, {"fileName", "正面.png"}},
                                                json::object{{"fileId", "idcard-back"}, {"fileName", "反面.png"}}})
                .delayed(300));
        // Built after the user and the replies are in place, so whatever the window asks for meets
        // this test's data.
        _app = new MyApp;
        _app->resize(1400, 900);
        _base = new QWidget;
        // Pushed without a transition, so no animation is under way when the test opens its first
        // window.
        _app->rootStack()->push(_base, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Runs after failed tests too. Picks still queued are dropped so they cannot answer a dialog
    // of the next test. Objects released with deleteLater() normally wait for the event loop, so
    // their deletion is forced here, before init() builds the next window.
    void cleanup() {
        KFilePicker::clearTestPicks();
        delete _app;
        _app = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void rowsShowTheProfile() {
        PersonInfoPage *page = openInfo();
        // The company name is the one value polled for; the rows after it are compared at once.
        // Their expected texts come from the demo user, apart from the qualification, which
        // follows the empty certification set in init().
        QTRY_COMPARE(page->rowValue(QStringLiteral("所在机构")), QStringLiteral("杭州明衡律师事务所"));
        QCOMPARE(page->rowValue(QStringLiteral("手机号")), QStringLiteral("13800138000"));
        QCOMPARE(page->rowValue(QStringLiteral("姓名")), QStringLiteral("张三"));
        QCOMPARE(page->rowValue(QStringLiteral("接单状态")), QStringLiteral("接单中"));
        QCOMPARE(page->rowValue(QStringLiteral("服务区域(多选)")), QStringLiteral("西湖区"));
        QCOMPARE(page->rowValue(QStringLiteral("职业年限")), QStringLiteral("3-5年"));
        QCOMPARE(page->rowValue(QStringLiteral("资质认证")), QStringLiteral("未资质认证"));
        shot(_app, QStringLiteral("person_info_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("person_info_667"));
    }

    // A mediation organisation has no qualification row.
    void noQualificationRowOutsideLawFirms() {
        // Both sides are replaced, the client's company and the server's list, since a list still
        // holding the first company could bring the row back.
        belongTo({company(QStringLiteral("c2"), QStringLiteral("1"))});
        _server.replyEnvelope("GET", kCompanies, json::array{company(QStringLiteral("c2"), QStringLiteral("1")).toJson()});
        PersonInfoPage *page = openInfo();
        // A missing row gives nothing to poll for, so the test waits a fixed time and then looks
        // once.
        QTest::qWait(200); // no such row may show within 200 ms
        QVERIFY(!page->row(QStringLiteral("资质认证")));
    }

    // The name: edited in its window, sent, shown; a refusal keeps the name that was there.
    void editName_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void editName() {
        QFETCH(bool, accepted);
        // Replaces the successful reply from init(). The message given here is the very text
        // expected in the toast further down.
        if (!accepted)
            _server.replyEnvelope("POST", kUpdateProfile, nullptr, 500, QStringLiteral("姓名不合规"));
        PersonInfoPage *page = openInfo();
        clickRow(page, QStringLiteral("姓名"));
        auto *edit = sidePage<InfoAttributeEditPage>(_app);
        QVERIFY(edit);
        QCOMPARE(top<SideWindow>(_app)->titleLabel()->text(), QStringLiteral("个人信息"));
        // The name window shows no counter, unlike the one for the profile text in
        // descriptionCounter().
        QVERIFY(!edit->counter());
        // An empty name is refused in the window itself: the toast appears and the window stays
        // open, so the same field can be filled next.
        edit->field()->clear();
        click(edit->confirmButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请输入姓名")));
        QVERIFY(sidePage<InfoAttributeEditPage>(_app));
        // Eleven characters go in and the field keeps ten, so the final "三" is dropped. The
        // request and the row are then expected to carry the shortened name.
        edit->field()->insertPlainText(QStringLiteral("李四五六七八九十一二三"));
        QCOMPARE(edit->field()->toPlainText(), QStringLiteral("李四五六七八九十一二")); // no 11th character
        click(edit->confirmButton());
        QTRY_COMPARE(sentTo(_server, kUpdateProfile).size(), 1);
        // Just the start of the body is compared. The comma at the end shows that the name is
        // complete and that more fields follow it.
        QVERIFY(sentTo(_server, kUpdateProfile).first().body.startsWith("{\"employeeName\":\"李四五六七八九十一二\","));
        if (accepted) {
            QTRY_VERIFY(toastShown(_app, QStringLiteral("修改成功")));
            QTRY_COMPARE(page->rowValue(QStringLiteral("姓名")), QStringLiteral("李四五六七八九十一二"));
        } else {
            QTRY_VERIFY(toastShown(_app, QStringLiteral("姓名不合规")));
            // No polling is needed, as the toast has already shown that the refusal arrived; the
            // row must still hold the old name at this moment.
            QCOMPARE(page->rowValue(QStringLiteral("姓名")), QStringLiteral("张三"));
        }
    }

    // Signs in again before the page opens, so the page meets the verified user and not the one
    // from init().
    void realNameUserCannotRename() {
        UserInfo u = demoUser();
        u.isRealNameAuthentication = QStringLiteral("1");
        signIn(_server, u);
        PersonInfoPage *page = openInfo();
        clickRow(page, QStringLiteral("姓名"));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("您已完成实名认证，无法修改姓名")));
        QVERIFY(!sidePage<InfoAttributeEditPage>(_app));
    }

    // The profile text: counter at 100, no 101st character.
    void descriptionCounter() {
        // The window is opened directly, without a profile behind it. It starts with one
        // character, hence "1/100" in the counter.
        auto *edit = new InfoAttributeEditPage(QStringLiteral("请输入个人简介"), QStringLiteral("旧"), 100, 6, 100);
        DialogHelper::openRightWindow(edit, _base, QStringLiteral("个人简介"));
        QCOMPARE(edit->counter()->text(), QStringLiteral("1/100"));
        // Typed at once, the text arrives after the text the field starts with.
        QCOMPARE(QApplication::focusWidget(), edit->field());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
        QCOMPARE(edit->field()->toPlainText(), QStringLiteral("旧new"));
        // Text set from code is cut as well, not just typed text: 120 characters go in, 100 stay,
        // and the counter reads "100/100".
        edit->field()->setPlainText(QString(120, QLatin1Char('a')));
        QCOMPARE(edit->field()->toPlainText().size(), 100);
        QCOMPARE(edit->counter()->text(), QStringLiteral("100/100"));
        edit->field()->setPlainText(QStringLiteral("   "));
        click(edit->confirmButton());
        QTRY_VERIFY(!sidePage<InfoAttributeEditPage>(_app)); // blanks are returned as they are
    }

    // Choosing the state the user already has sends nothing.
    void sameReceiveStateSendsNothing() {
        PersonInfoPage *page = openInfo();
        clickRow(page, QStringLiteral("接单状态"));
        ActionSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = top<ActionSheet>(_app)));
        // Row 0 is the state the demo user is already in, "接单中". Row 1 is "停止接单", which is sent as
        // status "2" below.
        click(sheet->rows().at(0));
        QTest::qWait(200); // nothing may be sent within 200 ms
        QVERIFY(sentTo(_server, kUpdateProfile).isEmpty());
        clickRow(page, QStringLiteral("接单状态"));
        QTRY_VERIFY((sheet = top<ActionSheet>(_app)));
        click(sheet->rows().at(1));
        QTRY_COMPARE(sentTo(_server, kUpdateProfile).size(), 1);
        QVERIFY(sentTo(_server, kUpdateProfile).first().body.contains("\"orderReceivingStatus\":\"2\""));
        QTRY_COMPARE(page->rowValue(QStringLiteral("接单状态")), QStringLiteral("停止接单"));
    }

    // The whole flow from the profile: the identity card's photos are only picked until "下一步"
    // stores both in one request (picking again, a cancelled dialog and removing a photo send nothing),
    // the certificate's photo is stored by "提交" just before the qualification; each window replaces
    // the one before, and the profile reloads the qualification.
    void qualificationFlow() {
        PersonInfoPage *page = openInfo();
        clickRow(page, QStringLiteral("资质认证"));
        auto *idCard = sidePage<AuthQualificationIdCardPage>(_app);
        QVERIFY(idCard);
        QCOMPARE(top<SideWindow>(_app)->titleLabel()->text(), QStringLiteral("资质认证"));
        // Taken while the identity card window is open. Later windows must leave the depth at this
        // value, which shows that they took its place and were not pushed on top.
        const int depth = _app->rootStack()->depth();
        click(idCard->nextButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请上传身份证正面照")));
        QVERIFY(!idCard->frontTile()->deleteButton()->isVisible());
        shot(_app, QStringLiteral("qualification_idcard_empty_1400"));
        pickInto(idCard->frontTile(), photo(QStringLiteral("旧正面.png")));
        pickInto(idCard->frontTile(), photo(QStringLiteral("正面.png"))); // picked again: the second one counts
        // An empty list plays the cancelled dialog. Waiting until no pick is pending proves that
        // the click really asked the picker; without it the check on the name would also pass if
        // the click had done nothing.
        KFilePicker::setNextFileNames({});                                // a cancelled dialog keeps it
        click(idCard->frontTile()->picture());
        QTRY_COMPARE(KFilePicker::pendingTestPicks(), 0);
        QCOMPARE(idCard->frontTile()->photo()->name, QStringLiteral("正面.png"));
        click(idCard->nextButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请上传身份证背面照")));
        pickInto(idCard->backTile(), photo(QStringLiteral("反面.png")));
        click(idCard->backTile()->deleteButton()); // removed: the placeholder again
        QVERIFY(!idCard->backTile()->photo());
        QVERIFY(!idCard->backTile()->deleteButton()->isVisible());
        click(idCard->nextButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请上传身份证背面照")));
        pickInto(idCard->backTile(), photo(QStringLiteral("反面.png")));
        QCOMPARE(idCard->backTile()->picture()->accessibleName(), QStringLiteral("上传身份证反面照片"));
        shot(_app, QStringLiteral("qualification_idcard_1400"));
        QCOMPARE(stored(), 0); // nothing left the computer yet
        click(idCard->nextButton());
        // Busy while both are stored; the button takes no second press.
        QTRY_VERIFY(LoadingOverlay::instance()->isVisible());
        QVERIFY(!idCard->nextButton()->isEnabled());
        // Pressed again while the delayed reply is still out. The check further down for exactly
        // one request to the joint upload shows that this press sent nothing.
        click(idCard->nextButton());

        // From here on idCard is no longer used, since its window has been replaced by this page.
        AuthQualificationPage *licence = nullptr;
        QTRY_VERIFY((licence = sidePage<AuthQualificationPage>(_app)));
        QCOMPARE(_app->rootStack()->depth(), depth); // replaced, not stacked
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QCOMPARE(sentTo(_server, kMultiUpload).size(), 1);
        QCOMPARE(partNames(sentTo(_server, kMultiUpload).first()),
                 (QStringList{QStringLiteral("正面.png"), QStringLiteral("反面.png")}));
        QCOMPARE(_uploads, 0);
        click(licence->submitButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请上传执业资格证书")));
        pickInto(licence->certificateTile(), photo(QStringLiteral("执业证.png")));
        QCOMPARE(_uploads, 0); // stored only by "提交"
        click(licence->submitButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请输入执业机构")));
        licence->organisationField()->field()->insert(QStringLiteral("杭州明衡律师事务所"));
        licence->categoryField()->field()->insert(QStringLiteral("专职律师"));
        // 55 digits are typed and 50 stay. The same 50 sevens are expected in the submitted body.
        QTest::keyClicks(licence->numberField()->field(), QString(55, QLatin1Char('7')));
        QCOMPARE(licence->numberField()->text().size(), 50);
        licence->authorityField()->field()->insert(QStringLiteral("浙江省司法厅"));
        click(licence->submitButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("请选择发证日期")));
        QTest::keyClicks(licence->dateField()->field(), QStringLiteral("2018"));
        QCOMPARE(licence->dateField()->text(), QString()); // only the picker fills it
        // Fixes the picker's present at 9 March 2026, so confirming without choosing anything
        // gives "2026-03-09" on whatever day the test runs.
        pickers::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        click(licence->dateField()->field());
        DatePickerContent *picker = nullptr;
        QTRY_VERIFY((picker = _app->findChild<DatePickerContent *>()));
        auto *dialog = top<CenterDialog>(_app);
        QVERIFY(dialog);
        click(dialog->buttons()->rightButton());
        QTRY_COMPARE(licence->dateField()->text(), QStringLiteral("2026-03-09"));
        // The clock is shared state outside this object, so the fixed time is dropped as soon as
        // the date is in the field.
        pickers::setClock({});
        shot(_app, QStringLiteral("qualification_licence_1400"));

        // Both replies have to stand before the submit: the first answers the submit, the second
        // is what the status page and the reloaded profile read afterwards.
        _server.replyEnvelope("POST", kAddCertification, js("{'status':'1'}"));
        _server.replyEnvelope("GET", kCertification, js("{'status':'1','lawyerCoName':'杭州明衡律师事务所',"
                                                        "'certificateId':'13301201810123456','authorTime':'2026-03-09 00:00:00'}"));
        click(licence->submitButton());
        QTRY_COMPARE(sentTo(_server, kAddCertification).size(), 1);
        // The whole body is compared, including the order of its keys. The card ids come from the
        // joint upload's reply, "file-1" from the single upload made by this submit, and the three
        // names are those of the picked files.
        QCOMPARE(sentTo(_server, kAddCertification).first().body,
                 QByteArray("{\"lawyerCoName\":\"杭州明衡律师事务所\",\"type\":\"专职律师\",\"certificateId\":\"") +
                     QByteArray(50, '7') +
                     QByteArray(
                         "\",\"authorName\":\"浙江省司法厅\",\"authorTime\":\"2026-03-09\",\"cardImageFrontUrl\":"
                         "\"idcard-front\",\"cardImageAfterUrl\":\"idcard-back\",\"certificationImageUrl\":\"file-1\","
                         "\"cardImageFrontName\":\"正面.png\",\"cardImageAfterName\":\"反面.png\","
                         "\"certificationImageName\":\"执业证.png\"}"));
        QCOMPARE(_uploads, 1);
        QCOMPARE(sentTo(_server, kMultiUpload).size(), 1);
        AuthQualificationStatusPage *status = nullptr;
        QTRY_VERIFY((status = sidePage<AuthQualificationStatusPage>(_app)));
        QTRY_VERIFY(status->findChild<QLabel *>(QStringLiteral("statusText")));
        QCOMPARE(status->findChild<QLabel *>(QStringLiteral("statusText"))->text(), QStringLiteral("等待审核"));
        // A pending qualification, status "1", offers no button, whereas the refused and accepted
        // ones in the tests below do.
        QVERIFY(!status->actionButton());
        QCOMPARE(_app->rootStack()->depth(), depth);
        // The profile heard "userInfo" and shows the pending state.
        QTRY_COMPARE(page->rowValue(QStringLiteral("资质认证")), QStringLiteral("资质认证审核中"));
        shot(_app, QStringLiteral("qualification_status_1400"));
        _app->resize(667, 375);
        shot(_app, QStringLiteral("qualification_status_667"));
    }

    // Service areas: chosen in the area selector with their parents, sent as ids, names and one
    // entry per area.
    void serviceAreas() {
        // Builds one node of the area tree; a district passes no child nodes and gets an empty
        // array.
        const auto area = [](const char *id, const char *text, json::array nodes = {}) {
            return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
        };
        _server.replyEnvelope("GET", QStringLiteral("/user-service/area/getAreaTree"),
                              json::array{area("100000", "中国",
                                               json::array{area("33", "浙江省",
                                                                json::array{area("3301", "杭州市",
                                                                                 json::array{area("330106", "西湖区"),
                                                                                             area("330102", "上城区"),
                                                                                             area("330105", "拱墅区")})})})});
        PersonInfoPage *page = openInfo();
        clickRow(page, QStringLiteral("服务区域(多选)"));
        QWidget *selector = nullptr;
        QTRY_VERIFY((selector = _app->findChild<QWidget *>(QStringLiteral("addressSelectorPage"))));
        AreaTreeView *tree = nullptr;
        QTRY_VERIFY((tree = selector->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree"))));
        QModelIndex upper;
        // An index is valid once the tree has loaded and holds the whole path of names, so this
        // waits for the reply as well.
        QTRY_VERIFY((upper = tree->indexOfNames({QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("上城区")})).isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->namePoint(upper));
        shot(_app, QStringLiteral("person_info_areas_1400"));
        click(selector->findChild<QWidget *>(QStringLiteral("addressSelectConfirm")));
        QTRY_COMPARE(sentTo(_server, kUpdateProfile).size(), 1);
        const QByteArray body = sentTo(_server, kUpdateProfile).first().body;
        // The user already has "西湖区", 330106, so clicking "上城区" adds 330102 behind it, giving
        // "330106,330102". The province and city ids in each entry come from the nodes above the
        // district.
        QVERIFY2(body.contains("\"serviceAreas\":\"330106,330102\",\"serviceAreasName\":\"西湖区,上城区\","
                               "\"serviceAreaList\":[{\"provinceId\":\"33\",\"cityId\":\"3301\",\"districtId\":\"330106\"},"
                               "{\"provinceId\":\"33\",\"cityId\":\"3301\",\"districtId\":\"330102\"}]}"),
                 body.constData());
        QTRY_COMPARE(page->rowValue(QStringLiteral("服务区域(多选)")), QStringLiteral("西湖区,上城区"));
    }

    // Storing the identity card fails: the reason as a toast, the indicator gone, both photos still
    // picked; the next "下一步" stores both again and goes on.
    void idCardUploadFailureKeepsThePhotos() {
        // Takes the place of the delayed success from init(), so the first press meets a refusal.
        _server.replyEnvelope("POST", kMultiUpload, nullptr, 500, QStringLiteral("文件格式不支持"));
        auto *idCard = new AuthQualificationIdCardPage;
        DialogHelper::openRightWindow(idCard, _base, QStringLiteral("资质认证"));
        pickInto(idCard->frontTile(), photo(QStringLiteral("正面.png")));
        pickInto(idCard->backTile(), photo(QStringLiteral("反面.png")));
        QCOMPARE(stored(), 0);
        click(idCard->nextButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("文件格式不支持")));
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QCOMPARE(sentTo(_server, kMultiUpload).size(), 1);
        QCOMPARE(sidePage<AuthQualificationIdCardPage>(_app), idCard);
        QVERIFY(idCard->nextButton()->isEnabled());
        QCOMPARE(idCard->frontTile()->photo()->name, QStringLiteral("正面.png"));
        QCOMPARE(idCard->backTile()->photo()->name, QStringLiteral("反面.png"));
        // Replaces the refusal before the second press. The request count then goes from 1 to 2,
        // and the last request must carry both photos again although neither was picked a second
        // time.
        _server.replyEnvelope("POST", kMultiUpload,
                              json::array{json::object{{"fileId", "f2"}}, json::object{{"fileId", "b2"}}});
        click(idCard->nextButton());
        QTRY_VERIFY(sidePage<AuthQualificationPage>(_app));
        QCOMPARE(sentTo(_server, kMultiUpload).size(), 2);
        QCOMPARE(partNames(sentTo(_server, kMultiUpload).last()),
                 (QStringList{QStringLiteral("正面.png"), QStringLiteral("反面.png")}));
        QCOMPARE(_uploads, 0);
    }

    // 修改头像 with a photo the client shows: its upload counts up under the loading ring. With a file
    // it would not show: its reason and what is accepted, and nothing sent.
    void avatarIsCheckedBeforeItIsSent() {
        PersonInfoPage *page = openInfo();
        // A photo of about 8 MB at about 3 MB/s: long enough to be seen counting.
        _server.setReadRate(64 * 1024, 20);
        // Random-like pixels keep the PNG from shrinking: 1600 x 1250 pixels at 4 bytes are
        // 8,000,000 bytes. At 64 KB every 20 ms, about 3.3 MB a second, the upload takes roughly
        // 2.5 seconds. Inside this test the variable hides the photo() helper.
        const QString photo =
            pickedfiles::write(_dir, QStringLiteral("新头像.png"), pickedfiles::incompressiblePng({1600, 1250}));
        KFilePicker::setNextFileNames({photo});
        clickRow(page, QStringLiteral("修改头像"));
        // Compares just the beginning of the status, because the progress after it keeps changing.
        QTRY_VERIFY_WITH_TIMEOUT(LoadingOverlay::instance()->status().startsWith(QStringLiteral("上传中 ")), 10000);
        shot(_app, QStringLiteral("avatar_uploading_1400"));
        // The ring stands at the window's centre, over the side window, where the upload's toasts stand too.
        QVERIFY(_app->findChild<SideWindow *>());
        const QRect area(_app->mapToGlobal(QPoint(0, 0)), _app->size());
        const QPoint ring =
            LoadingOverlay::instance()->mapToGlobal(LoadingOverlay::instance()->boxRect().center().toPoint());
        // One pixel of tolerance covers rounding: for a width of 1400, QRect::center() gives 699,
        // while half the width is 700.
        QVERIFY(std::abs(ring.x() - area.center().x()) <= 1 && std::abs(ring.y() - area.center().y()) <= 1);
        QTRY_VERIFY_WITH_TIMEOUT(toastShown(_app, QStringLiteral("修改成功")), 30000);
        // init() clears routes and requests but not the read rate, so the slow rate would
        // otherwise carry over into the following tests.
        _server.setReadRate(0, 0);
        QCOMPARE(sentTo(_server, kUpload).size(), 1);
        QCOMPARE(sentTo(_server, kUpdateProfile).size(), 1);
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QCOMPARE(LoadingOverlay::instance()->status(), QString());

        KFilePicker::setNextFileNames({pickedfiles::refused(_dir, pickedfiles::Refused::textNamedJpg)});
        clickRow(page, QStringLiteral("修改头像"));
        // The expected text comes from the function that words refusals, so a change of wording
        // does not break this test.
        const QString why = picturecheck::refusalMessage(picturedecode::Refusal::format, kImageExtensions);
        QTRY_VERIFY(toastShown(_app, why));
        shot(_app, QStringLiteral("avatar_refused_1400"));
        QTRY_VERIFY(!LoadingOverlay::instance()->isVisible());
        QCOMPARE(sentTo(_server, kUpload).size(), 1); // nothing more
        QCOMPARE(sentTo(_server, kUpdateProfile).size(), 1);
    }

    // A new avatar takes the old one's place without a gap: the old picture stays until the new one has
    // come and been decoded (here held back by the platform), never an empty circle in between.
    void newAvatarReplacesTheOldWithoutAGap() {
        // Ids of this run alone: no earlier run's picture waits in the picture cache.
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString before = QStringLiteral("avatar-old-") + stamp, after = QStringLiteral("avatar-new-") + stamp;
        UserInfo u = demoUser();
        u.isRealNameAuthentication = QStringLiteral("0");
        u.headImgUrl = before;
        signIn(_server, u);
        _server.replyRaw("GET", QStringLiteral("/file-service/file/preview/") + before, 200, "image/png", solidPng(Qt::red));
        _server.setReply("GET", QStringLiteral("/file-service/file/preview/") + after,
                         PlatformReply::raw(200, "image/png", solidPng(Qt::blue)).delayed(1500));
        // Replaces the counting handler from init(), so the upload answers with the id whose
        // picture is held back.
        _server.replyEnvelope("POST", kUpload,
                              json::object{{"fileId", jsonutil::fromQString(after)}, {"fileName", "新头像.png"}, {"fileSuffix", "png"}});
        PersonInfoPage *page = openInfo();
        // Looks the avatar up on every call, because the page rebuilds its rows and a kept pointer
        // could outlive its row. It gives null while there is no such row.
        const auto avatar = [page]() -> MyImageWidget * {
            QWidget *row = page->row(QStringLiteral("修改头像"));
            return row ? row->findChild<MyImageWidget *>(QStringLiteral("avatar")) : nullptr;
        };
        // Reads the pixel in the middle of the drawn avatar. Without an avatar it returns an
        // invalid colour, which equals neither red nor blue, so the polling goes on.
        const auto centre = [&avatar] {
            MyImageWidget *a = avatar();
            return a ? a->grab().toImage().pixelColor(a->width() / 2, a->height() / 2) : QColor();
        };
        QTRY_COMPARE(centre(), QColor(Qt::red));
        u.headImgUrl = after;
        signIn(_server, u); // what the profile answers once the new avatar is stored

        // The picked file is green, the old picture red and the served new one blue. The colour in
        // the middle therefore tells which of the three is being shown.
        KFilePicker::setNextFileNames({pickedfiles::write(_dir, QStringLiteral("新头像.png"), solidPng(Qt::green))});
        clickRow(page, QStringLiteral("修改头像"));
        // These three checks have to fall within the 1500 ms for which the new picture is held
        // back: the address is already the new one, the image is still loading, and the old red is
        // still drawn.
        QTRY_VERIFY(avatar() && avatar()->image()->address().endsWith(after));
        QCOMPARE(avatar()->image()->state(), AppCachedImage::State::loading);
        QCOMPARE(centre(), QColor(Qt::red));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("修改成功")));
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QColor(Qt::blue), 10000);
    }

    // A qualification photo the client would not show is refused when picked, with its reason; the
    // photo picked before stays.
    void qualificationPhotoIsCheckedWhenPicked() {
        auto *idCard = new AuthQualificationIdCardPage;
        DialogHelper::openRightWindow(idCard, _base, QStringLiteral("资质认证"));
        pickInto(idCard->frontTile(), photo(QStringLiteral("正面.png")));
        KFilePicker::setNextFileNames({pickedfiles::refused(_dir, pickedfiles::Refused::bmp)});
        click(idCard->frontTile()->picture());
        QTRY_VERIFY(toastShown(
            _app, picturecheck::refusalMessage(picturedecode::Refusal::format, kImageExtensions)));
        // Checked after the toast, when the refusal is known to have been handled, so the first
        // photo has really survived it.
        QCOMPARE(idCard->frontTile()->photo()->name, QStringLiteral("正面.png"));
        QCOMPARE(stored(), 0);
    }

    // A refused qualification shows its reason and the masked number; the button restarts the flow at
    // the certificate for a real-name verified user.
    void refusedStatusRestarts() {
        UserInfo u = demoUser();
        u.isRealNameAuthentication = QStringLiteral("1");
        signIn(_server, u);
        // The time in this reply cannot be parsed as a date, and the page is still expected to
        // come up with its texts and its button.
        _server.replyEnvelope("GET", kCertification, js("{'status':'3','certificateId':'13301201810123456',"
                                                        "'refuseReason':'执业证照片模糊','authorTime':'not a date'}"));
        auto *status = new AuthQualificationStatusPage;
        DialogHelper::openRightWindow(status, _base, QStringLiteral("资质认证"));
        QTRY_VERIFY(status->actionButton());
        QCOMPARE(status->findChild<QLabel *>(QStringLiteral("statusText"))->text(), QStringLiteral("认证失败"));
        QCOMPARE(status->findChild<QLabel *>(QStringLiteral("refuseReason"))->text(), QStringLiteral("执业证照片模糊"));
        // The full number must appear in no cell, while one cell with the masked form is enough.
        // Of the 17 characters the first 3 and the last 4 stay, and the 10 between them become
        // stars.
        bool masked = false;
        for (TextCell *cell : status->findChildren<TextCell *>()) {
            QVERIFY(!cell->valueText().contains(QStringLiteral("13301201810123456")));
            masked |= cell->valueText() == QStringLiteral("133**********3456");
        }
        QVERIFY(masked);
        QCOMPARE(status->actionButton()->text(), QStringLiteral("重新认证"));
        shot(_app, QStringLiteral("qualification_refused_1400"));
        click(status->actionButton());
        QTRY_VERIFY(sidePage<AuthQualificationPage>(_app));
    }

    // "变更认证" follows the stored user: a real-name verified one goes straight to the certificate, any
    // other one starts at the identity card; the category shows as it was entered.
    void acceptedStatusChanges_data() {
        QTest::addColumn<QString>("realName");
        QTest::addColumn<bool>("certificateFirst");
        QTest::newRow("real-name verified") << "1" << true;
        QTest::newRow("not verified") << "0" << false;
    }
    void acceptedStatusChanges() {
        QFETCH(QString, realName);
        QFETCH(bool, certificateFirst);
        UserInfo u = demoUser();
        u.isRealNameAuthentication = realName;
        signIn(_server, u);
        _server.replyEnvelope("GET", kCertification, js("{'status':'2','lawyerCoName':'杭州明衡律师事务所','type':'专职律师',"
                                                        "'certificateId':'13301201810123456','authorTime':'2025-03-02 10:15:00'}"));
        auto *status = new AuthQualificationStatusPage;
        DialogHelper::openRightWindow(status, _base, QStringLiteral("资质认证"));
        QTRY_VERIFY(status->actionButton());
        QCOMPARE(status->actionButton()->text(), QStringLiteral("变更认证"));
        // The category is looked for in the cells' accessible names, where label and value stand
        // together, separated by a blank.
        bool category = false;
        for (TextCell *cell : status->findChildren<TextCell *>())
            category |= cell->accessibleName() == QStringLiteral("执业证类别 专职律师");
        QVERIFY(category);
        // Taken with the status page open, so an equal depth after the click means that the next
        // page replaced it.
        const int depth = _app->rootStack()->depth();
        click(status->actionButton());
        if (certificateFirst) {
            AuthQualificationPage *licence = nullptr;
            QTRY_VERIFY((licence = sidePage<AuthQualificationPage>(_app)));
            QVERIFY(!sidePage<AuthQualificationIdCardPage>(_app));
        } else {
            QTRY_VERIFY(sidePage<AuthQualificationIdCardPage>(_app));
            QVERIFY(!sidePage<AuthQualificationPage>(_app));
        }
        QVERIFY(!sidePage<AuthQualificationStatusPage>(_app));
        QCOMPARE(_app->rootStack()->depth(), depth); // in the status page's place
        QCOMPARE(top<SideWindow>(_app)->titleLabel()->text(), QStringLiteral("资质认证"));
    }

    // The "userInfo" listener goes with the page.
    void listenerGoesWithPage() {
        PersonInfoPage *page = openInfo();
        QVERIFY(EventBus::instance().hasListener(QStringLiteral("userInfo")));
        DialogHelper::close(page);
        // Polled, because the page need not be gone the moment close() returns. The check also
        // requires that nothing else listens to "userInfo" by then.
        QTRY_VERIFY(!EventBus::instance().hasListener(QStringLiteral("userInfo")));
        // Sent once more after the page is gone; the test passes if this returns without reaching
        // the closed page.
        EventBus::instance().commit(QStringLiteral("userInfo"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(TestPersonalPages)
#include "tst_personal_pages.moc"
