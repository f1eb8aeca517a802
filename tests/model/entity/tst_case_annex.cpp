#include <QtTest>

#include "model/entity/case_annex.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

Q_DECLARE_METATYPE(std::optional<CaseAnnexType>)
Q_DECLARE_METATYPE(std::optional<CaseAnnexSubtype>)

class TestCaseAnnex : public QObject {
    Q_OBJECT
private slots:
    void written_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::optional<CaseAnnexType>>("type");
        QTest::addColumn<std::optional<CaseAnnexSubtype>>("subtype");
        QTest::addColumn<QString>("written");
        QTest::newRow("full file, filing receipt")
            << QByteArray("{'fileId':'F','fileName':'收据','fileSuffix':'pdf','fileUrl':'u','fileSize':77,'createTime':'t'}")
            << std::optional(CaseAnnexType::registerCase) << std::optional(CaseAnnexSubtype::receipt)
            << "{'caseId':null,'createTime':null,'fileId':'F','fileName':'收据','fileSize':77,'fileSuffix':'pdf','fileUrl':'u',"
               "'id':null,'modifyTime':'t','modifyUserId':null,'modifyUserName':null,'subtype':'203','type':'2'}";
        QTest::newRow("no size, no time, no codes")
            << QByteArray("{'id':'F'}") << std::optional<CaseAnnexType>() << std::optional<CaseAnnexSubtype>()
            << "{'caseId':null,'createTime':null,'fileId':'F','fileName':null,'fileSize':0,'fileSuffix':null,'fileUrl':null,"
               "'id':null,'modifyTime':null,'modifyUserId':null,'modifyUserName':null,'subtype':null,'type':null}";
    }
    void written() {
        QFETCH(QByteArray, file);
        QFETCH(std::optional<CaseAnnexType>, type);
        QFETCH(std::optional<CaseAnnexSubtype>, subtype);
        QFETCH(QString, written);
        QCOMPARE(dump(CaseAnnex(FileUploadInfo::fromJson(obj(file.constData())), type, subtype).toJson()), written);
    }

    void builtFileWithoutSizeWritesZero() {
        FileUploadInfo file;
        file.id = "F"; // built by a page: size null
        QCOMPARE(CaseAnnex(file, CaseAnnexType::other, CaseAnnexSubtype::other).toJson().at("fileSize"), json::value(0));
    }

    // Every code of both tables, including the ones the two families share.
    void codes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeCode");
        const QStringList typeCodes{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                    "11", "12", "13", "14", "15", "16", "1", "2", "3"};
        for (int i = 0; i < typeCodes.size(); ++i)
            QTest::newRow(qPrintable("type " + QString::number(i))) << i << typeCodes[i];
    }
    void codes() {
        QFETCH(int, type);
        QFETCH(QString, typeCode);
        const auto code = getCaseAnnexTypeCode(CaseAnnexType(type));
        QCOMPARE(code, typeCode);
    }

    void subtypeCodes_data() {
        QTest::addColumn<int>("subtype");
        QTest::addColumn<QString>("code");
        const QStringList codes{"0",    "101",  "201",  "202",  "203",  "301",  "401",  "402", "501", "601", "602",
                                "701",  "801",  "901",  "902",  "903",  "1001", "1101", "1201", "1202", "1301", "1303",
                                "1401", "1501", "1503", "1601", "101",  "102",  "201",  "301",  "302"};
        for (int i = 0; i < codes.size(); ++i)
            QTest::newRow(qPrintable("subtype " + QString::number(i))) << i << codes[i];
    }
    void subtypeCodes() {
        QFETCH(int, subtype);
        QFETCH(QString, code);
        const auto s = CaseAnnexSubtype(subtype);
        QCOMPARE(getCaseAnnexSubtypeCode(s), code);
        // A subtype's code is its type's code times 100 plus a running number.
        const auto type = caseAnnexSubtypeType(s);
        QVERIFY(type);
        if (s != CaseAnnexSubtype::other)
            QCOMPARE(code.toInt() / 100, getCaseAnnexTypeCode(type)->toInt());
    }

    void outsideTheTablesIsNull() {
        QCOMPARE(getCaseAnnexTypeCode(std::nullopt), std::nullopt);
        QCOMPARE(getCaseAnnexSubtypeCode(std::nullopt), std::nullopt);
        QCOMPARE(getCaseAnnexTypeCode(CaseAnnexType(20)), std::nullopt);
        QCOMPARE(getCaseAnnexSubtypeCode(CaseAnnexSubtype(-1)), std::nullopt);
        QCOMPARE(caseAnnexSubtypeType(CaseAnnexSubtype(31)), std::nullopt);
    }

    void sharedCodesAreTexts() {
        const FileUploadInfo f;
        const json::object a = CaseAnnex(f, CaseAnnexType::mediated, CaseAnnexSubtype::mediatedDoc).toJson();
        const json::object b = CaseAnnex(f, CaseAnnexType::disagreeToRegisterCase, CaseAnnexSubtype::disagreeToRegisterCase).toJson();
        QCOMPARE(a.at("type"), b.at("type"));
        QCOMPARE(a.at("subtype"), b.at("subtype"));
        const json::object c = CaseAnnex(f, CaseAnnexType::executionOfJudgment, CaseAnnexSubtype::externalMediationNotarization).toJson();
        QCOMPARE(c.at("type"), json::value("10"));
        QCOMPARE(c.at("subtype"), json::value("301"));
    }
};

QTEST_GUILESS_MAIN(TestCaseAnnex)
#include "tst_case_annex.moc"
