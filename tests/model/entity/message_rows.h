#pragma once
// The message record's tables, shared by the record's own test and by the test of the streaming list
// reader, so that both roads read the same rows.
#include <QtTest>

namespace messagerows {

// Columns: input (a message object with single quotes), content and extras as read (single quotes).
inline void addContentSplit() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extras");
    QTest::newRow("JSON text with extras object")
        << QByteArray("{'content':'{\\'案号\\':\\'A1\\',\\'extras\\':{\\'infoId\\':\\'N1\\'}}'}") << "{'案号':'A1'}" << "{'infoId':'N1'}";
    QTest::newRow("object whose extras is JSON text")
        << QByteArray("{'content':{'a':1,'extras':'{\\'reviewRecordId\\':\\'R\\'}'}}") << "{'a':1}" << "{'reviewRecordId':'R'}";
    QTest::newRow("plain text") << QByteArray("{'content':'您好'}") << "{}" << "{}";
    QTest::newRow("JSON list text") << QByteArray("{'content':'[1,2]'}") << "{}" << "{}";
    QTest::newRow("unreadable extras keep the content whole")
        << QByteArray("{'content':{'a':1,'extras':'not json'}}") << "{'a':1,'extras':'not json'}" << "{}";
    QTest::newRow("extras a number is dropped") << QByteArray("{'content':{'a':1,'extras':5}}") << "{'a':1}" << "{}";
    QTest::newRow("content a number") << QByteArray("{'content':12}") << "{}" << "{}";
    QTest::newRow("no content") << QByteArray("{}") << "{}" << "{}";
}

// Columns: input (a message object the reader refuses).
inline void addFailures() {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("id number") << QByteArray("{'id':1}");
    QTest::newRow("dropped senderName number") << QByteArray("{'senderName':1}");
    QTest::newRow("command number") << QByteArray("{'command':101}");
    QTest::newRow("dropped readFlag boolean") << QByteArray("{'readFlag':true}");
    QTest::newRow("dropped modifyTime list") << QByteArray("{'modifyTime':[]}");
}

} // namespace messagerows
