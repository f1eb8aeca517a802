#include <QtTest>

#include "model/entity/case_doc_template_info.h"
#include "model/entity/record_fixture.h"

using fixture::obj;

class TestCaseDocTemplateInfo : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<std::optional<QString>>("docName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("template prefers title name")
            << QByteArray("{'isTemplate':true,'titleName':'起诉状','name':'诉状模板','fileSuffix':'docx'}")
            << std::optional<QString>("起诉状") << "起诉状.docx";
        QTest::newRow("template without title uses name")
            << QByteArray("{'isTemplate':true,'name':'诉状模板','fileSuffix':'docx'}")
            << std::optional<QString>("诉状模板") << "诉状模板.docx";
        QTest::newRow("template without both is empty")
            << QByteArray("{'isTemplate':true,'fileSuffix':'pdf'}") << std::optional<QString>("") << ".pdf";
        QTest::newRow("non-template uses name")
            << QByteArray("{'isTemplate':false,'titleName':'T','name':'身份证','fileSuffix':'jpg'}")
            << std::optional<QString>("身份证") << "身份证.jpg";
        QTest::newRow("non-template without suffix ends in dot")
            << QByteArray("{'name':'合同'}") << std::optional<QString>("合同") << "合同.";
        QTest::newRow("non-template without name has none")
            << QByteArray("{'titleName':'T','fileSuffix':'pdf'}") << std::optional<QString>() << ".pdf";
    }
    void names() {
        QFETCH(QByteArray, input);
        QFETCH(std::optional<QString>, docName);
        QFETCH(QString, fileName);
        const auto d = CaseDocTemplateDetail::fromJson(obj(input.constData()));
        QCOMPARE(d.docName(), docName);
        QCOMPARE(d.fileName(), fileName);
    }

    void detailReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("need");
        QTest::newRow("need '1' ticks") << QByteArray("{'need':'1'}") << false << true;
        QTest::newRow("need number 1 does not") << QByteArray("{'need':1}") << false << false;
        QTest::newRow("need '0'") << QByteArray("{'need':'0'}") << false << false;
        QTest::newRow("need absent") << QByteArray("{}") << false << false;
        QTest::newRow("unchecked keys of any kind")
            << QByteArray("{'createUserId':1,'createUserName':[],'modifyUserId':{},'modifyUserName':true,'fileSize':'12'}")
            << false << false;
        QTest::newRow("fileSize boolean fails") << QByteArray("{'fileSize':true}") << true << false;
        QTest::newRow("isTemplate text fails") << QByteArray("{'isTemplate':'true'}") << true << false;
        QTest::newRow("name number fails") << QByteArray("{'name':5}") << true << false;
        QTest::newRow("dropped parentCode number fails") << QByteArray("{'parentCode':5}") << true << false;
        QTest::newRow("dropped createTime list fails") << QByteArray("{'createTime':[]}") << true << false;
    }
    void detailReads() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(bool, need);
        const json::object o = obj(input.constData());
        if (fails)
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseDocTemplateDetail::fromJson(o));
        else
            QCOMPARE(CaseDocTemplateDetail::fromJson(o).need, need);
    }

    void groupReads_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("documents"); // -1: the reader must fail
        QTest::newRow("two documents")
            << QByteArray("{'id':'g','name':'证据','level':'1','sort':2,'need':1,'isTemplate':null,'children':'x',"
                          "'isDetail':true,'evidenceDetails':[{'id':'a','fileId':'F'},{'id':'b'}]}")
            << 2;
        QTest::newRow("details missing") << QByteArray("{'name':'证据'}") << 0;
        QTest::newRow("details not a list") << QByteArray("{'evidenceDetails':{'id':'a'}}") << 0;
        QTest::newRow("level letters still reads") << QByteArray("{'level':'abc'}") << 0;
        QTest::newRow("level boolean fails") << QByteArray("{'level':true}") << -1;
        QTest::newRow("sort object fails") << QByteArray("{'sort':{}}") << -1;
        QTest::newRow("isTemplate text fails") << QByteArray("{'isTemplate':'1'}") << -1;
        QTest::newRow("isDetail number fails") << QByteArray("{'isDetail':0}") << -1;
        QTest::newRow("code number fails") << QByteArray("{'code':0}") << -1;
        QTest::newRow("detail element text fails") << QByteArray("{'evidenceDetails':['a']}") << -1;
        QTest::newRow("bad detail fails the group") << QByteArray("{'evidenceDetails':[{'fileSize':[]}]}") << -1;
    }
    void groupReads() {
        QFETCH(QByteArray, input);
        QFETCH(int, documents);
        const json::object o = obj(input.constData());
        if (documents < 0) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CaseDocTemplateInfo::fromJson(o));
            return;
        }
        const auto g = CaseDocTemplateInfo::fromJson(o);
        QCOMPARE(g.evidenceDetails.size(), documents);
        if (documents == 2) {
            QCOMPARE(g.name, QString("证据"));
            QCOMPARE(g.evidenceDetails[0].fileId, QString("F"));
            QCOMPARE(g.evidenceDetails[1].id, QString("b"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCaseDocTemplateInfo)
#include "tst_case_doc_template_info.moc"
