/*
 * Builds the installation's backup settings from environment variables. fromEnvironment uses
 * defaultFolder when VXR_BACKUP_DIR is empty, turns a given folder into an absolute path, and
 * keeps DefaultKeep whenever parseKeep rejects VXR_BACKUP_KEEP.
 */
#include "BackupSettings.h"

#include <QDir>
#include <QFileInfo>

namespace vxr {

QString BackupSettings::defaultFolder(const ConnectionSettings &db)
{
    const QString name = QStringLiteral("backups");
    if (db.kind == DatabaseKind::File)
        return QFileInfo(db.filePath).absoluteDir().filePath(name);
    return QDir::current().filePath(name);
}

std::optional<int> BackupSettings::parseKeep(const QString &text)
{
    bool ok = false;
    const int keep = text.trimmed().toInt(&ok);
    // " 7 " gives 7, while "0", "-3", "7.5" or an empty text give nothing.
    if (!ok || keep < 1)
        return std::nullopt;
    return keep;
}

BackupSettings BackupSettings::fromEnvironment(const ConnectionSettings &db)
{
    BackupSettings settings;
    const QString folder = qEnvironmentVariable("VXR_BACKUP_DIR");
    settings.folder = folder.isEmpty() ? defaultFolder(db) : QDir(folder).absolutePath();
    if (const std::optional<int> keep = parseKeep(qEnvironmentVariable("VXR_BACKUP_KEEP")))
        settings.keep = *keep;
    const QString automatic = qEnvironmentVariable("VXR_BACKUP_AUTO").trimmed().toLower();
    // Only 0, off or no turn the daily backup off, in any letter case and with surrounding spaces;
    // an unset variable leaves it on.
    settings.automatic = automatic != QLatin1String("0") && automatic != QLatin1String("off")
            && automatic != QLatin1String("no");
    return settings;
}

} // namespace vxr
