/*
 * Works out why a connection to the shop's PostgreSQL server does or does not work, using libpq
 * directly and reporting one ServerCheck outcome. Attempt collects libpq keywords from a
 * ServerAddress, and each probe builds a fresh Attempt that changes only sslmode or dbname.
 * checkServer first tries the address as given. On success it counts tables to tell the shop's
 * database from an empty or foreign one. On failure it runs weaker probes in a fixed order until
 * one explains the failure, and message turns the outcome, the libpq detail and the address
 * actually used into text for the operator.
 */
#include "ServerCheck.h"

#include "Messages.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace vxr {

namespace {

// Closes a connection when its Connection goes out of scope, so each early return in checkServer
// releases what it opened.
struct ConnectionDeleter
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;

// libpq's connection keywords for one try. An empty value is left to libpq's
// environment, as the program's own connection leaves it.
class Attempt
{
public:
    Attempt(const ServerAddress &address, const QString &password, int timeoutSeconds)
    {
        add("host", address.host);
        if (address.port > 0)
            add("port", QString::number(address.port));
        add("dbname", address.database);
        add("user", address.user);
        add("password", password);
        // A timeout below one second is raised to 1, so 0 or a negative value still gives libpq a
        // bounded wait.
        add("connect_timeout", QString::number(qMax(1, timeoutSeconds)));
        add("fallback_application_name", QStringLiteral("vxr-member"));
    }
    Attempt &with(const char *keyword, const QString &value)
    {
        add(keyword, value);
        return *this;
    }

    Connection connect() const
    {
        // The keyword and value arrays are temporaries that point into m_pairs, and they live
        // until the end of the full expression, which covers the libpq call.
        return Connection(PQconnectdbParams(keywords().data(), values().data(), 0));
    }
    PGPing ping() const { return PQpingParams(keywords().data(), values().data(), 0); }

private:
    // A keyword that is already present gets its value replaced, so with() can override sslmode or
    // dbname set earlier while libpq still sees each keyword once.
    void add(const char *keyword, const QString &value)
    {
        for (auto &[k, v] : m_pairs) {
            if (k == keyword) {
                v = value.toUtf8();
                return;
            }
        }
        m_pairs.emplace_back(keyword, value.toUtf8());
    }
    std::vector<const char *> keywords() const
    {
        std::vector<const char *> list;
        for (const auto &pair : m_pairs)
            list.push_back(pair.first.constData());
        // libpq reads the arrays only up to this terminating null.
        list.push_back(nullptr);
        return list;
    }
    std::vector<const char *> values() const
    {
        std::vector<const char *> list;
        for (const auto &pair : m_pairs)
            list.push_back(pair.second.constData());
        list.push_back(nullptr);
        return list;
    }

    std::vector<std::pair<QByteArray, QByteArray>> m_pairs;
};

bool ok(const Connection &c)
{
    return c && PQstatus(c.get()) == CONNECTION_OK;
}

QString errorOf(const Connection &c)
{
    return c ? QString::fromLocal8Bit(PQerrorMessage(c.get())).trimmed() : QString();
}

// One number from the connected server; -1 when the question failed.
qint64 count(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    // A failed statement, or any result other than exactly one row, leaves -1.
    qint64 n = -1;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        n = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    PQclear(r);
    return n;
}

ServerAddress usedBy(PGconn *c, const ServerAddress &asked)
{
    // Copies the encrypted flag from the request, then overwrites the other fields with what libpq
    // actually connected with; a port text that is not a number gives 0.
    ServerAddress used = asked;
    used.host = QString::fromLocal8Bit(PQhost(c));
    used.port = QByteArray(PQport(c)).toInt();
    used.database = QString::fromLocal8Bit(PQdb(c));
    used.user = QString::fromLocal8Bit(PQuser(c));
    return used;
}

} // namespace

ServerCheck checkServer(const ServerAddress &address, const QString &password, int timeoutSeconds)
{
    ServerCheck check;
    check.used = address;
    Attempt attempt(address, password, timeoutSeconds);
    // Without a certificate check the link is libpq's usual: encrypted when the
    // server offers it.
    attempt.with("sslmode", address.encrypted ? QStringLiteral("verify-full") : QString());
    const Connection first = attempt.connect();
    if (ok(first)) {
        PGconn *c = first.get();
        check.used = usedBy(c, address);
        const qint64 tables = count(c,
                                    "SELECT count(*) FROM information_schema.tables "
                                    "WHERE table_schema = current_schema()");
        const qint64 shop = count(c,
                                  "SELECT count(*) FROM information_schema.tables WHERE "
                                  "table_schema = current_schema() AND table_name = 'dataseting'");
        // For example, tables 7 and shop 1 gives Ready, tables 0 gives Empty, tables 5 and shop 0
        // gives Foreign, and -1 from either count gives Failed with the server's error.
        if (tables < 0 || shop < 0) {
            check.outcome = ServerCheck::Outcome::Failed;
            check.detail = QString::fromLocal8Bit(PQerrorMessage(c)).trimmed();
        } else if (shop > 0) {
            check.outcome = ServerCheck::Outcome::Ready;
        } else {
            check.outcome =
                    tables == 0 ? ServerCheck::Outcome::Empty : ServerCheck::Outcome::Foreign;
        }
        return check;
    }
    // This first failure's libpq text stays as the detail, whichever outcome the probes below
    // choose.
    check.detail = errorOf(first);

    // Nobody answers at all: the address or the network.
    Attempt plain(address, password, timeoutSeconds);
    // With prefer the ping gets an answer whether or not the server offers TLS, so only a silent
    // host is counted as unreachable.
    plain.with("sslmode", QStringLiteral("prefer"));
    if (plain.ping() == PQPING_NO_RESPONSE) {
        check.outcome = ServerCheck::Outcome::Unreachable;
        return check;
    }
    // The same without the certificate check, or without TLS: when that gets
    // through, the encrypted link is what failed.
    if (address.encrypted) {
        // require keeps TLS but skips the certificate check, and disable drops TLS. A success with
        // either means only the verified link failed.
        for (const char *mode : { "require", "disable" }) {
            Attempt weaker(address, password, timeoutSeconds);
            if (ok(weaker.with("sslmode", QString::fromLatin1(mode)).connect())) {
                check.outcome = ServerCheck::Outcome::CertificateRefused;
                return check;
            }
        }
    }
    // The server asked for a password and got none.
    if (first && PQconnectionNeedsPassword(first.get())) {
        check.outcome = ServerCheck::Outcome::WrongPassword;
        return check;
    }
    // The same user and password into the server's own databases: when that
    // works, only the shop's database is missing. The server says so only in
    // its own language, so its words are not read.
    for (const char *other : { "postgres", "template1" }) {
        Attempt elsewhere(address, password, timeoutSeconds);
        elsewhere.with("sslmode", QStringLiteral("prefer"));
        // with() replaces the dbname set by the constructor, so the user and password stay as
        // typed and only the database changes.
        if (ok(elsewhere.with("dbname", QString::fromLatin1(other)).connect())) {
            check.outcome = ServerCheck::Outcome::NoDatabase;
            return check;
        }
    }
    // A password that was sent and still failed everywhere is read as refused. Otherwise nothing
    // explained the failure.
    check.outcome = first && PQconnectionUsedPassword(first.get())
            ? ServerCheck::Outcome::WrongPassword
            : ServerCheck::Outcome::Failed;
    return check;
}

QString ServerCheck::message() const
{
    const QString host = used.host.isEmpty() ? QStringLiteral("localhost") : used.host;
    QString text;
    switch (outcome) {
    case Outcome::Ready:
        // Ready and Empty return at once, without the detail.
        return QStringLiteral("已连接到服务器 %1 上的店铺数据库。").arg(used.describe());
    case Outcome::Empty:
        return QStringLiteral("服务器上的数据库 %1 是空的。").arg(used.database);
    case Outcome::Foreign:
        text = QStringLiteral("服务器上的数据库 %1 中已有别的数据表，不是店铺数据库，不会使用。")
                       .arg(used.database);
        break;
    case Outcome::Unreachable:
        text = QStringLiteral("连接不上服务器 %1：那里没有数据库服务器应答。"
                              "请检查服务器地址、端口和网络。")
                       .arg(host);
        break;
    case Outcome::WrongPassword:
        text = QStringLiteral("服务器不接受这个用户名和密码，请检查后重新输入。");
        break;
    case Outcome::NoDatabase:
        text = QStringLiteral("服务器上没有这个数据库（或不允许这个用户打开它），"
                              "请检查数据库名。");
        break;
    case Outcome::CertificateRefused:
        text = QStringLiteral(
                "无法建立加密连接：服务器的证书没有通过检查，或服务器不提供加密连接。");
        break;
    case Outcome::Failed:
        text = QStringLiteral("无法连接到服务器。");
        break;
    }
    return detail.isEmpty() ? text : Messages::withDetail(text, detail);
}

} // namespace vxr
