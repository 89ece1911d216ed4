/*
 * Opens a file or folder and fsyncs it so that written data or a rename reaches the disk. A path
 * that cannot be opened is skipped, and fsync's result is ignored.
 */
#include "FileSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vxr {

namespace {

void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void syncFile(const QString &path)
{
    syncPath(path, O_RDONLY);
}

void syncFolder(const QString &folder)
{
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

} // namespace vxr
