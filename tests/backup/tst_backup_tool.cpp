// vxr-backup as a shop owner runs it: a backup, the list, a restore, and what
// it says and returns when something is wrong.

#include "BackupFixture.h"
#include "FileModes.h"
#include "data/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Result of one run of the tool. exitCode stays -1 when the run does not finish within two minutes
// or ends abnormally, so a hang or crash never compares equal to 0, 1 or 2.
struct Run
{
    int exitCode = -1;
    // Standard output followed by standard error, so a test can look for a message without knowing
    // which stream carries it.
    QString output;
};

// Runs the tool in the folder of the database, with this process's environment
// (the test cluster's libpq settings) and any changes given.
Run runTool(const BackupShop &shop, QStringList arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // A file shop names its database file as the last argument. A server shop instead gets
    // --server and reaches its database through the libpq environment. With --help no path is
    // added, so {"--help"} runs as "--dir <folder> --help".
    const bool file = shop.isFileKind();
    if (!file)
        arguments.prepend(QStringLiteral("--server"));
    if (file && !arguments.contains(QStringLiteral("--help")))
        arguments << shop.t.settings().filePath;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(shop.dir.path());
    process.start(QStringLiteral(VXR_BACKUP_PATH),
                  QStringList { QStringLiteral("--dir"), shop.settings.folder } + arguments);
    Run run;
    // On a timeout the run keeps exitCode -1 and empty output.
    if (!process.waitForFinished(120000))
        return run;
    run.output =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // exitCode() only has meaning after a normal exit.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

QString extension(const BackupShop &shop)
{
    // Backups of a file database end in .vxr and server dumps in .dump; the expected names below
    // are built from this.
    return shop.isFileKind() ? QStringLiteral(".vxr") : QStringLiteral(".dump");
}

} // namespace

class TestBackupTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void helpAndWrongArguments_data();
    void helpAndWrongArguments();
    void backupListAndRestore();
};

// Each row gives the arguments, the expected exit code (0 for help, 2 for a command line the tool
// rejects) and a piece of text the output must contain.
void TestBackupTool::helpAndWrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("help") << QStringList { QStringLiteral("--help") } << 0
                          << QStringLiteral("--restore <BACKUP>");
    QTest::newRow("keep of none") << QStringList { QStringLiteral("--keep"), QStringLiteral("0") }
                                  << 2 << QStringLiteral("--keep 必须是不小于 1 的整数。");
    QTest::newRow("list and restore at once")
            << QStringList { QStringLiteral("--list"), QStringLiteral("--restore"),
                             QStringLiteral("x.vxr") }
            << 2 << QStringLiteral("参数不正确。");
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--now") } << 2
                                    << QStringLiteral("Unknown option 'now'");
}

void TestBackupTool::helpAndWrongArguments()
{
    QFETCH(QStringList, arguments);
    BackupShop shop;
    const Run run = runTool(shop, arguments);
    QTEST(run.exitCode, "exitCode");
    QFETCH(QString, said);
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    // Neither help nor a rejected command line creates the backup folder.
    QVERIFY(!QFileInfo::exists(shop.settings.folder));
}

void TestBackupTool::backupListAndRestore()
{
    // The tool runs with this umask, which leaves new files readable by everyone.
    const ScopedUmask umask(022);
    BackupShop shop;
    Run run = runTool(shop, {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QStringList made =
            QDir(shop.settings.folder)
                    .entryList({ QStringLiteral("VXR_Member-*") + extension(shop) });
    // Exactly one VXR_Member-* file with the shop's extension exists after one run.
    QCOMPARE(made.size(), 1);
    const QString backup = QDir(shop.settings.folder).filePath(made.first());
    QVERIFY(run.output.contains(QStringLiteral("备份完成，已通过验证：")
                                + QDir::toNativeSeparators(backup)));
    // The .verified file beside a backup marks it as verified. The copy made below has none and is
    // listed as 未验证.
    QVERIFY(QFileInfo::exists(backup + QStringLiteral(".verified")));
    // Under umask 022 a new folder would be 755 and a new file 644, so 700 and 600 show that the
    // tool sets these modes itself.
    QCOMPARE(modeOf(shop.settings.folder), QStringLiteral("700"));
    QCOMPARE(modeOf(backup), QStringLiteral("600"));
    QCOMPARE(modeOf(backup + QStringLiteral(".verified")), QStringLiteral("600"));

    // Listed with its time, size and result; a copy without a record beside it.
    const QString copy =
            QDir(shop.settings.folder)
                    .filePath(QStringLiteral("VXR_Member-20200101-080000") + extension(shop));
    // The copy has the backup's content but no .verified file, and its name carries an older
    // stamp.
    QVERIFY(QFile::copy(backup, copy));
    run = runTool(shop, { QStringLiteral("--list") });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A first line, then one line per backup, newest first: the real backup, then the 2020 copy.
    QCOMPARE(lines.size(), 3);
    const BackupEntry newest = shop.service().list().first();
    // Each entry line holds the time, the size right-justified to 10 characters, the status and
    // the file name, separated by two spaces.
    QCOMPARE(lines[1],
             newest.timeText() + QStringLiteral("  ") + newest.sizeText().rightJustified(10)
                     + QStringLiteral("  已验证  ") + made.first());
    // The time shown for the copy is the one in its name: 20200101-080000 gives 2020-01-01
    // 08:00:00.
    QCOMPARE(lines[2].section(QStringLiteral("  "), 0, 0), QStringLiteral("2020-01-01 08:00:00"));
    QVERIFY(lines[2].endsWith(QStringLiteral("  未验证  VXR_Member-20200101-080000")
                              + extension(shop)));

    // An unverified backup is refused, and the database stays as it is.
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('后来的店')"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<ScratchServerDatabase> scratch;
    // A file database is closed so the tool can replace it. A server restore goes into a fresh
    // scratch database named by PGDATABASE, which leaves the live database with its three stores.
    if (shop.isFileKind()) {
        shop.t.db().close();
    } else {
        scratch = std::make_unique<ScratchServerDatabase>();
        environment.insert(QStringLiteral("PGDATABASE"), scratch->name());
    }
    run = runTool(shop, { QStringLiteral("--restore"), copy }, environment);
    // The run exits with 1, and its output is the service's message with nothing else.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output.trimmed(), BackupService::unverifiedMessage(copy));

    run = runTool(shop, { QStringLiteral("--restore"), backup }, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    if (shop.isFileKind()) {
        const QString live = shop.t.settings().filePath;
        // The replaced file is kept as <path>.before-restore-<stamp>; only the part before the
        // stamp is checked.
        QVERIFY2(run.output.contains(QStringLiteral("原来的数据库另存为 %1.before-restore-")
                                             .arg(QDir::toNativeSeparators(live))),
                 qPrintable(run.output));
        // The restored file also gets mode 600 under the 022 umask.
        QCOMPARE(modeOf(live), QStringLiteral("600"));
        shop.t.db().open();
        // Two stores: the one added after the backup is gone.
        QCOMPARE(number(shop.t.db(), QStringLiteral("SELECT COUNT(*) AS n FROM SL_Store")), 2);
    } else {
        QVERIFY2(run.output.contains(
                         QStringLiteral("已把备份 %1 恢复到服务器数据库。").arg(made.first())),
                 qPrintable(run.output));
        // Points the environment at the scratch database while restored connects; this lasts until
        // the end of the block.
        const ScopedEnvironment reach = scratch->reach();
        Database restored(shop.t.settings(), QStringLiteral("restored"));
        restored.open();
        QCOMPARE(number(restored, QStringLiteral("SELECT COUNT(*) AS n FROM SL_Store")), 2);
        // The live server database still has the later store, three in all.
        QCOMPARE(number(shop.t.db(), QStringLiteral("SELECT COUNT(*) AS n FROM SL_Store")), 3);
    }
}

QTEST_GUILESS_MAIN(TestBackupTool)
#include "tst_backup_tool.moc"
