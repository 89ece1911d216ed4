/*
 * Runs a private PostgreSQL cluster reached over TCP with password login, optionally with TLS, for
 * tests of how the till connects. The constructor picks a free loopback port, starts the cluster
 * through the project script, and makes certificates when asked. It then clears libpq's
 * environment variables and creates the till role and the shop database. address() describes the
 * resulting endpoint. exec runs setup statements as postgres through named Qt SQL connections,
 * which the destructor removes before stopping the cluster.
 */
#include "PasswordServer.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxr::test {

namespace {

// A port nothing listens on at the moment.
int freePort()
{
    // Binding to port 0 lets the kernel choose an unused loopback port, read back with
    // getsockname. The socket is closed at once, and 0 comes back if binding fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), size) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

QString startPostgres(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(VXR_SOURCE_DIR "/scripts/start-postgres"), arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("start-postgres failed: %s", p.readAllStandardError().constData());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

PasswordServer::PasswordServer(Tls tls)
{
    m_port = freePort();
    // start-postgres prints the cluster folder on stdout. It is used below as the root of the data
    // paths and as exec's host name.
    m_cluster = startPostgres({ QStringLiteral("--tcp"), QString::number(m_port) });
    if (tls == Tls::On) {
        // The key lives in the cluster's folder, readable by the server alone.
        const QString key = m_cluster + QStringLiteral("/data/server.key");
        const QString served = m_cluster + QStringLiteral("/data/server.crt");
        // Two self-signed pairs are made: the one the server presents, and a second unrelated one
        // under the test's home folder. The served certificate is also copied to certificate().
        makeCertificate(served, key);
        makeCertificate(otherCertificate(), m_home.filePath(QStringLiteral("other.key")));
        QFile::copy(served, certificate());
        // PostgreSQL refuses a key file that others can read. Under root the server runs as
        // postgres, so the key and certificate are handed to that user.
        QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
        if (geteuid() == 0) {
            const passwd *owner = getpwnam("postgres");
            if (!owner || chown(qPrintable(key), owner->pw_uid, owner->pw_gid) != 0
                || chown(qPrintable(served), owner->pw_uid, owner->pw_gid) != 0)
                qFatal("test server: the key cannot be given to the server's user");
        }
        exec(QStringLiteral("ALTER SYSTEM SET ssl = on"));
        // pg_reload_conf makes the ALTER SYSTEM ssl setting take effect without a restart.
        exec(QStringLiteral("SELECT pg_reload_conf()"));
    }
    // Unsetting libpq's variables keeps the caller's environment from supplying a host, user,
    // password or SSL mode the test did not choose. PGPASSFILE then points at this server's file.
    for (const char *name : { "PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER",
                              "PGPASSWORD", "PGSERVICE", "PGSSLMODE", "PGOPTIONS" })
        qunsetenv(name);
    qputenv("PGPASSFILE", passwordFile().toLocal8Bit());
    exec(QStringLiteral("CREATE ROLE till LOGIN PASSWORD '%1'")
                 .arg(QString(tillPassword()).replace(QLatin1Char('\''), QStringLiteral("''"))));
    exec(QStringLiteral("CREATE DATABASE shop OWNER till"));
}

PasswordServer::~PasswordServer()
{
    // Removes only exec's connections for this port, so another server's connections keep working.
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QStringLiteral("pwserver_%1_").arg(m_port)))
            QSqlDatabase::removeDatabase(name);
    QProcess::execute(QStringLiteral(VXR_SOURCE_DIR "/scripts/start-postgres"),
                      { QStringLiteral("--stop"), m_cluster });
}

void PasswordServer::makeCertificate(const QString &certificate, const QString &key) const
{
    QProcess p;
    p.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
              QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
              QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("openssl failed: %s", p.readAllStandardError().constData());
}

ServerAddress PasswordServer::address() const
{
    ServerAddress a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = m_port;
    a.database = QStringLiteral("shop");
    a.user = QStringLiteral("till");
    return a;
}

void PasswordServer::exec(const QString &sql, const QString &database) const
{
    // One connection per server and database: two servers may run at once.
    const QString name = QStringLiteral("pwserver_%1_%2").arg(m_port).arg(database);
    {
        // A known name reuses the existing connection without opening it. Host, port, user and
        // database are set again on every call.
        QSqlDatabase db = QSqlDatabase::contains(name)
                ? QSqlDatabase::database(name, false)
                : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_cluster);
        db.setPort(m_port);
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        // An already-open connection is used as it is. A failed open or query ends the process
        // with the driver's message.
        if (!db.isOpen() && !db.open())
            qFatal("test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("test server: %s", qPrintable(q.lastError().text()));
    }
}

} // namespace vxr::test
