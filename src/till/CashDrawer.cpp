/*
 * Opens the cash drawer by sending the Kick bytes through a RawSender; LpRawSender pipes them into
 * lp's standard input as a raw job. CashDrawer asks its attached callback at every opening. It
 * turns each failure, whether from the callback or the sender, into a message, so neither
 * afterPosting nor open throws.
 */
#include "CashDrawer.h"

#include "data/Messages.h"

#include <QProcess>

#include <stdexcept>

namespace vxr {

namespace {

// lp returns at once once the job is queued; a scheduler that does not answer
// must not hold the till for long.
constexpr int kLpTimeoutMs = 10000;

} // namespace

LpRawSender::LpRawSender(QString queue, QString program)
    : m_queue(std::move(queue)), m_program(std::move(program))
{ }

QStringList LpRawSender::arguments(const QString &queue)
{
    return { QStringLiteral("-d"), queue,
             QStringLiteral("-o"), QStringLiteral("raw"),
             QStringLiteral("-t"), QStringLiteral("drawer") };
}

void LpRawSender::operator()(const QByteArray &bytes) const
{
    // An empty queue is refused before any process starts.
    if (m_queue.isEmpty())
        throw std::runtime_error(QStringLiteral("没有小票打印机（默认打印机）。").toStdString());
    QProcess lp;
    lp.start(m_program, arguments(m_queue));
    // A start failure, such as a missing program, reports QProcess's own error text.
    if (!lp.waitForStarted(kLpTimeoutMs))
        throw std::runtime_error(lp.errorString().toStdString());
    lp.write(bytes);
    // Closing standard input marks the end of the data, so lp can queue the job and exit.
    lp.closeWriteChannel();
    // On timeout the process is killed and waited for before throwing.
    if (!lp.waitForFinished(kLpTimeoutMs)) {
        lp.kill();
        lp.waitForFinished();
        throw std::runtime_error(QStringLiteral("lp 没有结束。").toStdString());
    }
    // A crash or a non-zero exit raises with lp's standard error as the message.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw std::runtime_error(lp.readAllStandardError().trimmed().toStdString());
}

CashDrawer::CashDrawer(Messages &messages, std::function<bool()> attached, RawSender sender)
    : m_messages(messages), m_attached(std::move(attached)), m_sender(std::move(sender))
{ }

void CashDrawer::afterPosting(Money cashHandled)
{
    // Without cash there is no attachment check and no message.
    if (cashHandled.isZero())
        return;
    // The posting is done: a settings file that cannot be read is a drawer
    // fault like any other.
    bool attached = false;
    try {
        attached = m_attached();
    } catch (...) {
        m_messages.info(OpenError);
        return;
    }
    // After a posting, a drawer that is not attached is passed over silently, unlike in open().
    if (attached)
        kick();
}

bool CashDrawer::open()
{
    bool attached = false;
    try {
        attached = m_attached();
    } catch (...) {
        m_messages.info(OpenError);
        return false;
    }
    if (!attached) {
        m_messages.info(NotAttached);
        return false;
    }
    return kick();
}

// Exceptions carrying text are shown as detail; anything else gets the bare message. Both return
// false.
bool CashDrawer::kick()
{
    try {
        m_sender(Kick);
        return true;
    } catch (const std::exception &e) {
        m_messages.infoWithDetail(OpenError, QString::fromStdString(e.what()));
    } catch (...) {
        m_messages.info(OpenError);
    }
    return false;
}

} // namespace vxr
