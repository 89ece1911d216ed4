#pragma once

#include "BackupService.h"

#include <optional>

namespace vxr {

// The backup of the day, made at the first sign-in by one program only, however
// many tills share the database.
//
// The programs on a shop file share the backup folder beside it: a lock file
// there while one makes it, and the folder's proven backups, decide. The tills
// of a server database each keep their own folder, so the server decides: a
// lock on it (held while the backup is made and let go when that connection
// ends, also when the program dies) and the day's row in VxrBackupDay, which is
// marked made once the backup is proven. A backup that failed leaves the day
// open for the next sign-in.
//
// Returns the backup made, or nothing when another program has made today's or
// is making it. Throws BackupError or DbError.
std::optional<BackupMade> makeDailyBackup(const BackupService &service,
                                          const BackupService::Progress &progress = {});

} // namespace vxr
