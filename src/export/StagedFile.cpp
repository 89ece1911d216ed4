#include "StagedFile.h"

#include "ExportTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace vxr {

QString cannotWriteMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

StagedFile::StagedFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    if (info.isDir())
        throw ExportError(cannotWriteMessage(m_target, QStringLiteral("这是一个文件夹")));
    // Hidden, in the same folder: the rename is then a single step.
    QTemporaryFile file(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName()
                                                    + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        throw ExportError(cannotWriteMessage(m_target, file.errorString()));
    m_temp = file.fileName();
    file.close();
    // An export holds members' personal data: it stays its owner's alone, in
    // whatever folder it was saved (the writers fill this file, and the rename
    // keeps its mode).
    QFile::setPermissions(m_temp, QFile::ReadOwner | QFile::WriteOwner);
}

StagedFile::~StagedFile()
{
    if (!m_committed)
        QFile::remove(m_temp);
}

void StagedFile::commit()
{
    std::error_code error;
    // Replaces an older file of that name in one step.
    std::filesystem::rename(std::filesystem::path(m_temp.toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), error);
    if (error)
        throw ExportError(
                cannotWriteMessage(m_target, QString::fromLocal8Bit(error.message().c_str())));
    m_committed = true;
}

} // namespace vxr
