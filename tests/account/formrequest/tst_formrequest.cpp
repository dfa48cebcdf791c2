// The one request a member form has out: which answers it takes, and what
// the form shows while a request runs and after it ends.

#include <QPushButton>
#include <QtTest>

#include <map>

#include "account/formrequest.h"
#include "widgets/qprogressindicator.h"

class tst_FormRequest : public QObject
{
    Q_OBJECT

private slots:
    void answersTaken_data();
    void answersTaken();
    void formShowsTheRunningRequest();
};

void tst_FormRequest::answersTaken_data()
{
    // Steps: "start X" starts request X, "answer X" hands in X's answer,
    // "drop" drops the running request. taken: the answers the form took,
    // in order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<bool>("runningAfter");

    QTest::newRow("answer ends the request") << QStringList{"start a", "answer a"} << QStringList{"a"} << false;
    QTest::newRow("no answer yet") << QStringList{"start a"} << QStringList{} << true;
    QTest::newRow("a second answer is ignored")
        << QStringList{"start a", "answer a", "answer a"} << QStringList{"a"} << false;
    QTest::newRow("answer after drop is ignored")
        << QStringList{"start a", "drop", "answer a"} << QStringList{} << false;
    QTest::newRow("dropped answer during a newer request")
        << QStringList{"start a", "drop", "start b", "answer a", "answer b"} << QStringList{"b"} << false;
    QTest::newRow("dropped answer leaves the newer one running")
        << QStringList{"start a", "drop", "start b", "answer a"} << QStringList{} << true;
    QTest::newRow("finished answer during a newer request")
        << QStringList{"start a", "answer a", "start b", "answer a", "answer b"} << QStringList{"a", "b"} << false;
    QTest::newRow("drop with nothing running")
        << QStringList{"drop", "start a", "answer a"} << QStringList{"a"} << false;
}

void tst_FormRequest::answersTaken()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, taken);
    QFETCH(bool, runningAfter);

    QProgressIndicator busy;
    QPushButton send;
    FormRequest request(&busy, &send);
    std::map<QString, quint64> tickets;
    QStringList took;
    for (const QString &step : qAsConst(steps)) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString name = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("start"))
            tickets[name] = request.start();
        else if (verb == QLatin1String("drop"))
            request.drop();
        else if (request.finish(tickets.at(name)))
            took << name;
    }
    QCOMPARE(took, taken);
    QCOMPARE(request.running(), runningAfter);
    QCOMPARE(send.isEnabled(), !runningAfter);
    QCOMPARE(busy.isAnimated(), runningAfter);
}

void tst_FormRequest::formShowsTheRunningRequest()
{
    QWidget form;
    auto *busy = new QProgressIndicator(&form);
    auto *send = new QPushButton(&form);
    busy->hide();
    form.show();
    FormRequest request(busy, send);

    const quint64 ticket = request.start();
    QVERIFY(busy->isVisible());
    QVERIFY(busy->isAnimated());
    QVERIFY(!send->isEnabled());

    request.drop();
    QVERIFY(!busy->isVisible());
    QVERIFY(!busy->isAnimated());
    QVERIFY(send->isEnabled());

    // A form that turned its button off for another reason keeps it off
    // when nothing was running.
    send->setEnabled(false);
    request.drop();
    QVERIFY(!send->isEnabled());
    QVERIFY(!request.finish(ticket));
    QVERIFY(!send->isEnabled());
}

QTEST_MAIN(tst_FormRequest)
#include "tst_formrequest.moc"
