// vxr-initdb --server makes the same tables, columns and views as the file kind,
// and refuses a server database that already has tables; it says only what it
// has to say, never the server's notices.

#include "TestDatabase.h"
#include "data/Query.h"
#include "data/Schema.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace vxr;
using namespace vxr::test;

namespace {

// Runs the tool; what it wrote on both streams goes to output.
int runInitdb(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    // The fixture's own sessions keep the server's notices down; the tool has to
    // do that itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGOPTIONS"),
                       environment.value(QStringLiteral("PGOPTIONS"))
                               .remove(QStringLiteral("-c client_min_messages=warning"))
                               .trimmed());
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VXR_INITDB_PATH), args);
    if (!p.waitForFinished(120000))
        return -1;
    const QString written = QString::fromUtf8(p.readAll());
    if (output)
        *output = written;
    else
        QTextStream(stdout) << written;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QSet<QString> columns(const Database &db, const QString &sql)
{
    QSet<QString> result;
    Query q(db, sql);
    q.exec();
    while (q.next())
        result.insert((q.text(QStringLiteral("t")) + QLatin1Char('.') + q.text(QStringLiteral("c")))
                              .toLower());
    return result;
}

} // namespace

class TestInitdbServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverAndFileHaveTheSameRelations();
};

void TestInitdbServer::serverAndFileHaveTheSameRelations()
{
    TestDatabase server(false); // an empty schema that the tool reaches through PGOPTIONS
    QString output;
    QCOMPARE(runInitdb({ QStringLiteral("--server"), QStringLiteral("--demo") }, &output), 0);
    QCOMPARE(output, QStringLiteral("已在服务器上创建数据库。\n"));
    QCOMPARE(runInitdb({ QStringLiteral("--server") }, &output), 1);
    QCOMPARE(output, QStringLiteral("服务器数据库中已有数据表，不会覆盖。\n"));
    QCOMPARE(runInitdb({ QStringLiteral("--upgrade"), QStringLiteral("--server") }, &output), 0);
    QCOMPARE(output, QStringLiteral("数据库已是最新版本 %1。\n").arg(schema::CurrentVersion));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.vxr"));
    QCOMPARE(runInitdb({ QStringLiteral("--demo"), path }), 0);
    ConnectionSettings fileSettings;
    fileSettings.filePath = path;
    Database file(fileSettings, QStringLiteral("file"));
    file.open();

    const QSet<QString> onServer = columns(
            server.db(),
            QStringLiteral(
                    "select table_name as t, column_name as c from information_schema.columns "
                    "where table_schema = current_schema()"));
    const QSet<QString> inFile = columns(
            file,
            QStringLiteral("select m.name as t, p.name as c from sqlite_master m, "
                           "pragma_table_info(m.name) p "
                           "where m.type in ('table', 'view') and m.name not like 'sqlite%' "
                           // The file's own index of member names, kept in tables,
                           // and the positions its name pairs are read at.
                           "and m.name not like 'VxrMemberName%' "
                           "and m.name <> 'VxrNamePosition'"));
    QVERIFY(onServer.size() > 150);
    QCOMPARE(onServer, inFile);

    Query members(server.db(), QStringLiteral("select count(*) as n from User_Info"));
    members.exec();
    members.next();
    QCOMPARE(members.integer(QStringLiteral("n")), 12);
}

QTEST_GUILESS_MAIN(TestInitdbServer)
#include "tst_initdb_server.moc"
