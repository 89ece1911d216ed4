#pragma once

#include <QByteArray>
#include <QString>

namespace vxr::test {

// How a shop's database file can be found damaged.
enum class Damage {
    Empty, // 0 bytes, as after a failed copy
    Text, // some other file under the shop's name
    OtherProgram, // an SQLite database, but not the shop's
    Header, // its first bytes overwritten
    ZeroedPage, // one page of member rows zeroed
    Truncated, // cut off inside the member rows
};

// Damages the closed shop database file in the way asked. For ZeroedPage and
// Truncated the member rows must fill the last pages of the file (members added
// last, the connection closed so the WAL went into the file).
void damageShopFile(const QString &path, Damage how);

// The file's bytes, to prove that nothing was written to it.
QByteArray digestOf(const QString &path);

} // namespace vxr::test
