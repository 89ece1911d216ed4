// vxr-initdb as a shop owner runs it: a new file, the demo shop, refusing to
// overwrite, upgrading, and a new shop that only its owner can read.

#include "FileModes.h"
#include "data/Database.h"
#include "data/NewShop.h"
#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Runs the tool in workDir and returns its exit code. A run that passes 120 seconds or ends
// abnormally gives -1, which matches none of the codes 0, 1 or 2 the tests expect. Standard output
// and standard error are joined one after the other, not interleaved, so their relative order is
// lost.
int runInitdb(const QStringList &args, const QString &workDir, QString *output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    // VXR_INITDB_PATH is a string macro naming the tool's executable.
    p.start(QStringLiteral(VXR_INITDB_PATH), args);
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The mode of the rollback journal SQLite makes for a write to a database in
// its delivered (rollback journal) mode; the write is rolled back.
QString rollbackJournalModeWhileWriting(const QString &path)
{
    // Stays empty on success until the journal's mode is read. On failure it carries the error
    // texts instead, so the QCOMPARE that uses it shows why.
    QString mode;
    {
        // A separate connection through the plain Qt SQLite driver, not Database, leaves the file
        // in its delivered journal mode. The program's own connection produces the -wal and -shm
        // files checked later.
        QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QSqlQuery q(raw);
        // BEGIN IMMEDIATE takes the write lock at once, and the UPDATE makes SQLite create the
        // -journal file. Its mode is read while the transaction is still open, before ROLLBACK
        // deletes the journal.
        if (raw.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"))
            && q.exec(QStringLiteral("UPDATE SL_Zhekou SET zhekouOrder = zhekouOrder + 1"))) {
            mode = modeOf(path + QStringLiteral("-journal"));
            q.exec(QStringLiteral("ROLLBACK"));
        } else {
            mode = q.lastError().text() + raw.lastError().text();
        }
        // The query is finished and the connection closed inside the block, so both are gone
        // before removeDatabase. Qt warns when a connection still in use is removed.
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return mode;
}

} // namespace

// Each slot that has a _data twin runs once for every row the twin adds with QTest::newRow.
class TestInitdb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void demoDatabaseHasEveryRelationAndTheShop();
    void defaultFileAndOptions();
    void passwordFromAFileOrStandardInput_data();
    void passwordFromAFileOrStandardInput();
    void refusesToOverwrite();
    void sqliteShellReadsIt();
    void upgradeOfCurrentDatabaseChangesNothing();
    void wrongDailyFiguresAreRebuilt_data();
    void wrongDailyFiguresAreRebuilt();
    void wrongMemberCountIsRebuilt_data();
    void wrongMemberCountIsRebuilt();
    void newShopIsTheOwnersAlone_data();
    void newShopIsTheOwnersAlone();
    void shopNameMakesTheStore();
    void sharedMobilesAndUnusableNamesAreSaidNotChanged_data();
    void sharedMobilesAndUnusableNamesAreSaidNotChanged();
};

void TestInitdb::demoDatabaseHasEveryRelationAndTheShop()
{
    // Each table and view the schema declares is selected with its full column list, so a relation
    // or column the demo file lacks shows up at this point.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.vxr"));
    QCOMPARE(runInitdb({ QStringLiteral("--demo"), path }, dir.path()), 0);
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("demo"));
    db.open();
    QList<schema::Relation> all = schema::tables();
    all += schema::views();
    for (const schema::Relation &r : all)
        Query(db, QStringLiteral("select %1 from %2").arg(r.columns.join(QLatin1Char(',')), r.name))
                .exec();

    // Expects one row whose single column is aliased n and returns it as an integer.
    auto count = [&db](const char *sql) {
        Query q(db, QString::fromUtf8(sql));
        q.exec();
        q.next();
        return q.integer(QStringLiteral("n"));
    };
    // The demo shop holds 2 stores, 12 members (some with positive User_ChuZhi and some with
    // positive User_Num), and exactly one Admin row in group 1.
    QCOMPARE(count("select count(*) as n from SL_Store"), 2);
    QCOMPARE(count("select count(*) as n from User_Info"), 12);
    QVERIFY(count("select count(*) as n from User_Info where User_ChuZhi > 0") > 0);
    QVERIFY(count("select count(*) as n from User_Info where User_Num > 0") > 0);
    QVERIFY(count("select count(*) as n from Pro2_View_All where BrandName <> '' and ProSortName "
                  "<> ''")
            >= 10);
    QVERIFY(count("select count(*) as n from Pro_Tiao t join Pro_Kuan k on k.Pro_KuanID = "
                  "t.Pro_KuanID "
                  "join Pro_Huo h on h.Pro_HuoID = k.Pro_HuoID")
            > 0);
    QVERIFY(count("select count(*) as n from SL_Daogou where DaogouShow = '1'") >= 2);
    QVERIFY(count("select count(*) as n from SL_Brand") > 0);
    QVERIFY(count("select count(*) as n from SL_Danwei") > 0);
    QCOMPARE(count("select count(*) as n from Admin where Admin_Group = 1"), 1);
}

void TestInitdb::defaultFileAndOptions()
{
    QTemporaryDir dir;
    // With no file argument the tool creates VXR_Member.vxr in its working directory, which is why
    // dir.path() is passed as workDir.
    QCOMPARE(runInitdb({ QStringLiteral("--admin-name"), QStringLiteral("O'Neil"),
                         QStringLiteral("--admin-password"), QStringLiteral("s3cret") },
                       dir.path()),
             0);
    const QString path = dir.filePath(QStringLiteral("VXR_Member.vxr"));
    QVERIFY(QFile::exists(path));
    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("plain"));
    db.open();
    Query q(db, QStringLiteral("select Admin_Name, Admin_Pwd, Admin_Group from Admin"));
    q.exec();
    QVERIFY(q.next());
    // Stored the way the sign-in looks it up: apostrophe replaced, password hashed.
    QCOMPARE(q.text(QStringLiteral("Admin_Name")), QStringLiteral("O’Neil"));
    QVERIFY(verifyPassword(q.text(QStringLiteral("Admin_Pwd")), QStringLiteral("s3cret")));
    QVERIFY(!q.text(QStringLiteral("Admin_Pwd")).contains(QStringLiteral("s3cret")));
    // The account made from --admin-name is expected in group 99. Without --demo, User_Info stays
    // empty.
    QCOMPARE(q.integer(QStringLiteral("Admin_Group")), 99);
    Query shop(db, QStringLiteral("select count(*) as n from User_Info"));
    shop.exec();
    shop.next();
    QCOMPARE(shop.integer(QStringLiteral("n")), 0);
}

void TestInitdb::passwordFromAFileOrStandardInput_data()
{
    QTest::addColumn<bool>("standardInput");
    QTest::newRow("a file") << false;
    QTest::newRow("standard input") << true;
}

void TestInitdb::passwordFromAFileOrStandardInput()
{
    QFETCH(bool, standardInput);
    QTemporaryDir dir;
    // The secret contains a colon and spaces, and the file holds a second line. The check further
    // down passes only if the stored password equals exactly the first line, spaces included.
    const QString secret = QStringLiteral("nicht: im ps 7");
    const QString file = dir.filePath(QStringLiteral("pw"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((secret + QStringLiteral("\nsecond line\n")).toUtf8());
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VXR_INITDB_PATH),
            { QStringLiteral("--admin-password-file"),
              standardInput ? QStringLiteral("-") : file });
    // The arguments are inspected only once the process has started.
    QVERIFY(p.waitForStarted());
    // What ps shows of the running command: the password is not in it.
    QVERIFY(!p.arguments().join(QLatin1Char(' ')).contains(secret));
    if (standardInput) {
        // Closing the write channel gives the tool end of input. Otherwise a read for more would
        // wait until the 120-second limit.
        p.write((secret + QStringLiteral("\n")).toUtf8());
        p.closeWriteChannel();
    }
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);

    ConnectionSettings settings;
    settings.filePath = dir.filePath(QStringLiteral("VXR_Member.vxr"));
    Database db(settings, QStringLiteral("from file"));
    db.open();
    // Without --admin-name the account is expected to be called admin.
    Query q(db, QStringLiteral("select Admin_Pwd from Admin where Admin_Name = 'admin'"));
    q.exec();
    QVERIFY(q.next());
    QVERIFY(verifyPassword(q.text(QStringLiteral("Admin_Pwd")), secret));

    // Two ways of giving the password at once are refused.
    QCOMPARE(runInitdb({ QStringLiteral("--admin-password-file"), file,
                         QStringLiteral("--admin-password"), QStringLiteral("x"),
                         QStringLiteral("other.vxr") },
                       dir.path()),
             2);
    // Exit code 2 for conflicting options, and the relative other.vxr, which would be resolved in
    // the working directory, is never created.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.vxr"))));
}

void TestInitdb::refusesToOverwrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.vxr"));
    QCOMPARE(runInitdb({ path }, dir.path()), 0);
    const QByteArray before = digest(path);
    QString output;
    // The second run is refused with exit code 1 and the refusal text. The unchanged digest shows
    // that not one byte of the first file changed.
    QCOMPARE(runInitdb({ QStringLiteral("--demo"), path }, dir.path(), &output), 1);
    QVERIFY2(output.contains(QStringLiteral("不会覆盖")), qPrintable(output));
    QCOMPARE(digest(path), before);

    // Not even a file that is no database is touched.
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    QCOMPARE(runInitdb({ other }, dir.path()), 1);
    // The file that is not a database keeps its content, compared against the hash of the literal
    // that was written.
    QCOMPARE(digest(other), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));
}

void TestInitdb::sqliteShellReadsIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.vxr"));
    QCOMPARE(runInitdb({ QStringLiteral("--demo"), path }, dir.path()), 0);
    QList<schema::Relation> all = schema::tables();
    all += schema::views();
    QStringList statements;
    for (const schema::Relation &r : all)
        statements << QStringLiteral("select count(*) from %1;").arg(r.name);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                { QStringLiteral("-bail"), path, statements.join(QLatin1Char(' ')) });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);
    const QStringList counts = QString::fromUtf8(shell.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(counts.size(), all.size());
}

void TestInitdb::upgradeOfCurrentDatabaseChangesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.vxr"));
    QCOMPARE(runInitdb({ path }, dir.path()), 0);
    QString output;
    QCOMPARE(runInitdb({ QStringLiteral("--upgrade"), path }, dir.path(), &output), 0);
    QVERIFY2(output.contains(QStringLiteral("最新版本")), qPrintable(output));
    // An upgrade of a file that does not exist fails with 1 and does not create the file.
    QCOMPARE(runInitdb({ QStringLiteral("--upgrade"), dir.filePath(QStringLiteral("none.vxr")) },
                       dir.path()),
             1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.vxr"))));
}

void TestInitdb::wrongDailyFiguresAreRebuilt_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("spoil"); // rows written into a summary alone
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("after"); // what a second run says
    // One VxrDaySales day with no sales behind it, reported as 1 day, with that same day as both
    // ends of the range.
    const QString sales = QStringLiteral("insert into VxrDaySales (SaleDay, Sales) values "
                                         "('2026-01-01', 3);");
    const QString salesSaid = QStringLiteral(
            "每日汇总有 1 天与销售记录不符（2026-01-01 至 2026-01-01），已按销售记录重建。\n");
    // 3 yuan in cash on one day and 1 on another, in ten-thousandths.
    const QString tenders =
            QStringLiteral("insert into VxrDayTenders (SaleDay, Kind, PayTypeID, Amount) values "
                           "('2026-01-01', '销售', -1, 30000), ('2026-02-03', '退货', 1, -10000);");
    // The two tender rows sit on different days, so the report counts 2 days and its range runs
    // from the first day to the second.
    const QString tendersSaid = QStringLiteral("每日收款汇总有 2 天与收款记录不符（2026-01-01 至 "
                                               "2026-02-03），已按收款记录重建。\n");
    // What --check prints for a consistent empty shop: both summaries agree, and there are 0
    // members. A second --upgrade prints only the version line.
    const QString agree = QStringLiteral("每日汇总与销售记录一致。\n每日收款汇总与收款记录一致。\n"
                                         "会员人数与会员资料一致（0人）。\n");
    const QString latest = QStringLiteral("数据库已是最新版本 %1。\n").arg(schema::CurrentVersion);
    QTest::newRow("check, sales") << QStringLiteral("--check") << sales << salesSaid << agree;
    QTest::newRow("upgrade, sales") << QStringLiteral("--upgrade") << sales << salesSaid << latest;
    QTest::newRow("check, tenders") << QStringLiteral("--check") << tenders << tendersSaid << agree;
    QTest::newRow("upgrade, tenders")
            << QStringLiteral("--upgrade") << tenders << tendersSaid << latest;
}

void TestInitdb::wrongDailyFiguresAreRebuilt()
{
    QFETCH(QString, option);
    QFETCH(QString, spoil);
    QFETCH(QString, said);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.vxr"));
    QCOMPARE(runInitdb({ path }, dir.path()), 0);
    QProcess shell;
    // sqlite3 runs the SQL given as its second argument and exits, writing past the program so
    // that the summary disagrees with its records.
    shell.start(QStringLiteral("sqlite3"), { path, spoil });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);

    QString output;
    // The first run reports the mismatch and rebuilds. The second run's full output must equal
    // after exactly, so any leftover mismatch line would fail the comparison.
    QCOMPARE(runInitdb({ option, path }, dir.path(), &output), 0);
    QVERIFY2(output.contains(said), qPrintable(output));
    QCOMPARE(runInitdb({ option, path }, dir.path(), &output), 0);
    QCOMPARE(output, after);
}

void TestInitdb::wrongMemberCountIsRebuilt_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("after"); // what a second run says
    QTest::newRow("check") << QStringLiteral("--check")
                           << QStringLiteral("每日汇总与销售记录一致。\n"
                                             "每日收款汇总与收款记录一致。\n"
                                             "会员人数与会员资料一致（3人）。\n");
    QTest::newRow("upgrade") << QStringLiteral(
            "--upgrade") << QStringLiteral("数据库已是最新版本 %1。\n").arg(schema::CurrentVersion);
}

void TestInitdb::wrongMemberCountIsRebuilt()
{
    QFETCH(QString, option);
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.vxr"));
    QCOMPARE(runInitdb({ path }, dir.path()), 0);
    // Three members, then the count changed by hand and its triggers dropped, so
    // that a fourth member goes uncounted: kept 10 + 0, in the register 3.
    QProcess shell;
    // The update runs after the inserts, so RowTotal is 10 whatever the inserts counted. The
    // delete runs after the trigger is dropped, so removing M4 leaves 10 against 3 rows.
    shell.start(QStringLiteral("sqlite3"),
                { path,
                  QStringLiteral("insert into User_Info (User_Card, User_Name) values "
                                 "('M1', 'a'), ('M2', 'b'), ('M3', 'c'), ('M4', 'd'); "
                                 "update VxrRowCount set RowTotal = 10; "
                                 "drop trigger vxr_count_user_info_ad; "
                                 "delete from User_Info where User_Card = 'M4';") });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);

    QString output;
    QCOMPARE(runInitdb({ option, path }, dir.path(), &output), 0);
    // The message names both figures: 10 as recorded and 3 as found.
    QVERIFY2(output.contains(
                     QStringLiteral("会员人数记为10人，会员资料中有3人，已按会员资料重算。\n")),
             qPrintable(output));
    QCOMPARE(runInitdb({ option, path }, dir.path(), &output), 0);
    QCOMPARE(output, after);
    // The dropped trigger is back: a member deleted now is counted.
    shell.start(QStringLiteral("sqlite3"),
                { path, QStringLiteral("delete from User_Info where User_Card = 'M3';") });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);
    // M3's deletion leaves 2 rows. The last line reports agreement at 2 only if the restored
    // trigger lowered the stored total from 3 to 2; otherwise a mismatch report would come first
    // and this would not be the final line.
    QCOMPARE(runInitdb({ QStringLiteral("--check"), path }, dir.path(), &output), 0);
    QVERIFY2(output.endsWith(QStringLiteral("会员人数与会员资料一致（2人）。\n")),
             qPrintable(output));
}

void TestInitdb::newShopIsTheOwnersAlone_data()
{
    QTest::addColumn<bool>("byTool");
    // One row creates the shop with the tool, the other calls createShopFile directly.
    QTest::newRow("vxr-initdb") << true;
    QTest::newRow("the program's first start") << false;
}

void TestInitdb::newShopIsTheOwnersAlone()
{
    QFETCH(bool, byTool);
    // A session that leaves new files readable by everyone.
    const ScopedUmask umask(022);
    QTemporaryDir dir;
    // Two folders are missing: both are made.
    const QString folder = dir.filePath(QStringLiteral("shop/till"));
    const QString path = folder + QStringLiteral("/VXR_Member.vxr");
    if (byTool) {
        QString output;
        QVERIFY2(runInitdb({ path }, dir.path(), &output) == 0, qPrintable(output));
    } else {
        createShopFile(path, { QStringLiteral("admin"), QStringLiteral("admin"), false });
    }
    // Under umask 022 new folders would be 755 and files 644. The expected 700 and 600 hold for
    // both folders that had to be made and for the file.
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("shop"))), QStringLiteral("700"));
    QCOMPARE(modeOf(folder), QStringLiteral("700"));
    QCOMPARE(modeOf(path), QStringLiteral("600"));
    // After creation the folder holds the database file and nothing else.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("VXR_Member.vxr") });

    // The journals SQLite makes while it writes: the rollback journal of the
    // file as it is delivered, then the program's WAL and its index.
    QCOMPARE(rollbackJournalModeWhileWriting(path), QStringLiteral("600"));
    ConnectionSettings settings;
    settings.filePath = path;
    Database db(settings, QStringLiteral("private"));
    db.open();
    // A write through Database, with the connection still open, makes the -wal and -shm files
    // appear so their modes can be read.
    Query(db, QStringLiteral("UPDATE SL_Zhekou SET zhekouOrder = zhekouOrder + 1")).exec();
    QCOMPARE(modeOf(path + QStringLiteral("-wal")), QStringLiteral("600"));
    QCOMPARE(modeOf(path + QStringLiteral("-shm")), QStringLiteral("600"));
}

void TestInitdb::sharedMobilesAndUnusableNamesAreSaidNotChanged_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("check") << QStringLiteral("--check");
    QTest::newRow("upgrade") << QStringLiteral("--upgrade");
}

void TestInitdb::sharedMobilesAndUnusableNamesAreSaidNotChanged()
{
    QFETCH(QString, option);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.vxr"));
    QCOMPARE(runInitdb({ path }, dir.path()), 0);
    // Kept by an older program as typed.
    const auto shell = [&](const QString &sql) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), { path, sql });
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // 8002's number becomes 13800000004 once spaces, dashes and +86 are removed, the same as
    // 8001's. 8004 and 8005 share an empty number, yet the expected message lists only
    // 13800000004. The trailing space in 'sales ' makes that operator name unusable.
    shell(QStringLiteral(
            "insert into User_Info (User_Card, User_Name, User_Mobi) values "
            "('8001', '张三', '13800000004'), ('8002', '李四', '+86 138-0000-0004'), "
            "('8003', '王五', '13900000002'), ('8004', '赵六', ''), ('8005', '钱七', ''); "
            "insert into Admin (Admin_Name, Admin_Pwd, Admin_Group) values ('sales ', 'x', 1);"));
    const QString rows = QStringLiteral("select * from User_Info order by User_ID; "
                                        "select * from Admin order by Admin_ID;");
    const QString before = shell(rows);

    QString output;
    QCOMPARE(runInitdb({ option, path }, dir.path(), &output), 0);
    QVERIFY2(output.contains(QStringLiteral(
                     "有 1 个手机号码登记在几个会员名下（去掉空格、短横线和前面的+86或"
                     "0086后相同），会员资料没有改动，请在会员资料中改正：\n"
                     "  13800000004：8001（张三）、8002（李四）\n"
                     "这些操作员无法登录（名称前后有空格、含撇号或控制字符，或超过20"
                     "个字）：「sales 」。请在 设置 → 操作员管理 中改名。\n")),
             qPrintable(output));
    // The text dump of every member and operator row is identical, so both findings were reported
    // and nothing was edited.
    QCOMPARE(shell(rows), before);
}

void TestInitdb::shopNameMakesTheStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.vxr"));
    // The name is passed with spaces around it. The single output line shows exactly one store,
    // with the name trimmed and StoreShow set to 1.
    QCOMPARE(runInitdb({ QStringLiteral("--shop-name"), QStringLiteral(" 东街店 "), path },
                       dir.path()),
             0);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                { path, QStringLiteral("select StoreName || '|' || StoreShow from SL_Store;") });
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), QStringLiteral("东街店|1\n"));
}

// Provides main() with a non-GUI application object, enough for QProcess and the SQL drivers.
QTEST_GUILESS_MAIN(TestInitdb)
#include "tst_initdb.moc"
