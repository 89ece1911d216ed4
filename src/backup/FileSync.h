#pragma once

#include <QString>

namespace vxr {

// Makes what was written to a file, or a rename inside a folder, survive a power
// cut before the program tells anyone it is done. Best effort: a file system
// without the call keeps what it keeps.
void syncFile(const QString &path);
void syncFolder(const QString &folder);

} // namespace vxr
