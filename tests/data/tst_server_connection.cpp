// The shop's server as the connection window reaches it: what a try finds and
// how it is said, the settings file and the password file it leaves, and the
// environment winning over the file.

#include "FileModes.h"
#include "PasswordServer.h"
#include "data/ConnectionFile.h"
#include "data/Database.h"
#include "data/NewShop.h"
#include "data/PasswordFile.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/ServerCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace vxr;
using namespace vxr::test;

// Registers the enum so it can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(ServerCheck::Outcome)

namespace {

// Returns an empty string when the file cannot be opened, so a missing file reads as empty instead
// of failing.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns -1 when the query yields no row, which keeps it apart from a real count of 0.
int adminCount(const Database &db, const QString &name)
{
    Query q(db, QStringLiteral("SELECT COUNT(*) AS n FROM Admin WHERE Admin_Name = :name"));
    q.bind(QStringLiteral(":name"), name).exec();
    return q.next() ? int(q.integer(QStringLiteral("n"))) : -1;
}

} // namespace

// Both servers are started once and shared by all tests. Tests that write the password file remove
// it again before they end, because checkSaysWhatFailed expects no file to exist.
class TestServerConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void checkSaysWhatFailed_data();
    void checkSaysWhatFailed();
    void certificateIsChecked_data();
    void certificateIsChecked();
    void emptyDatabaseIsMadeReady();
    void passwordFileKeepsOtherEntries();
    void settingsFileHoldsNoPassword();
    void environmentWinsOverSettings_data();
    void environmentWinsOverSettings();
    void environmentReachesTheServer();

private:
    std::unique_ptr<PasswordServer> m_server;
    std::unique_ptr<PasswordServer> m_tls; // offers TLS with its own certificate
};

void TestServerConnection::initTestCase()
{
    // The plain server last: its password file is the one libpq is told of.
    m_tls = std::make_unique<PasswordServer>(PasswordServer::Tls::On);
    m_server = std::make_unique<PasswordServer>();
    // A database of another program, and one port where nothing answers.
    m_server->exec(QStringLiteral("CREATE DATABASE other OWNER till"));
    m_server->exec(QStringLiteral("CREATE TABLE invoices (id int)"), QStringLiteral("other"));
    m_server->exec(QStringLiteral("ALTER TABLE invoices OWNER TO till"), QStringLiteral("other"));
}

void TestServerConnection::cleanupTestCase()
{
    // Shuts the servers down in the reverse order of their creation.
    m_server.reset();
    m_tls.reset();
}

void TestServerConnection::checkSaysWhatFailed_data()
{
    using Change = std::function<void(ServerAddress &, QString &)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<ServerCheck::Outcome>("outcome");
    QTest::addColumn<QString>("message"); // how the message begins

    QTest::newRow("right password, empty database")
            << Change([](ServerAddress &, QString &) {}) << ServerCheck::Outcome::Empty
            << QStringLiteral("服务器上的数据库 shop 是空的。");
    QTest::newRow("wrong password")
            << Change([](ServerAddress &, QString &pw) { pw = QStringLiteral("Kasse-8"); })
            << ServerCheck::Outcome::WrongPassword
            << QStringLiteral("服务器不接受这个用户名和密码，请检查后重新输入。");
    QTest::newRow("no password at all")
            << Change([](ServerAddress &, QString &pw) { pw.clear(); })
            << ServerCheck::Outcome::WrongPassword
            << QStringLiteral("服务器不接受这个用户名和密码，请检查后重新输入。");
    QTest::newRow("unknown user") << Change([](ServerAddress &a, QString &) {
        a.user = QStringLiteral("till9");
    }) << ServerCheck::Outcome::WrongPassword
                                  << QStringLiteral(
                                             "服务器不接受这个用户名和密码，请检查后重新输入。");
    QTest::newRow("no such database")
            << Change([](ServerAddress &a, QString &) { a.database = QStringLiteral("shopp"); })
            << ServerCheck::Outcome::NoDatabase
            << QStringLiteral("服务器上没有这个数据库（或不允许这个用户打开它），请检查数据库名。");
    QTest::newRow("another program's database")
            << Change([](ServerAddress &a, QString &) { a.database = QStringLiteral("other"); })
            << ServerCheck::Outcome::Foreign
            << QStringLiteral(
                       "服务器上的数据库 other 中已有别的数据表，不是店铺数据库，不会使用。");
    // Port 1 is where nothing answers.
    QTest::newRow("nothing listens there")
            << Change([](ServerAddress &a, QString &) { a.port = 1; })
            << ServerCheck::Outcome::Unreachable
            << QStringLiteral("连接不上服务器 127.0.0.1：那里没有数据库服务器应答。");
    // The plain server offers no TLS, so asking it for encryption gives the same outcome as a
    // refused certificate.
    QTest::newRow("encrypted, server without certificate")
            << Change([](ServerAddress &a, QString &) { a.encrypted = true; })
            << ServerCheck::Outcome::CertificateRefused
            << QStringLiteral(
                       "无法建立加密连接：服务器的证书没有通过检查，或服务器不提供加密连接。");
}

void TestServerConnection::checkSaysWhatFailed()
{
    using Change = std::function<void(ServerAddress &, QString &)>;
    QFETCH(Change, change);
    QFETCH(ServerCheck::Outcome, outcome);
    QFETCH(QString, message);

    // Starts from the plain server's working address and till's password, then applies the row's
    // change.
    ServerAddress address = m_server->address();
    QString password = PasswordServer::tillPassword();
    change(address, password);
    const ServerCheck found = checkServer(address, password, 5);
    QCOMPARE(found.outcome, outcome);
    // startsWith leaves room for detail after the fixed text, and the failure output prints the
    // whole message.
    QVERIFY2(found.message().startsWith(message), qPrintable(found.message()));
    // The password is the server's business alone.
    QVERIFY(!found.message().contains(PasswordServer::tillPassword()));
    // A check on its own must not write libpq's password file.
    QVERIFY(!QFile::exists(m_server->passwordFile()));
}

void TestServerConnection::certificateIsChecked_data()
{
    QTest::addColumn<bool>("trusted"); // the till's root is the server's own certificate
    QTest::addColumn<ServerCheck::Outcome>("outcome");
    QTest::newRow("the server's certificate is the till's root")
            << true << ServerCheck::Outcome::Empty;
    QTest::newRow("a certificate the till does not trust")
            << false << ServerCheck::Outcome::CertificateRefused;
}

void TestServerConnection::certificateIsChecked()
{
    QFETCH(bool, trusted);
    QFETCH(ServerCheck::Outcome, outcome);
    ServerAddress address = m_tls->address();
    address.encrypted = true;
    // Sets PGSSLROOTCERT, libpq's root certificate path, for the rest of the test. The destructor
    // removes it even when a QCOMPARE returns early, so it cannot leak into later tests.
    struct Root
    {
        explicit Root(const QString &path) { qputenv("PGSSLROOTCERT", path.toLocal8Bit()); }
        ~Root() { qunsetenv("PGSSLROOTCERT"); }
    } root(trusted ? m_tls->certificate() : m_tls->otherCertificate());
    const ServerCheck found = checkServer(address, PasswordServer::tillPassword(), 5);
    QCOMPARE(found.outcome, outcome);
    if (outcome == ServerCheck::Outcome::CertificateRefused)
        QVERIFY2(found.message().startsWith(QStringLiteral(
                         "无法建立加密连接：服务器的证书没有通过检查，或服务器不提供加密连接。")),
                 qPrintable(found.message()));
}

void TestServerConnection::emptyDatabaseIsMadeReady()
{
    const ServerAddress address = m_server->address();
    const ServerCheck found = checkServer(address, PasswordServer::tillPassword(), 5);
    QCOMPARE(found.outcome, ServerCheck::Outcome::Empty);
    // found.used is the address that actually answered, and that address is what gets stored in
    // the password file.
    QCOMPARE(found.used.port, m_server->port());

    // The program's own connections find the password in libpq's file.
    passwordfile::store(found.used, PasswordServer::tillPassword());
    QCOMPARE(modeOf(m_server->passwordFile()), QStringLiteral("600"));
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    settings.server = address;
    createServerShop(settings, { QStringLiteral("boss"), QStringLiteral("pw"), false });

    // With an empty password the check still reaches the server, because libpq takes the password
    // from the file. The database now counts as Ready.
    QCOMPARE(checkServer(address, QString(), 5).outcome, ServerCheck::Outcome::Ready);
    {
        Database db(settings, QStringLiteral("till"));
        db.open();
        QCOMPARE(adminCount(db, QStringLiteral("boss")), 1);
    }
    // Made ready once: a second try writes nothing.
    QVERIFY_THROWS_EXCEPTION(
            Refusal,
            createServerShop(settings, { QStringLiteral("other"), QStringLiteral("pw"), false }));
    Database db(settings, QStringLiteral("till"));
    db.open();
    QCOMPARE(adminCount(db, QStringLiteral("other")), 0);
    // Removes the file so later tests start without a stored password.
    QFile::remove(m_server->passwordFile());
}

void TestServerConnection::passwordFileKeepsOtherEntries()
{
    const QString file = m_server->passwordFile();
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins with a comment line, an entry for another server and a stale entry for
        // this server, database and user. It is then given mode 644.
        f.write("# the shop's other servers\n"
                "db.shop.lan:5432:vexaro:till1:first\n"
                "127.0.0.1:"
                + QByteArray::number(m_server->port()) + ":other:till:old\n");
    }
    QVERIFY(setMode(file, "644"));
    ServerAddress address = m_server->address();
    address.database = QStringLiteral("other");
    passwordfile::store(address, PasswordServer::tillPassword());
    // ':' and '\' escaped; the old entry of the same server replaced.
    QCOMPARE(fileText(file),
             QStringLiteral("# the shop's other servers\n"
                            "db.shop.lan:5432:vexaro:till1:first\n"
                            "127.0.0.1:%1:other:till:Kasse-7\\:\\\\x\n")
                     .arg(m_server->port()));
    QCOMPARE(modeOf(file), QStringLiteral("600"));
    // libpq reads it back as it was typed: signed in, it finds the other program's tables.
    QCOMPARE(checkServer(address, QString(), 5).outcome, ServerCheck::Outcome::Foreign);
    QFile::remove(file);
}

void TestServerConnection::settingsFileHoldsNoPassword()
{
    QTemporaryDir folder;
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    settings.server = { QStringLiteral("db.shop.lan"), 6432, QStringLiteral("vexaro"),
                        QStringLiteral("till2"), true };
    // save() writes the file with mode 600, and the word "password" does not appear in it in any
    // letter case.
    connectionfile::save(folder.path(), settings);
    const QString file = connectionfile::path(folder.path());
    QCOMPARE(modeOf(file), QStringLiteral("600"));
    QVERIFY(!fileText(file).contains(QStringLiteral("password"), Qt::CaseInsensitive));

    const std::optional<ConnectionSettings> loaded = connectionfile::load(folder.path());
    QVERIFY(loaded);
    QCOMPARE(loaded->kind, DatabaseKind::Server);
    QCOMPARE(loaded->server.host, QStringLiteral("db.shop.lan"));
    QCOMPARE(loaded->server.port, 6432);
    QCOMPARE(loaded->server.database, QStringLiteral("vexaro"));
    QCOMPARE(loaded->server.user, QStringLiteral("till2"));
    QVERIFY(loaded->server.encrypted);
    // A folder without a settings file gives an empty optional.
    QVERIFY(!connectionfile::load(folder.filePath(QStringLiteral("elsewhere"))));
}

void TestServerConnection::environmentWinsOverSettings_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    // Setting a PG variable empties the matching field (host, database or user blank, port 0).
    // libpq then reads that value from the environment itself. PGSSLMODE turns encryption off,
    // PGSERVICE empties every server field, and VXR_DB_KIND=file only changes the kind.
    QTest::addColumn<QString>("expected"); // kind|host|port|database|user|encrypted

    QTest::newRow("nothing set") << QByteArray() << QByteArray()
                                 << QStringLiteral("server|db.shop.lan|6432|vexaro|till2|1");
    QTest::newRow("PGHOST") << QByteArray("PGHOST") << QByteArray("10.0.0.9")
                            << QStringLiteral("server||6432|vexaro|till2|1");
    QTest::newRow("PGPORT") << QByteArray("PGPORT") << QByteArray("5433")
                            << QStringLiteral("server|db.shop.lan|0|vexaro|till2|1");
    QTest::newRow("PGDATABASE") << QByteArray("PGDATABASE") << QByteArray("test")
                                << QStringLiteral("server|db.shop.lan|6432||till2|1");
    QTest::newRow("PGUSER") << QByteArray("PGUSER") << QByteArray("till3")
                            << QStringLiteral("server|db.shop.lan|6432|vexaro||1");
    QTest::newRow("PGSSLMODE") << QByteArray("PGSSLMODE") << QByteArray("disable")
                               << QStringLiteral("server|db.shop.lan|6432|vexaro|till2|0");
    QTest::newRow("PGSERVICE") << QByteArray("PGSERVICE") << QByteArray("shop")
                               << QStringLiteral("server||0|||0");
    QTest::newRow("VXR_DB_KIND=file") << QByteArray("VXR_DB_KIND") << QByteArray("file")
                                      << QStringLiteral("file|db.shop.lan|6432|vexaro|till2|1");
}

void TestServerConnection::environmentWinsOverSettings()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    ConnectionSettings saved;
    saved.kind = DatabaseKind::Server;
    saved.server = { QStringLiteral("db.shop.lan"), 6432, QStringLiteral("vexaro"),
                     QStringLiteral("till2"), true };
    connectionfile::save(folder.path(), saved);
    // Each row saves the same file. The variable is set only around read() and removed right
    // after, before any comparison can end the test.
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    const ConnectionSettings chosen =
            EnvironmentSettings::read().over(*connectionfile::load(folder.path()));
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    const ServerAddress &a = chosen.server;
    const QString got = QStringList { chosen.kind == DatabaseKind::Server ? QStringLiteral("server")
                                                                          : QStringLiteral("file"),
                                      a.host,
                                      QString::number(a.port),
                                      a.database,
                                      a.user,
                                      a.encrypted ? QStringLiteral("1") : QStringLiteral("0") }
                                .join(QLatin1Char('|'));
    QCOMPARE(got, expected);
}

void TestServerConnection::environmentReachesTheServer()
{
    // The file names a database the server lacks; PGDATABASE names the right one.
    QTemporaryDir folder;
    ConnectionSettings saved;
    saved.kind = DatabaseKind::Server;
    saved.server = m_server->address();
    saved.server.database = QStringLiteral("gone");
    connectionfile::save(folder.path(), saved);
    // Database "*" makes the password file entry match any database on this host, port and user.
    passwordfile::store({ QStringLiteral("127.0.0.1"), m_server->port(), QStringLiteral("*"),
                          QStringLiteral("till"), false },
                        PasswordServer::tillPassword());
    qputenv("PGDATABASE", "other");
    const ConnectionSettings chosen =
            EnvironmentSettings::read().over(*connectionfile::load(folder.path()));
    Database db(chosen, QStringLiteral("env"));
    db.open();
    // PGDATABASE is removed only after open(), because libpq reads it while connecting. The
    // database the connection ends up in ("other") proves the environment was used.
    qunsetenv("PGDATABASE");
    Query q(db, QStringLiteral("SELECT current_database() AS d"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("d")), QStringLiteral("other"));
    QFile::remove(m_server->passwordFile());
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_server_connection.moc"
