#pragma once

#include "data/Database.h"

#include <QString>

#include <optional>

namespace vxr {

// Where this installation keeps its backups and how many. Like the connection,
// these are settings of the installation, not of the shop's data: a backup
// folder is a place on this machine, and a restored database must not bring back
// another machine's folder.
struct BackupSettings
{
    static constexpr int DefaultKeep = 30;

    // The backup folder.
    QString folder;
    // How many verified backups are kept; older ones go when a newer one is verified.
    int keep = DefaultKeep;
    // A backup at the first sign-in of each day.
    bool automatic = true;

    // VXR_BACKUP_DIR names the folder (default: backups/ beside the database
    // file, or in the current directory for the server kind); VXR_BACKUP_KEEP the
    // number kept (a whole number from 1; anything else keeps the default);
    // VXR_BACKUP_AUTO=0 turns the daily backup off (for a till whose server is
    // backed up elsewhere).
    static BackupSettings fromEnvironment(const ConnectionSettings &db);
    static QString defaultFolder(const ConnectionSettings &db);
    // A number of backups to keep as typed: a whole number from 1.
    static std::optional<int> parseKeep(const QString &text);
};

} // namespace vxr
