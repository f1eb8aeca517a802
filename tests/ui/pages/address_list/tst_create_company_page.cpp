// The creation page on screen over the loopback platform: two real uploads recognised into the form,
// a late recognition that fills nothing, a removed photo taking its recognised values with it, the
// checks, the submission and the waiting view, resubmission, and the editing question.
#include <QtTest>

#include "../../widgets/file_fixtures.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/pages/address_list/create/create_company_controller.h"
#include "ui/pages/address_list/create/create_company_page.h"
#include "ui/pages/address_list/create/main_info_widget.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/file_upload_progress_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/address_list/create/company_create_model.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kUpload = QStringLiteral("/file-service/file/upload");
const QString kUnderReview = QStringLiteral("/user-service/todoCompany/getTodoCompanyByPhone");
// The last path segment is the file's id and, for the card, the side asked for, so one pattern
// answers whatever id the upload handler has given out.
const QString kLicence = QStringLiteral("/user-service/companyI/getBusinessLicenseInfoById/*");
const QString kIdCard = QStringLiteral("/user-service/companyI/getIdCardInfoById/*");
const QString kDuplicate = QStringLiteral("/user-service/todoCompany/checkDuplicate/*");
const QString kSave = QStringLiteral("/user-service/todoCompany/saveInfo");
// The same code is written out again in application() and in the licence handler; the three must
// change together, or the comparisons with kCode fail.
const QString kCode = QStringLiteral("91330100MA2B3C4D5E");

// Builds a company application in the platform's shape. It serves as the answer for an application
// under review and, parsed into a CompanyCreateInfo, as the data of a resubmission. Two gaps are
// relied on by the tests: there is no short name, so the full name has to stand in for it, and the
// second annex has no typeCode, so it must not be sent again.
json::object application(const char *type, const char *status) {
    return json::object{{"id", "t1"},
                        {"socialCreditCode", "91330100MA2B3C4D5E"},
                        {"companyName", "钱塘商事调解中心"},
                        {"corporateName", "李华"},
                        {"corporateIdCardExpireDate", "2035-01-01 00:00:00"},
                        {"businessType", type},
                        {"status", status},
                        {"serviceAreas", "330100"},
                        {"serviceAreasName", "杭州市"},
                        {"todoCompanyAnnexList",
                         json::array{json::object{{"fileId", "old-lic"}, {"fileSuffix", "png"}, {"typeCode", "1111"}},
                                     json::object{{"fileId", "old-x"}, {"fileSuffix", "png"}}}}};
}
} // namespace

// Each test builds a real page in a fresh window and drives it with mouse and keys, while one
// loopback server, started once, answers for all of them. The handlers read the fields below at
// the moment a request arrives, so a test sets them before the step that sends the request. What a
// test registers on the server itself stays there for the tests after it, because init() resets
// the fields and the recorded requests but not the replies.
class TestCreateCompanyPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the pictures handed to the file picker; the directory and its files go when the test
    // object is destroyed.
    QTemporaryDir _dir;
    PageHarness _w;
    // Counts up over the whole run and is not reset between tests, so each upload gets a file id
    // of its own: f1, f2, f3 and so on.
    int _nextId = 0;
    // How long the licence recognition holds back its answer. It is read per request, so changing
    // it affects the next recognition and not one already asked for.
    int _licenceDelay = 0;
    // The data of the under-review answer. Null means that nothing is under review, and the page
    // then shows its form.
    json::value _underReview;

    // Writes a real PNG of 120 by 80 and returns its path, so that the upload has an actual file
    // to read.
    QString picture(const QString &name) {
        const QString path = _dir.filePath(name);
        filefixtures::writeFile(path, filefixtures::makePng(120, 80));
        return path;
    }
    // Adding the page to the host's layout makes the host its parent, so the page goes with the
    // window. The page comes back before it has chosen its view: callers wait for form() or
    // waitingView() before touching either.
    CreateCompanyPage *show(CompanyType type, CreateCompanyController *controller,
                            std::optional<CompanyCreateInfo> resubmit = std::nullopt) {
        auto *page = new CreateCompanyPage(type, controller, std::move(resubmit));
        _w.host->layout()->addWidget(page);
        return page;
    }
    // Picks a photo for a slot and waits until its upload has finished.
    void upload(FileSingleUploadWidget *slot, FileSingleUploadController *c, const QString &name) {
        // The name has to be waiting in the picker before the click, since the click on the add
        // tile is what asks for a file.
        KFilePicker::setNextFileNames({picture(name)});
        QTRY_VERIFY(slot->addTile() && slot->addTile()->isVisible());
        QTest::mouseClick(slot->addTile(), Qt::LeftButton);
        // Finished means the file is stored, not that it has been recognised. Recognition is a
        // further request, so callers wait for a recognised field themselves; the late-recognition
        // test uses this very gap to remove the photo in between.
        QTRY_VERIFY(c->item() && c->item()->isFinished());
    }
    // Counts by prefix because the recognition paths end in a file id that depends on how many
    // uploads earlier tests made.
    int requestsUnder(const QString &prefix) const {
        int n = 0;
        for (const auto &r : _server.requests())
            n += r.path.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Returns once the add tile is back, which means that the slot is empty again. It returns void
    // because the QTest macros leave the function with a plain return when a check fails.
    void remove(FileSingleUploadWidget *slot) {
        QTRY_VERIFY(slot->slotTile());
        // A photo uploaded in this session sits in an upload tile that knows its delete button;
        // for another kind of tile the button is looked up among the tile's children.
        auto *del = slot->uploadTile() ? slot->uploadTile()->deleteButton() : slot->slotTile()->findChild<QToolButton *>();
        QVERIFY(del);
        QTest::mouseClick(del, Qt::LeftButton);
        QTRY_VERIFY(slot->addTile());
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Without animations a page change is complete at once, and no check meets a half-moved
        // page.
        PageStack::setAnimationsEnabled(false);
        // Toasts stay for a minute, far longer than a test waits, so a check made some steps later
        // still finds them.
        ToastLayer::setDurations(60000, 60000);
        QVERIFY(_dir.isValid());
        // A request without a handler of its own gets a successful envelope with null data, so a
        // page's side requests do not fail a test that is not about them.
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"fileId", jsonutil::fromQString(QStringLiteral("f%1").arg(++_nextId))},
                                                        {"fileName", "photo.png"},
                                                        {"fileSuffix", "png"}});
        });
        // Captures this and not the value, so that each test can choose the answer by setting
        // _underReview before it shows the page.
        _server.setHandler("GET", kUnderReview, [this](const RecordedRequest &) { return PlatformReply::envelope(_underReview); });
        // The person here, 王明, differs from the 李华 of application(), so the name in the form tells
        // which of the two sources filled it.
        _server.setHandler("GET", kLicence, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"registCode", "91330100MA2B3C4D5E"},
                                                        {"sellerFullName", "钱塘商事调解中心"},
                                                        {"legalPerson", "王明"}})
                .delayed(_licenceDelay);
        });
        // The end of the path tells the sides apart: "/1" asks for the portrait side and gets
        // number, birthday, sex and address; any other ending gets the expiry date of the reverse
        // side.
        _server.setHandler("GET", kIdCard, [](const RecordedRequest &r) {
            if (r.path.endsWith(QLatin1String("/1")))
                return PlatformReply::envelope(json::object{{"id", "330102199001011234"}, {"birthday", "19900101"},
                                                            {"sex", "男"}, {"address", "杭州市西湖区"}});
            return PlatformReply::envelope(json::object{{"expiryDate", "2035-01-01"}});
        });
        // False means no duplicate, which lets a submission go on to the save.
        _server.replyEnvelope("GET", kDuplicate, false);
        _server.replyEnvelope("POST", kSave, nullptr);
    }
    // Puts back what a test may have changed in the fields, so that the tests do not depend on
    // their order, and forgets earlier requests, so that counts start from zero.
    void init() {
        _server.clearRequests();
        _licenceDelay = 0;
        _underReview = nullptr;
        // The address book's column takes the left.
        _w.open({1400, 900}, {300, 20, 20, 20});
    }
    // Drops file names that were set but not picked, which the next test's first click on an add
    // tile would otherwise receive.
    void cleanup() {
        _w.close();
        KFilePicker::clearTestPicks();
    }

    // The licence and the portrait side uploaded for real: their recognitions fill the form, the
    // submission carries both files, and the page turns to the waiting view.
    void twoUploadsRecognisedAndSubmitted() {
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::externalMediation, &controller);
        MainInfoWidget *form = nullptr;
        // The form appears after the under-review question has been answered, so its pointer is
        // fetched again on each try until it is there and visible.
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        QVERIFY(!controller.isEditing());
        QCOMPARE(form->companyNameField()->title()->title(), QStringLiteral("机构名称"));
        // Serves two checks: typing turns isEditing() on, and the text is there to be replaced by
        // the recognised name below.
        form->companyNameField()->field()->setText(QStringLiteral("手写的名字"));
        QVERIFY(controller.isEditing());
        _w.shot(QStringLiteral("create_form_1400x900"));

        upload(form->licenseSlot(), form->licenseFileController(), QStringLiteral("licence.png"));
        // Just the number is waited for. The name and the person are compared at once afterwards,
        // so the recognition must write its fields in one go.
        QTRY_COMPARE(form->licenseNumberField()->text(), kCode);
        QCOMPARE(form->companyNameField()->text(), QStringLiteral("钱塘商事调解中心")); // overwrites what was typed
        QCOMPARE(form->corporateNameField()->text(), QStringLiteral("王明"));
        QVERIFY(form->companyNickNameField()->text().isEmpty()); // never recognised
        upload(form->idCardFrontSlot(), form->idCardFrontFileController(), QStringLiteral("front.png"));
        QTRY_COMPARE(form->corporateIdCardNumberField()->text(), QStringLiteral("330102199001011234"));
        // The sex is read from the kept card data, which is also what has to reach the body as
        // corporateSex further down.
        QCOMPARE(form->idCardInfo()->sex.value(), QStringLiteral("男"));
        form->companyNickNameField()->field()->setText(QStringLiteral("钱塘调解"));

        // The reverse side of the card has not been uploaded and no service area chosen; for this
        // company type the submission must pass without them.
        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(page->waitingView());
        QVERIFY(_w.toasts().contains(QStringLiteral("提交成功")));
        const auto saves = _server.requestsTo(kSave);
        // One click makes one save; a second request would mean that the application was sent
        // twice.
        QCOMPARE(saves.size(), 1);
        const auto body = saves.first().json().as_object();
        QCOMPARE(body.at("reSubmit").as_bool(), false);
        // The page's type travels as a text code: "4.1" for external mediation here, "2" for a law
        // firm in the later tests.
        QCOMPARE(body.at("businessType").as_string(), "4.1");
        QCOMPARE(body.at("corporateSex").as_string(), "男");
        // Areas nobody chose go out as null, not as an empty text.
        QVERIFY(body.at("serviceAreas").is_null());
        const auto &annexes = body.at("todoCompanyAnnexList").as_array();
        // The cast gives both sides the same type, which QCOMPARE requires. The licence comes
        // first in the list, then the portrait side.
        QCOMPARE(annexes.size(), std::size_t(2));
        QCOMPARE(annexes.at(0).at("typeCode").as_string(), "1111");
        QCOMPARE(annexes.at(1).at("typeCode").as_string(), "1211");
        QVERIFY(!controller.isEditing()); // the waiting view asks nothing
        QVERIFY(page->waitingView()->findChild<QLabel *>(QStringLiteral("waitingText")));
        _w.shot(QStringLiteral("create_waiting_1400x900"));
    }

    // A recognition that answers after its photo was removed fills nothing; removing a recognised
    // photo empties what its recognition wrote, but not what the user changed since.
    void lateRecognitionAndRemoval() {
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller);
        MainInfoWidget *form = nullptr;
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        // Set before the upload, because the handler reads the delay when the recognition request
        // arrives.
        _licenceDelay = 600;
        upload(form->licenseSlot(), form->licenseFileController(), QStringLiteral("late.png"));
        // The upload has finished but the recognition is still being held back, so the photo goes
        // while its answer is on the way.
        remove(form->licenseSlot());
        // Proves that the recognition was really asked for. Without this the empty fields below
        // would also pass if no request had been sent.
        QTRY_VERIFY(requestsUnder(QStringLiteral("/user-service/companyI/getBusinessLicenseInfoById/")) == 1);
        QVERIFY(_server.waitUntilAnswered()); // the answer has been sent
        QTest::qWait(50); // ... and may fill nothing within 50 ms
        QVERIFY(form->licenseNumberField()->text().isEmpty());
        QVERIFY(form->companyNameField()->text().isEmpty());

        _licenceDelay = 0;
        upload(form->licenseSlot(), form->licenseFileController(), QStringLiteral("again.png"));
        QTRY_COMPARE(form->licenseNumberField()->text(), kCode);
        // The recognition wrote 王明; changing it to 张伟 makes the value the user's own, which the
        // removal must leave alone while it empties the number and the company name.
        form->corporateNameField()->field()->setText(QStringLiteral("张伟"));
        remove(form->licenseSlot());
        QVERIFY(form->licenseNumberField()->text().isEmpty());
        QVERIFY(form->companyNameField()->text().isEmpty());
        QCOMPARE(form->corporateNameField()->text(), QStringLiteral("张伟"));

        // The checks then stop at the missing licence, and nothing is sent.
        _server.clearRequests();
        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("请上传营业执照")));
        // The local checks come before the duplicate question, so a missing licence has to stop
        // the submission ahead of both requests.
        QVERIFY(_server.requestsTo(kDuplicate).isEmpty());
        QVERIFY(_server.requestsTo(kSave).isEmpty());
    }

    // Removing the portrait side forgets the recognised card data with it.
    void removedPortraitForgetsItsCard() {
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller);
        MainInfoWidget *form = nullptr;
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        // The reverse side goes first so that its expiry date is already in the form when the
        // portrait side is removed.
        upload(form->idCardBackSlot(), form->idCardBackFileController(), QStringLiteral("back.png"));
        QTRY_COMPARE(form->corporateIdCardValidityField()->text(), QStringLiteral("2035-01-01"));
        upload(form->idCardFrontSlot(), form->idCardFrontFileController(), QStringLiteral("front.png"));
        QTRY_VERIFY(form->idCardInfo().has_value());
        remove(form->idCardFrontSlot());
        QVERIFY(!form->idCardInfo());
        QVERIFY(form->corporateIdCardNumberField()->text().isEmpty());
        // The date came from the other photo, so removing the portrait side may not touch it.
        QCOMPARE(form->corporateIdCardValidityField()->text(), QStringLiteral("2035-01-01"));
    }

    // Under review of the page's type: the waiting view (also with a resubmission given); of the
    // other type: the form. A resubmission of the page's type fills the form and sends reSubmit.
    void waitingViewOrForm_data() {
        // The business type of the application under review; the empty text leaves the answer
        // null.
        QTest::addColumn<QString>("underReview"); // "", "2", "4.1"
        QTest::addColumn<bool>("resubmitGiven");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("nothing under review") << "" << false << false;
        // Both are given here on purpose: the application under review has to win over the
        // resubmission.
        QTest::newRow("law firm under review") << "2" << true << true;
        QTest::newRow("the other type under review") << "4.1" << false << false;
        QTest::newRow("resubmission") << "" << true << false;
    }
    void waitingViewOrForm() {
        QFETCH(QString, underReview);
        QFETCH(bool, resubmitGiven);
        QFETCH(bool, waiting);
        if (!underReview.isEmpty()) {
            _underReview = application(underReview.toUtf8().constData(), "0");
            // application() carries no identity number, so it is added here for the row that must
            // show it masked: the first three and the last four digits stay readable.
            _underReview.as_object()["corporateIdCard"] = "330102199001011234";
        }
        std::optional<CompanyCreateInfo> resubmit;
        if (resubmitGiven) {
            json::object o = application("2", "2");
            // Takes the same way as real data, from JSON through the review details into the
            // creation info, so the conversion is tested along with the form.
            resubmit = CompanyCreateInfo::fromCompanyReviewInfo(CompanyReviewInfoDetail::fromJson(o));
        }
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller, resubmit);
        // Waits for whichever view comes, so that a wrong choice fails at the next line and not by
        // running out of time.
        QTRY_VERIFY(page->form() || page->waitingView());
        QCOMPARE(bool(page->waitingView()), waiting);
        if (waiting) {
            auto *row3 = page->waitingView()->findChild<QWidget *>(QStringLiteral("waitingRow3"));
            QVERIFY(row3);
            QVERIFY(CreationInfoReviewWidget::rows(*page->model()->createInfo()).at(2).second ==
                    QStringLiteral("钱塘商事调解中心")); // no short name: the full name
            // The applicant's own identity number shows masked, as on every other page.
            QCOMPARE(CreationInfoReviewWidget::rows(*page->model()->createInfo()).at(5).second,
                     QStringLiteral("330***********1234"));
            QVERIFY(!controller.isEditing());
            _w.shot(QStringLiteral("create_waiting_law_firm"));
            return;
        }
        MainInfoWidget *form = page->form();
        QTRY_VERIFY(form->isVisible());
        // A form filled from an earlier application counts as being edited before the user has
        // touched it; a blank one does not.
        QCOMPARE(controller.isEditing(), resubmitGiven);
        if (!resubmitGiven)
            return;
        QCOMPARE(form->licenseNumberField()->text(), kCode);
        // The application has no short name, so the field starts with the full name.
        QCOMPARE(form->companyNickNameField()->text(), QStringLiteral("钱塘商事调解中心"));
        // The platform sends "2035-01-01 00:00:00"; the field keeps the date and drops the time.
        QCOMPARE(form->corporateIdCardValidityField()->text(), QStringLiteral("2035-01-01"));
        QCOMPARE(form->addressField()->text(), QStringLiteral("杭州市"));
        QVERIFY(form->licenseFileController()->uploadInfo().has_value()); // the earlier licence
        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(page->waitingView());
        const auto body = _server.requestsTo(kSave).first().json().as_object();
        QCOMPARE(body.at("reSubmit").as_bool(), true);
        QCOMPARE(body.at("serviceAreas").as_string(), "330100"); // the earlier areas, untouched
        // Two annexes came with the application and one goes back: the entry without a typeCode
        // belongs to no slot of the form and is left out.
        QCOMPARE(body.at("todoCompanyAnnexList").as_array().size(), std::size_t(1));
        QCOMPARE(body.at("todoCompanyAnnexList").at(0).at("fileId").as_string(), "old-lic");
    }

    // The form's grids and the waiting view's count whole 260-wide slots of the view's whole width, its side
    // margins of 20 and the scroll bar's room included; their cells stay inside the margins.
    void gridColumns_data() {
        // The expected count is the width divided by 260, rounded down: 519 gives 1, 520 gives 2,
        // 1060 gives 4. Apart from 519, each width would give one column less if the margins were
        // taken off first, as 520 - 40 = 480 holds a single slot, so these rows catch a count made
        // from the inner width.
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("width"); // the scrolling view's
        QTest::addColumn<int>("columns");
        QTest::newRow("form 519") << false << 519 << 1;
        QTest::newRow("form 520") << false << 520 << 2;
        QTest::newRow("form 780") << false << 780 << 3;
        QTest::newRow("form 1060") << false << 1060 << 4;
        QTest::newRow("waiting 540") << true << 540 << 2;
        QTest::newRow("waiting 1040") << true << 1040 << 4;
    }
    void gridColumns() {
        QFETCH(bool, waiting);
        QFETCH(int, width);
        QFETCH(int, columns);
        if (waiting)
            _underReview = application("2", "0");
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller);
        QTRY_VERIFY(waiting ? bool(page->waitingView()) : page->form() && page->form()->isVisible());
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        QWidget *view = waiting ? static_cast<QWidget *>(page->waitingView()) : page->form();
        auto *area = view->findChild<QScrollArea *>();
        QVERIFY(area);
        // The area's width is read in the next step, so the layout has to have settled at the
        // known window size first.
        QVERIFY(testsupport::laidOutAt(_w.app, QSize(1400, 900)));
        // What the window has beyond the area stays the same when it is resized, so it is measured
        // once and added to the wanted width. With an area of 1080 in the window of 1400, a wanted
        // 520 makes a window of 840.
        const QSize size(1400 + width - area->width(), 900);
        _w.app->resize(size);
        QVERIFY(testsupport::laidOutAt(_w.app, size));
        // Guards the calculation above: if the area missed the wanted width, the column counts
        // below would mean nothing.
        QCOMPARE(area->width(), width);
        const QList<ColumnGrid *> grids = view->findChildren<ColumnGrid *>();
        QVERIFY(!grids.isEmpty());
        for (ColumnGrid *grid : grids) {
            QTRY_COMPARE(grid->columns(), columns);
            for (QWidget *cell : grid->cells()) {
                // Cells are children of nested widgets, so their position is translated into the
                // area's coordinates before it is compared with the margins.
                const QRect r(cell->mapTo(area, QPoint()), cell->size());
                // QRect::right() is the last pixel inside the rectangle, hence the strict
                // comparison: in a viewport 520 wide a cell may cover the pixels 20 to 499.
                QVERIFY2(r.left() >= 20 && r.right() < area->viewport()->width() - 20,
                         qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
            }
        }
    }

    // A refused save keeps every value and lets the user send again.
    void refusedSaveKeepsTheForm() {
        _server.setReply("POST", kSave, PlatformReply::envelope(nullptr, 500, QStringLiteral("机构名称已存在")));
        CreateCompanyController controller;
        // The resubmission fills the form, so the checks pass and the save is reached without
        // uploading anything.
        json::object o = application("4.1", "2");
        CreateCompanyPage *page =
            show(CompanyType::externalMediation, &controller,
                 CompanyCreateInfo::fromCompanyReviewInfo(CompanyReviewInfoDetail::fromJson(o)));
        MainInfoWidget *form = nullptr;
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("机构名称已存在")));
        // The second click below needs an enabled button, and the button may come back later than
        // the toast.
        QTRY_VERIFY(form->createButton()->button()->isEnabled());
        // The same object as before: the form was kept and not built anew with copied values.
        QCOMPARE(page->form(), form);
        QCOMPARE(form->licenseNumberField()->text(), kCode);
        // Also restores the reply set in initTestCase(); init() does not do so, and the next test
        // submits as well.
        _server.replyEnvelope("POST", kSave, nullptr);
        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(page->waitingView());
    }

    // The law firm's service areas come from the area selector, opened from the keyboard: the chosen
    // names show in the field and go with the submission; the selector opens again with them ticked.
    void serviceAreasFromTheSelector() {
        // Builds one node of the area tree; a node without children still carries an empty "nodes"
        // array.
        auto area = [](const char *id, const char *text, json::array nodes = {}) {
            return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
        };
        _server.replyEnvelope("GET", QStringLiteral("/user-service/area/getAreaTree"),
                              json::array{area("100000", "中国",
                                               json::array{area("33", "浙江省",
                                                                json::array{area("3301", "杭州市"), area("3302", "宁波市")}),
                                                           area("11", "北京市")})});
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller);
        MainInfoWidget *form = nullptr;
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        upload(form->licenseSlot(), form->licenseFileController(), QStringLiteral("licence.png"));
        QTRY_COMPARE(form->licenseNumberField()->text(), kCode);
        // The short name is not recognised from the licence, so it is typed before the submission.
        form->companyNickNameField()->field()->setText(QStringLiteral("明衡"));
        form->addressField()->setFocus();
        QTest::keyClick(form->addressField(), Qt::Key_Space);
        AreaTreeView *tree = nullptr;
        // The selector can be on screen before its areas have arrived; a valid index for 浙江省 shows
        // that the tree is filled.
        QTRY_VERIFY((tree = _w.app->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree"))) &&
                    tree->indexOfNames({QStringLiteral("浙江省")}).isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->namePoint(tree->indexOfNames({QStringLiteral("浙江省")})));
        auto *confirm = _w.app->findChild<MyButton *>(QStringLiteral("addressSelectConfirm"));
        QVERIFY(confirm);
        _w.shot(QStringLiteral("create_area_selector"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(form->addressField()->text(), QStringLiteral("浙江省"));
        // Ticking the province counts as one area, although two cities lie below it. The
        // submission therefore carries "33" and not "3301" and "3302".
        QCOMPARE(form->selectedAreaList().size(), 1);

        // Opened again, the choice is ticked; closing it changes nothing.
        QTest::mouseClick(form->addressField(), Qt::LeftButton);
        // The tree is looked up anew, because the pointer from the first opening belongs to a
        // selector that has been closed.
        QTRY_VERIFY((tree = _w.app->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree"))) &&
                    tree->indexOfNames({QStringLiteral("浙江省")}).isValid());
        QTRY_COMPARE(tree->indexOfNames({QStringLiteral("浙江省")}).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(_w.app->findChild<MyButton *>(QStringLiteral("addressSelectCancel")), Qt::LeftButton);
        // Waits until the selector is really gone before the form is checked and used again.
        QTRY_VERIFY(!_w.app->findChild<AreaTreeView *>(QStringLiteral("addressSelectTree")));
        QCOMPARE(form->addressField()->text(), QStringLiteral("浙江省"));

        QTest::mouseClick(form->createButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(page->waitingView());
        const auto body = _server.requestsTo(kSave).first().json().as_object();
        QCOMPARE(body.at("serviceAreas").as_string(), "33");
        QCOMPARE(body.at("serviceAreasName").as_string(), "浙江省");
        QCOMPARE(body.at("businessType").as_string(), "2");
    }

    // The form at the smallest window: the button and the fields lie inside the window.
    void smallestWindow() {
        _w.app->resize(667, 375);
        // The margins set in init() take 320 of the width and would leave the page 347 of 667, so
        // they are removed to give it the whole window.
        _w.host->layout()->setContentsMargins(0, 0, 0, 0);
        CreateCompanyController controller;
        CreateCompanyPage *page = show(CompanyType::lawFirm, &controller);
        MainInfoWidget *form = nullptr;
        QTRY_VERIFY((form = page->form()) && form->isVisible());
        QVERIFY(testsupport::laidOutAt(_w.app, QSize(667, 375)));
        // Translated into the window's coordinates, so that a button scrolled or pushed out of the
        // window is noticed.
        const QRect button(form->createButton()->mapTo(_w.app, QPoint()), form->createButton()->size());
        QVERIFY(_w.app->rect().contains(button));
        QVERIFY(form->licenseNumberField()->width() >= 200);
        _w.shot(QStringLiteral("create_form_667x375"));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCreateCompanyPage)
#include "tst_create_company_page.moc"
