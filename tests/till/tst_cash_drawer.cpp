// The cash drawer on the receipt printer: the kick reaches the queue only after
// postings that handled cash and only when the drawer hangs on that printer; a
// queue that cannot be reached is said and nothing else happens. The real
// sender's lp command line, and lp itself stood in for by a script.

#include "MessageRecorder.h"
#include "till/CashDrawer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

// The explicit length of 5 is needed because the third byte is zero, and a plain C-string
// constructor would stop there and keep only two bytes.
const QByteArray kKick("\x1b\x70\x00\x19\xfa", 5);

// A raw queue that writes what it gets into a file, as a CUPS queue with a
// file device would.
RawSender fileQueue(const QString &path)
{
    // Captures the path by value and opens the file anew on each send, so the sender outlives the
    // caller's string. A path in a folder that does not exist makes open fail, and the thrown text
    // becomes the detail of the drawer's message.
    return [path](const QByteArray &bytes) {
        QFile file(path);
        // Append rather than truncate, so a second kick would show as ten bytes instead of
        // replacing the first.
        if (!file.open(QIODevice::Append))
            throw std::runtime_error("cannot open the queue file");
        file.write(bytes);
    };
}

// A file that was never created reads as an empty array, so "nothing queued" compares equal to
// QByteArray() without a separate existence check.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for lp: writes its arguments and its standard input beside it,
// and fails with lp's own words when told to.
QString fakeLp(const QTemporaryDir &dir, bool fails)
{
    const QString path = dir.filePath(QStringLiteral("lp"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\n");
    // printf writes one argument per line into the args file, for example "-d\nReceipt\n…"; cat
    // copies everything the sender pipes in into the stdin file. Both paths sit inside single
    // quotes in the script.
    script.write(QStringLiteral("printf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n")
                         .arg(dir.filePath(QStringLiteral("args")),
                              dir.filePath(QStringLiteral("stdin")))
                         .toUtf8());
    // The failure lines come after the recording lines, so a failing run still leaves args and
    // stdin behind before writing to stderr and exiting with 1.
    if (fails)
        script.write("echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    script.close();
    // Without the owner's execute bit the sender could not start the script. An empty return (the
    // script could not be written) is what lpSendsTheBytesRaw checks for.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TstCashDrawer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kickAfterPosting_data();
    void kickAfterPosting();
    void openOnDemand_data();
    void openOnDemand();
    void lpCommandLine();
    void lpSendsTheBytesRaw();
    void lpFailureIsSaid_data();
    void lpFailureIsSaid();
};

void TstCashDrawer::kickAfterPosting_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("queueWorks");
    QTest::addColumn<QByteArray>("queued");
    QTest::addColumn<QStringList>("messages");

    // Built the same way the drawer builds it, with the thrown runtime_error text as the detail.
    const QString failed = Messages::withDetail(CashDrawer::OpenError,
                                                QStringLiteral("cannot open the queue file"));
    QTest::newRow("cash taken") << "59.7" << true << true << kKick << QStringList();
    // A negative amount (cash paid out) kicks just like cash taken in; only zero does not.
    QTest::newRow("cash refunded") << "-20" << true << true << kKick << QStringList();
    QTest::newRow("no cash") << "0" << true << true << QByteArray() << QStringList();
    QTest::newRow("drawer elsewhere") << "59.7" << false << true << QByteArray() << QStringList();
    QTest::newRow("queue unreachable")
            << "59.7" << true << false << QByteArray() << QStringList { failed };
    // Without cash the queue is not even tried: nothing to say.
    QTest::newRow("no cash, queue unreachable")
            << "0" << true << false << QByteArray() << QStringList();
}

void TstCashDrawer::kickAfterPosting()
{
    QFETCH(QString, cash);
    QFETCH(bool, attached);
    QFETCH(bool, queueWorks);
    QFETCH(QByteArray, queued);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString queue = dir.filePath(QStringLiteral("receipt-queue"));
    MessageRecorder recorder;
    // When the queue should fail, the sender writes into a missing folder, so the real queue path
    // stays empty and contents() gives an empty array.
    CashDrawer drawer(
            recorder, [attached] { return attached; },
            fileQueue(queueWorks ? queue : dir.filePath(QStringLiteral("no/such/folder"))));
    drawer.afterPosting(Money::parseOrRefuse(cash));
    QCOMPARE(contents(queue), queued);
    QCOMPARE(recorder.shown(), messages);
}

void TstCashDrawer::openOnDemand_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("settingsReadable");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QByteArray>("queued");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("attached") << true << true << true << kKick << QStringList();
    QTest::newRow("not attached") << false << true << false << QByteArray()
                                  << QStringList { CashDrawer::NotAttached };
    // When the attached callback throws, the expected message is OpenError alone, with no detail
    // appended.
    QTest::newRow("settings unreadable")
            << true << false << false << QByteArray() << QStringList { CashDrawer::OpenError };
}

void TstCashDrawer::openOnDemand()
{
    QFETCH(bool, attached);
    QFETCH(bool, settingsReadable);
    QFETCH(bool, opened);
    QFETCH(QByteArray, queued);
    QFETCH(QStringList, messages);

    QTemporaryDir dir;
    const QString queue = dir.filePath(QStringLiteral("receipt-queue"));
    MessageRecorder recorder;
    CashDrawer drawer(
            recorder,
            [=] {
                if (!settingsReadable)
                    throw std::runtime_error("unreadable");
                return attached;
            },
            fileQueue(queue));
    // open() answers whether the kick was sent: false both when the drawer is elsewhere and when
    // the settings cannot be read.
    QCOMPARE(drawer.open(), opened);
    QCOMPARE(contents(queue), queued);
    QCOMPARE(recorder.shown(), messages);
}

void TstCashDrawer::lpCommandLine()
{
    // The order is fixed: the queue after -d, then -o raw, then -t drawer.
    QCOMPARE(LpRawSender::arguments(QStringLiteral("Receipt-80")),
             (QStringList { QStringLiteral("-d"), QStringLiteral("Receipt-80"),
                            QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"),
                            QStringLiteral("drawer") }));
}

void TstCashDrawer::lpSendsTheBytesRaw()
{
    QTemporaryDir dir;
    const QString lp = fakeLp(dir, false);
    QVERIFY(!lp.isEmpty());
    MessageRecorder recorder;
    CashDrawer drawer(
            recorder, [] { return true; }, LpRawSender(QStringLiteral("Receipt"), lp));
    QVERIFY(drawer.open());
    // Each line of the args file is one argument exactly as arguments() builds it, so the script
    // got the same command line.
    QCOMPARE(contents(dir.filePath(QStringLiteral("args"))),
             QByteArray("-d\nReceipt\n-o\nraw\n-t\ndrawer\n"));
    // The kick bytes reach lp's standard input unchanged, zero byte included.
    QCOMPARE(contents(dir.filePath(QStringLiteral("stdin"))), kKick);
    QCOMPARE(recorder.shown(), QStringList());
}

void TstCashDrawer::lpFailureIsSaid_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("detail");

    QTest::newRow("lp refuses") << "Receipt"
                                << "fake"
                                << "lp: The printer or class does not exist.";
    // With an empty queue name the expected detail is not the script's stderr, so the script's own
    // words are not what is reported.
    QTest::newRow("no receipt printer") << ""
                                        << "fake"
                                        << "没有小票打印机（默认打印机）。";
    // The program path does not exist, so the detail comes from starting the process, not from lp.
    QTest::newRow("no lp") << "Receipt"
                           << "missing"
                           << "execvp: No such file or directory";
}

void TstCashDrawer::lpFailureIsSaid()
{
    QFETCH(QString, queue);
    QFETCH(QString, program);
    QFETCH(QString, detail);

    QTemporaryDir dir;
    const QString lp = program == QLatin1String("fake")
            ? fakeLp(dir, true)
            : dir.filePath(QStringLiteral("no-such-lp"));
    MessageRecorder recorder;
    CashDrawer drawer(
            recorder, [] { return true; }, LpRawSender(queue, lp));
    // A cash amount of 10 makes the drawer try the queue, so each failure shows up as exactly one
    // message.
    drawer.afterPosting(Money::fromWhole(10));
    QCOMPARE(recorder.shown(), QStringList { Messages::withDetail(CashDrawer::OpenError, detail) });
}

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstCashDrawer)
#include "tst_cash_drawer.moc"
