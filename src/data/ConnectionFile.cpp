/*
 * Reads and writes the data folder's VXR_Member.ini, and lays environment variables over the
 * settings it gives. load turns the file's kind key into ConnectionSettings, save writes them back
 * and then makes the file its owner's alone, and EnvironmentSettings::over lets what the
 * environment names replace what the file said.
 */
#include "ConnectionFile.h"

#include "PrivateFiles.h"
#include "Refusal.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vxr {

namespace connectionfile {

namespace {

const QString KindKey = QStringLiteral("database/kind");
const QString ServerKind = QStringLiteral("server");
const QString FileKind = QStringLiteral("file");

} // namespace

QString path(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("VXR_Member.ini"));
}

std::optional<ConnectionSettings> load(const QString &dataFolder)
{
    const QString file = path(dataFolder);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    QSettings ini(file, QSettings::IniFormat);
    // Compared trimmed and lower-cased, so "Server " reads as the server kind; any other value, or
    // none, gives no settings.
    const QString kind = ini.value(KindKey).toString().trimmed().toLower();
    ConnectionSettings settings;
    if (kind == FileKind) {
        // The file kind keeps the default file path, taken relative to the data folder; an
        // absolute path would stand as it is.
        settings.filePath = QDir(dataFolder).filePath(settings.filePath);
        return settings;
    }
    if (kind != ServerKind)
        return std::nullopt;
    settings.kind = DatabaseKind::Server;
    ServerAddress &server = settings.server;
    server.host = ini.value(QStringLiteral("server/host")).toString().trimmed();
    server.port = ini.value(QStringLiteral("server/port")).toInt();
    server.database = ini.value(QStringLiteral("server/database")).toString().trimmed();
    server.user = ini.value(QStringLiteral("server/user")).toString().trimmed();
    server.encrypted = ini.value(QStringLiteral("server/encrypted")).toBool();
    return settings;
}

void save(const QString &dataFolder, const ConnectionSettings &settings)
{
    if (!makePrivateFolder(dataFolder))
        throw Refusal(
                QStringLiteral("无法创建数据文件夹：%1").arg(QDir::toNativeSeparators(dataFolder)));
    const QString file = path(dataFolder);
    {
        QSettings ini(file, QSettings::IniFormat);
        // Cleared first so keys from an earlier save of the other kind do not remain.
        ini.clear();
        if (settings.kind == DatabaseKind::File) {
            ini.setValue(KindKey, FileKind);
        } else {
            const ServerAddress &server = settings.server;
            ini.setValue(KindKey, ServerKind);
            ini.setValue(QStringLiteral("server/host"), server.host);
            ini.setValue(QStringLiteral("server/port"), server.port);
            ini.setValue(QStringLiteral("server/database"), server.database);
            ini.setValue(QStringLiteral("server/user"), server.user);
            ini.setValue(QStringLiteral("server/encrypted"), server.encrypted);
        }
        // sync writes now, so a failed write shows in status() and is raised.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            throw Refusal(
                    QStringLiteral("无法保存连接设置：%1").arg(QDir::toNativeSeparators(file)));
    }
    makePrivate(file);
}

} // namespace connectionfile

EnvironmentSettings EnvironmentSettings::read()
{
    EnvironmentSettings env;
    const QString kind = qEnvironmentVariable("VXR_DB_KIND").trimmed().toLower();
    // A blank VXR_DB_KIND leaves the kind to the file; any value other than "server" means the
    // file kind.
    if (!kind.isEmpty())
        env.kind = kind == QLatin1String("server") ? DatabaseKind::Server : DatabaseKind::File;
    env.file = qEnvironmentVariable("VXR_DB_FILE");
    // A service names any of the fields: all of them are then libpq's to find.
    const bool service = !qEnvironmentVariableIsEmpty("PGSERVICE");
    env.host = service || !qEnvironmentVariableIsEmpty("PGHOST")
            || !qEnvironmentVariableIsEmpty("PGHOSTADDR");
    env.port = service || !qEnvironmentVariableIsEmpty("PGPORT");
    env.database = service || !qEnvironmentVariableIsEmpty("PGDATABASE");
    env.user = service || !qEnvironmentVariableIsEmpty("PGUSER");
    env.sslMode = service || !qEnvironmentVariableIsEmpty("PGSSLMODE");
    return env;
}

ConnectionSettings EnvironmentSettings::over(ConnectionSettings saved) const
{
    if (kind)
        saved.kind = *kind;
    if (!file.isEmpty())
        saved.filePath = file;
    ServerAddress &server = saved.server;
    // A field the environment names is emptied, not filled in: openServer sets only non-empty
    // fields, so libpq reads the value itself; with PGPORT set, for example, port becomes 0 and is
    // not passed.
    if (host)
        server.host.clear();
    if (port)
        server.port = 0;
    if (database)
        server.database.clear();
    if (user)
        server.user.clear();
    if (sslMode)
        server.encrypted = false;
    return saved;
}

} // namespace vxr
