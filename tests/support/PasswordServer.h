#pragma once

#include "data/ServerAddress.h"

#include <QString>
#include <QTemporaryDir>

namespace vxr::test {

// A private PostgreSQL cluster of this test process that listens on
// 127.0.0.1 at a free port and signs every role in by its password, as a shop's
// server does. It has the role `till` (password tillPassword()), the database
// `shop` (empty, owned by till), and nothing else of the shop's. libpq's
// password file for the process is a fresh one in a temporary folder
// (PGPASSFILE), and the environment's PG… variables are cleared, so the
// settings tried are the only ones used.
class PasswordServer
{
public:
    // With Tls::On the server also offers TLS, with a certificate of its own
    // for 127.0.0.1 (certificate()), signed by itself: a till checks it when
    // that certificate is its root (PGSSLROOTCERT).
    enum class Tls { Off, On };
    explicit PasswordServer(Tls tls = Tls::Off);
    ~PasswordServer();
    PasswordServer(const PasswordServer &) = delete;
    PasswordServer &operator=(const PasswordServer &) = delete;

    int port() const { return m_port; }
    // till@127.0.0.1:port/shop
    ServerAddress address() const;
    static QString tillPassword() { return QStringLiteral("Kasse-7:\\x"); }
    QString passwordFile() const { return m_home.filePath(QStringLiteral("pgpass")); }
    // The server's certificate (Tls::On), and another for the same address that
    // the server does not use.
    QString certificate() const { return m_home.filePath(QStringLiteral("server.crt")); }
    QString otherCertificate() const { return m_home.filePath(QStringLiteral("other.crt")); }
    // Runs SQL as the cluster's superuser over its socket, in database `database`.
    void exec(const QString &sql, const QString &database = QStringLiteral("postgres")) const;

private:
    // A self-signed certificate for 127.0.0.1 and its key, in the given paths.
    void makeCertificate(const QString &certificate, const QString &key) const;

private:
    QTemporaryDir m_home;
    QString m_cluster;
    int m_port = 0;
};

} // namespace vxr::test
