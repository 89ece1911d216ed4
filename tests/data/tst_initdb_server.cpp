// vxr-initdb --server makes the same tables, columns and views as the file kind,
// and refuses a server database that already has tables.

#include "TestDatabase.h"
#include "data/Query.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

int runInitdb(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(VXR_INITDB_PATH), args);
    if (!p.waitForFinished(120000))
        return -1;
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
    QCOMPARE(runInitdb({ QStringLiteral("--server"), QStringLiteral("--demo") }), 0);
    QCOMPARE(runInitdb({ QStringLiteral("--server") }), 1);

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
                           // The file's own index of member names, kept in tables.
                           "and m.name not like 'VxrMemberName%'"));
    QVERIFY(onServer.size() > 150);
    QCOMPARE(onServer, inFile);

    Query members(server.db(), QStringLiteral("select count(*) as n from User_Info"));
    members.exec();
    members.next();
    QCOMPARE(members.integer(QStringLiteral("n")), 12);
}

QTEST_GUILESS_MAIN(TestInitdbServer)
#include "tst_initdb_server.moc"
