#pragma once
// The package record's table, shared by the record's own test and by the test of the streaming list
// reader, so that both roads read the same rows.
#include <QtTest>

namespace packagerows {

// Columns: input (a package object with single quotes), fails (the reader refuses it).
inline void add() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("fails");
    QTest::newRow("full package")
        << QByteArray("{'id':'P','batchNo':'B','pkgName':'包一','pkgMaxSize':'50','pkgSize':12.7,'creditorName':'银行',"
                      "'areaName':'朝阳','jurisdictions':'北京-朝阳','averageDisposalAmount':'3000.5','amountOfAppointment':10,"
                      "'caseCommission':'8%','claimableFlag':true,'caseInfoList':[{'caseId':'C1'}],"
                      "'mediateIndexList':[{'any':'thing'}],'projectEvidenceSampleFile':{'id':'s','sampleFileId':'SF',"
                      "'sampleFileName':'样本','sampleFileSuffix':'pdf','sampleFileUrl':'u'},'applyStatus':'4',"
                      "'delegationEndTime':'2025-01-01'}")
        << false;
    QTest::newRow("mediation entry as text fails") << QByteArray("{'mediateIndexList':['x']}") << true;
    QTest::newRow("mediation entry the external reader rejects fails")
        << QByteArray("{'mediateIndexList':[{'caseNo':7}]}") << true;
    QTest::newRow("dropped lawyerName number fails") << QByteArray("{'lawyerName':5}") << true;
    QTest::newRow("size as boolean fails") << QByteArray("{'pkgSize':true}") << true;
    QTest::newRow("claimable as text fails") << QByteArray("{'claimableFlag':'true'}") << true;
    QTest::newRow("sample as list fails") << QByteArray("{'projectEvidenceSampleFile':[]}") << true;
    QTest::newRow("sample url number fails") << QByteArray("{'projectEvidenceSampleFile':{'sampleFileUrl':1}}") << true;
    QTest::newRow("apply status number fails") << QByteArray("{'applyStatus':4}") << true;
}

} // namespace packagerows
