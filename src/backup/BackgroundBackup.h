#pragma once

#include "BackupService.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vxr {

// Runs one backup at a time on a thread of its own, with its own connection
// (QtSql connections belong to the thread that opened them), so the operator
// works on while it is made. Its signals arrive on the thread that owns it.
class BackgroundBackup final : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundBackup(QObject *parent = nullptr);
    // Waits for a backup still running: a half-written backup is never left.
    ~BackgroundBackup() override;

    bool isRunning() const { return m_thread != nullptr; }
    // Starts the backup; false when one is still running.
    bool start(BackupService service);
    // Starts the day's backup (makeDailyBackup); it finishes with neither a path
    // nor an error when another program makes the day's backup.
    bool startDaily(BackupService service);

Q_SIGNALS:
    void progress(int percent);
    // The backup made and proven (`error` empty), or why there is none.
    void finished(const QString &path, const QString &error);

private:
    bool run(BackupService service, bool daily);
    void threadDone();

    std::unique_ptr<QThread> m_thread;
    QString m_path;
    QString m_error;
};

} // namespace vxr
