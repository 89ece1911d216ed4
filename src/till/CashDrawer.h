#pragma once

#include "data/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vxr {

class Messages;

// Raw bytes for a printer queue; raises std::runtime_error when they do not get
// there.
using RawSender = std::function<void(const QByteArray &)>;

// Sends raw bytes to a CUPS queue through lp, so no driver or filter alters them.
class LpRawSender
{
public:
    explicit LpRawSender(QString queue, QString program = QStringLiteral("lp"));

    // lp's arguments for the queue: the bytes come on standard input.
    static QStringList arguments(const QString &queue);
    void operator()(const QByteArray &bytes) const;

private:
    QString m_queue;
    QString m_program;
};

// The cash drawer on the receipt printer's kick-out port. It opens after the
// receipt of a posting that handled cash, and on demand; a failure is said and
// changes nothing that was posted.
class CashDrawer
{
public:
    // ESC p 0 25 250: pulse the drawer's pin 2 for 50 ms, then rest 500 ms.
    static inline const QByteArray Kick = QByteArray("\x1b\x70\x00\x19\xfa", 5);
    static inline const QString OpenError = QStringLiteral("打开钱箱错误，请查看小票打印机设置！");
    static inline const QString NotAttached =
            QStringLiteral("本机的钱箱没有接在小票打印机上（设置 → 打印设置）。");

    // attached tells, at each opening, whether this till's drawer hangs on the
    // receipt printer; sender takes the bytes to that printer.
    CashDrawer(Messages &messages, std::function<bool()> attached, RawSender sender);

    // After a posting's receipt: opens when cash went in or out of the drawer
    // (taken, given back as change, or refunded) and the drawer is attached.
    void afterPosting(Money cashHandled);
    // On demand; says why when it cannot. True when the kick was sent.
    bool open();

private:
    bool kick();

    Messages &m_messages;
    std::function<bool()> m_attached;
    RawSender m_sender;
};

} // namespace vxr
