/*
 * Checks three records around uploaded files: the upload answer, the values recognised from a
 * document, and the annex that refers to a file. Most checks read JSON and compare the text
 * written back, so one comparison covers values, defaults and key order. The records treat numbers
 * differently: a missing size is 0 in an upload answer but null in an annex, and an unusable
 * amount is left out where an unusable size type fails. Annexes are also built from uploads and
 * turned back, which moves the id and the time.
 */
#include <QtTest>

#include "model/entity/file_upload_info.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

class TestFileUploadInfo : public QObject {
    Q_OBJECT
private slots:
    // Reading an upload answer, checked through the writer (which also fixes the key order).
    void uploadInfoReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("written"); // empty: the reader must fail
        // The common end of the expected texts, closing brace included; rows put the id in front
        // of it. The size is 0 here, not null, because the reader fills it in when the key is
        // absent.
        const QString nulls = "'fileName':null,'fileSuffix':null,'fileSize':0,'fileUrl':null,'createTime':null}";
        QTest::newRow("fileId wins over id") << QByteArray("{'fileId':'F','id':'I'}") << "{'id':'F'," + nulls;
        QTest::newRow("only id") << QByteArray("{'id':'I'}") << "{'id':'I'," + nulls;
        // A null fileId counts as absent, so id is used in its place.
        QTest::newRow("fileId null falls back to id") << QByteArray("{'fileId':null,'id':'I'}") << "{'id':'I'," + nulls;
        QTest::newRow("neither") << QByteArray("{}") << "{'id':null," + nulls;
        QTest::newRow("full answer, written in writer order")
            << QByteArray("{'createTime':'2024-01-02','fileUrl':'http://x/a.pdf','fileSize':'2048','fileSuffix':'pdf',"
                          "'fileName':'a','fileId':'F'}")
            << "{'id':'F','fileName':'a','fileSuffix':'pdf','fileSize':2048,'fileUrl':'http://x/a.pdf','createTime':'2024-01-02'}";
        // Cut off, not rounded: 35.9 gives 35.
        QTest::newRow("size as float truncates")
            << QByteArray("{'fileSize':35.9}") << "{'id':null,'fileName':null,'fileSuffix':null,'fileSize':35,'fileUrl':null,'createTime':null}";
        // The fallback to id is for a missing fileId only. A fileId of the wrong type is an error
        // and must not be hidden by a usable id.
        QTest::newRow("fileId number fails even with text id") << QByteArray("{'fileId':5,'id':'I'}") << QString();
        QTest::newRow("fileName number fails") << QByteArray("{'fileName':1}") << QString();
        QTest::newRow("size boolean fails") << QByteArray("{'fileSize':true}") << QString();
        QTest::newRow("size list fails") << QByteArray("{'fileSize':[1]}") << QString();
    }
    void uploadInfoReads() {
        QFETCH(QByteArray, input);
        QFETCH(QString, written);
        // Parsed before the exception check, so only the reader itself can satisfy it.
        const json::object o = obj(input.constData());
        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, FileUploadInfo::fromJson(o));
            return;
        }
        const FileUploadInfo info = FileUploadInfo::fromJson(o);
        QCOMPARE(dump(info.toJson()), written);
        // Written files read back unchanged: the id sits under "id".
        QCOMPARE(FileUploadInfo::fromJson(info.toJson()), info);
    }

    void builtFileHasNoSize() {
        FileUploadInfo built;
        built.id = "F";
        built.fileSuffix = "jpg";
        // A record built in code has no size at all and writes null, while one read from JSON
        // without the key gets 0. The optional keeps "not known" apart from "zero".
        QVERIFY(!built.fileSize);
        QCOMPARE(dump(built.toJson()),
                 QString("{'id':'F','fileName':null,'fileSuffix':'jpg','fileSize':null,'fileUrl':null,'createTime':null}"));
    }

    void docOcrAmount_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("hasAmount");
        QTest::addColumn<double>("amount");
        QTest::newRow("number") << QByteArray("{'amount':120}") << true << 120.0;
        QTest::newRow("fraction") << QByteArray("{'amount':120.5}") << true << 120.5;
        // Blanks around the number are tolerated, so ' 88.25 ' gives 88.25.
        QTest::newRow("numeric text") << QByteArray("{'amount':' 88.25 '}") << true << 88.25;
        QTest::newRow("unparsable text") << QByteArray("{'amount':'一百元'}") << false << 0.0;
        // The amount never fails the record in these rows: a boolean or an object just leaves it
        // empty, whereas the same types for a file size throw.
        QTest::newRow("boolean") << QByteArray("{'amount':true}") << false << 0.0;
        QTest::newRow("object") << QByteArray("{'amount':{}}") << false << 0.0;
        QTest::newRow("absent") << QByteArray("{'caseNo':'(2024)京01民初1号'}") << false << 0.0;
    }
    void docOcrAmount() {
        QFETCH(QByteArray, input);
        QFETCH(bool, hasAmount);
        QFETCH(double, amount);
        const DocOcrInfo d = DocOcrInfo::fromJson(obj(input.constData()));
        QCOMPARE(d.amount.has_value(), hasAmount);
        // The amount may be read only when present; the 0.0 in the other rows is a filler and is
        // not compared.
        if (hasAmount)
            QCOMPARE(*d.amount, amount);
    }

    void docOcrTextsAreStrict() {
        // The leniency is limited to the amount. The text fields of the same record refuse a
        // number or a list.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, DocOcrInfo::fromJson(obj("{'caseNo':12}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, DocOcrInfo::fromJson(obj("{'arriveTime':[]}")));
        const DocOcrInfo d = DocOcrInfo::fromJson(obj("{'caseNo':'A1','arriveTime':'2024-05-06'}"));
        QCOMPARE(d.caseNo, QString("A1"));
        QCOMPARE(d.arriveTime, QString("2024-05-06"));
    }

    void annexReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("written"); // empty: the reader must fail
        // Together, head, a size, tail and a type code form the full written annex, so the short
        // rows vary just these two values.
        const QString head = "{'caseId':null,'createTime':null,'fileId':null,'fileName':null,'fileSize':";
        const QString tail = ",'fileSuffix':null,'fileUrl':null,'id':null,'modifyTime':null,'modifyUserId':null,'modifyUserName':null,'typeCode':";
        QTest::newRow("size text") << QByteArray("{'fileSize':'2048'}") << head + "2048" + tail + "null}";
        QTest::newRow("size float truncates") << QByteArray("{'fileSize':2048.9}") << head + "2048" + tail + "null}";
        QTest::newRow("size non-numeric text is null") << QByteArray("{'fileSize':'big'}") << head + "null" + tail + "null}";
        // Text has to be a whole number, so '20.5' gives null, while the JSON number 2048.9 above
        // is cut to 2048.
        QTest::newRow("size decimal text is null") << QByteArray("{'fileSize':'20.5'}") << head + "null" + tail + "null}";
        QTest::newRow("size absent is null") << QByteArray("{}") << head + "null" + tail + "null}";
        QTest::newRow("licence code round trips") << QByteArray("{'typeCode':'1111'}") << head + "null" + tail + "'1111'}";
        QTest::newRow("id card front") << QByteArray("{'typeCode':'1211'}") << head + "null" + tail + "'1211'}";
        QTest::newRow("id card back") << QByteArray("{'typeCode':'1221'}") << head + "null" + tail + "'1221'}";
        // A code without a type is not carried along: '9999' is read without an error and is gone
        // when the annex is written.
        QTest::newRow("unknown code writes null") << QByteArray("{'typeCode':'9999'}") << head + "null" + tail + "null}";
        QTest::newRow("code with blank is unknown") << QByteArray("{'typeCode':'1111 '}") << head + "null" + tail + "null}";
        // The input runs in exactly the reverse of the written order, and its texts differ from
        // one another, so a mix-up of two keys would show.
        QTest::newRow("every field, written in order")
            << QByteArray("{'typeCode':'1111','modifyUserName':'王五','modifyUserId':'u','modifyTime':'m','id':'i','fileUrl':'url',"
                          "'fileSuffix':'png','fileSize':1,'fileName':'n','fileId':'f','createTime':'c','caseId':'k'}")
            << QString("{'caseId':'k','createTime':'c','fileId':'f','fileName':'n','fileSize':1,'fileSuffix':'png','fileUrl':'url',"
                       "'id':'i','modifyTime':'m','modifyUserId':'u','modifyUserName':'王五','typeCode':'1111'}");
        QTest::newRow("size boolean fails") << QByteArray("{'fileSize':false}") << QString();
        QTest::newRow("size object fails") << QByteArray("{'fileSize':{}}") << QString();
        QTest::newRow("typeCode number fails") << QByteArray("{'typeCode':1111}") << QString();
        QTest::newRow("modifyUserName list fails") << QByteArray("{'modifyUserName':['a']}") << QString();
    }
    void annexReads() {
        QFETCH(QByteArray, input);
        QFETCH(QString, written);
        const json::object o = obj(input.constData());
        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CommonAnnex::fromJson(o));
            return;
        }
        QCOMPARE(dump(CommonAnnex::fromJson(o).toJson()), written);
    }

    void annexFromUploadKeepsTimeInModifyTime() {
        const FileUploadInfo upload = FileUploadInfo::fromJson(
            obj("{'fileId':'F','fileName':'licence','fileSuffix':'jpg','fileUrl':'u','fileSize':9,'createTime':'2024-03-04'}"));
        // The upload's id becomes the annex's fileId, and the annex's own id stays null, as do the
        // case and user fields. The type comes from the argument and is written as '1221'.
        const CommonAnnex annex = CommonAnnex::fromUploadInfo(upload, AnnexType::corporateIdCardBack);
        QCOMPARE(dump(annex.toJson()),
                 QString("{'caseId':null,'createTime':null,'fileId':'F','fileName':'licence','fileSize':9,'fileSuffix':'jpg',"
                         "'fileUrl':'u','id':null,'modifyTime':'2024-03-04','modifyUserId':null,'modifyUserName':null,'typeCode':'1221'}"));
        // The way back takes the id from fileId and keeps the size, but does not restore the time,
        // so the result is not equal to the upload it started from.
        const FileUploadInfo back = annex.toFileUploadInfo();
        QCOMPARE(back.id, QString("F"));
        QCOMPARE(back.fileSize, 9);
        QVERIFY(!back.createTime); // the upload's time went to modifyTime
    }

    void annexTypeCodes() {
        QCOMPARE(getAnnexTypeCode(std::nullopt), std::nullopt);
        QCOMPARE(getAnnexTypeCode(AnnexType(42)), std::nullopt); // never read past the table
        QCOMPARE(getAnnexType(std::nullopt), std::nullopt);
        // Type to code and back must give the same type. Together with the rows of
        // annexReads_data(), which fix the codes themselves, this keeps both directions in step.
        for (AnnexType t : {AnnexType::businessLicense, AnnexType::corporateIdCardFront, AnnexType::corporateIdCardBack})
            QCOMPARE(getAnnexType(getAnnexTypeCode(t)), t);
    }
};

QTEST_GUILESS_MAIN(TestFileUploadInfo)
#include "tst_file_upload_info.moc"
