#pragma once
// The case row's table, shared by the record's own test and by the test of the streaming list
// reader, so that both roads read the same rows.
#include <QtTest>

namespace caserows {

// Columns: input (a case row with single quotes), fails, isRepayment, sueAmount.
inline void add() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("isRepayment");
    QTest::addColumn<double>("sueAmount");
    QTest::newRow("full row")
        << QByteArray("{'id':'1','partyACoName':'银行','caseId':'C','status':'2','litigationStatus':'421','debtorName':'张三',"
                      "'debtorDomicileArea':'北京','isRepayment':true,'closeCaseStatus':7,'reviewStatus':false,"
                      "'sueAmount':'1000.5','lawyerId':'L','disposalLawyerId':'D'}")
        << false << true << 1000.5;
    QTest::newRow("no repayment flag is false") << QByteArray("{}") << false << false << 0.0;
    QTest::newRow("amount letters is 0") << QByteArray("{'sueAmount':'abc'}") << false << false << 0.0;
    QTest::newRow("repayment as text fails") << QByteArray("{'isRepayment':'1'}") << true << false << 0.0;
    QTest::newRow("repayment as number fails") << QByteArray("{'isRepayment':1}") << true << false << 0.0;
    QTest::newRow("dropped status number fails") << QByteArray("{'status':2}") << true << false << 0.0;
    QTest::newRow("dropped id list fails") << QByteArray("{'id':[]}") << true << false << 0.0;
    QTest::newRow("stage as number fails") << QByteArray("{'litigationStatus':412}") << true << false << 0.0;
}

} // namespace caserows
