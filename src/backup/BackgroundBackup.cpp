/*
 * Runs one BackupService backup at a time on a QThread. run refuses while a thread exists, clears
 * the previous result, and only the thread writes m_path or m_error. When the thread finishes, a
 * queued call to threadDone on the owner's thread joins and drops it, then emits finished with the
 * result.
 */
#include "BackgroundBackup.h"

#include "DailyBackup.h"
#include "data/Messages.h"
#include "data/UserError.h"

#include <QThread>

namespace vxr {

BackgroundBackup::BackgroundBackup(QObject *parent) : QObject(parent) { }

BackgroundBackup::~BackgroundBackup()
{
    if (m_thread)
        m_thread->wait();
}

bool BackgroundBackup::start(BackupService service)
{
    return run(std::move(service), false);
}

bool BackgroundBackup::startDaily(BackupService service)
{
    return run(std::move(service), true);
}

bool BackgroundBackup::run(BackupService service, bool daily)
{
    if (m_thread)
        return false;
    m_path.clear();
    m_error.clear();
    m_thread.reset(QThread::create([this, daily, service = std::move(service)] {
        // Only this thread writes the result until it ends; threadDone reads it after.
        try {
            const auto report = [this](int percent) { Q_EMIT progress(percent); };
            if (!daily)
                m_path = service.make(report).path;
            else if (const std::optional<BackupMade> made = makeDailyBackup(service, report))
                m_path = made->path;
        } catch (const UserError &e) {
            // A UserError's detail, when it has one, is joined to its message.
            m_error = e.detail().isEmpty() ? e.message()
                                           : Messages::withDetail(e.message(), e.detail());
        } catch (const std::exception &e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
    }));
    // Queued, so threadDone runs in the owner's event loop rather than on the finishing thread.
    connect(m_thread.get(), &QThread::finished, this, &BackgroundBackup::threadDone,
            Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void BackgroundBackup::threadDone()
{
    m_thread->wait();
    // Clearing the thread first makes isRunning false, so a slot on finished can start the next
    // backup.
    m_thread.reset();
    Q_EMIT finished(m_path, m_error);
}

} // namespace vxr
