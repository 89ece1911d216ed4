#pragma once

#include <QString>

namespace vxr {

// A file written under a temporary name beside its target and renamed over it
// only when complete: until commit() the target is untouched (an older file of
// that name included), and a staged file that is never committed is removed.
class StagedFile
{
public:
    // Creates the temporary file; throws ExportError when the folder cannot
    // take it.
    explicit StagedFile(const QString &target);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    const QString &path() const { return m_temp; }
    const QString &target() const { return m_target; }
    // Puts the written file in the target's place; throws ExportError.
    void commit();

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};

// The message for a file that could not be written.
QString cannotWriteMessage(const QString &path, const QString &reason);

} // namespace vxr
