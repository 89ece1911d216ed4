/*
 * Creates folders and files with owner-only POSIX modes: 0700 for folders and 0600 for files. It
 * calls umask, mkdir, open and chmod directly, and sets the mode again after creating, so the
 * result does not depend on the umask in force.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxr {

namespace {

constexpr mode_t OwnerFile = S_IRUSR | S_IWUSR;
constexpr mode_t OwnerFolder = S_IRWXU;

} // namespace

void keepNewFilesPrivate()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool makePrivateFolder(const QString &path)
{
    // The path is made absolute and cleaned, so the recursion below ends at the root, where the
    // parent equals the folder itself.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !makePrivateFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    // If another process made the folder between the isDir check and mkdir, EEXIST with a
    // directory there still counts as success.
    if (::mkdir(name.constData(), OwnerFolder) != 0)
        return errno == EEXIST && QFileInfo(folder).isDir();
    // mkdir's mode passes through the umask, which can only take rights away;
    // the chmod states it whatever the umask.
    ::chmod(name.constData(), OwnerFolder);
    return true;
}

bool createPrivateFile(const QString &path)
{
    // O_EXCL makes the open fail on an existing file, so the mode of a file that is already there
    // is never touched.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, OwnerFile);
    if (fd < 0)
        return false;
    ::fchmod(fd, OwnerFile);
    ::close(fd);
    return true;
}

void makePrivate(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), OwnerFile);
}

} // namespace vxr
