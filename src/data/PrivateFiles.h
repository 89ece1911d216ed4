#pragma once

#include <QString>

namespace vxr {

// The shop's files hold members' names, telephones, addresses and birthdays and
// the operators' password hashes: the folders the program makes for them are
// its owner's alone (0700), and so is every database, journal, backup and
// export (0600), whatever the umask of the session that started it. Where the
// file system keeps no modes (a FAT memory stick), its mount options decide,
// and nothing here refuses to write for that.

// Makes everything this process creates from now on its owner's alone (umask
// 077). The program and its tools call it first thing; each place that creates
// a file of the shop still sets the mode itself.
void keepNewFilesPrivate();

// Makes the folder and any missing folders above it, each for the owner only. A
// folder that exists already keeps its mode: it may be one the user shares on
// purpose. False when it cannot be made.
bool makePrivateFolder(const QString &path);

// Creates a new, empty file for the owner only; false when it exists already
// or cannot be made.
bool createPrivateFile(const QString &path);

// Takes every right but the owner's reading and writing away from a file.
void makePrivate(const QString &path);

} // namespace vxr
