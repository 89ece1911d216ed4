#include "PasswordFile.h"

#include "PrivateFiles.h"
#include "Refusal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vxr {

namespace passwordfile {

namespace {

// A field as the file writes it: ':' and '\' escaped with '\'.
QString escaped(QString field)
{
    field.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    field.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return field;
}

// The first four fields of a line, unescaped; fewer when the line is not an entry.
QStringList leadingFields(const QString &line)
{
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < line.size() && fields.size() < 4; ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            field += line.at(++i);
        } else if (c == QLatin1Char(':')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

} // namespace

QString path()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    return named.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : named;
}

void store(const ServerAddress &address, const QString &password)
{
    // libpq matches a connection through the default socket folder as "localhost".
    QString host = address.host;
    if (host.isEmpty() || host == QLatin1String("/var/run/postgresql")
        || host == QLatin1String("/run/postgresql"))
        host = QStringLiteral("localhost");
    const QStringList key { host, QString::number(address.port > 0 ? address.port : 5432),
                            address.database, address.user };

    const QString file = path();
    QStringList lines;
    {
        QFile old(file);
        if (old.exists() && !old.open(QIODevice::ReadOnly))
            throw Refusal(
                    QStringLiteral("无法读取密码文件：%1").arg(QDir::toNativeSeparators(file)));
        if (old.isOpen())
            lines = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.removeIf([&key](const QString &line) { return leadingFields(line) == key; });
    QStringList entry;
    for (const QString &field : key)
        entry << escaped(field);
    entry << escaped(password);
    lines << entry.join(QLatin1Char(':'));

    // Written whole beside the old one and moved into place: a failure leaves
    // the old file as it was.
    QSaveFile out(file);
    const bool written = out.open(QIODevice::WriteOnly)
            && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0
            && out.commit();
    if (!written)
        throw Refusal(QStringLiteral("无法保存密码文件：%1").arg(QDir::toNativeSeparators(file)));
    makePrivate(file);
}

} // namespace passwordfile

} // namespace vxr
