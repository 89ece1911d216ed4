#pragma once

#include <QFile>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace vxr::test {

// Sets the process's umask for as long as it lives: the mode files and folders
// get when their maker leaves it to the umask.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) { }
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_old;
};

// The permission bits of a file or folder in octal ("600"); "missing" when
// there is none.
inline QString modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}

// Gives a file or folder the mode in octal text, as one made before the
// program kept its files private would have.
inline bool setMode(const QString &path, const char *octal)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(std::strtol(octal, nullptr, 8)))
            == 0;
}

} // namespace vxr::test
