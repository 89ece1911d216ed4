// An exception that escapes a test function fails that function with its text,
// and the binary goes on to the next: run on a small test class of its own in
// a second process of this binary, whose report is read back.

#include "EscapedExceptions.h"
#include "data/Refusal.h"

#include <QProcess>
#include <QTest>

using namespace vxr;

namespace {

const char *const kDemo = "VXR_ESCAPED_DEMO";

// A service call that throws, then a function after it.
class EscapeDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serviceThrows();
    void nextFunction();
};

void EscapeDemo::serviceThrows()
try {
    throw Refusal(QStringLiteral("储值卡余额不足"));
}
VXR_FAIL_ON_ESCAPE

void EscapeDemo::nextFunction()
try {
    QVERIFY(true);
}
VXR_FAIL_ON_ESCAPE

} // namespace

class TestEscaped : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapedExceptionFailsAndTheNextFunctionRuns();
};

void TestEscaped::escapedExceptionFailsAndTheNextFunctionRuns()
{
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDemo), QStringLiteral("1"));
    demo.setProcessEnvironment(env);
    demo.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(demo.waitForFinished(60000));
    const QString report = QString::fromUtf8(demo.readAllStandardOutput());
    // One failure, the exit code Qt Test gives for it.
    QCOMPARE(demo.exitCode(), 1);
    QVERIFY2(report.contains(QStringLiteral("FAIL!  : EscapeDemo::serviceThrows() an exception "
                                            "escaped the test function: 储值卡余额不足")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("PASS   : EscapeDemo::nextFunction()")),
             qPrintable(report));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kDemo)) {
        EscapeDemo demo;
        return QTest::qExec(&demo, 1, argv);
    }
    TestEscaped test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_escaped.moc"
