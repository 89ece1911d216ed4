#pragma once

#include "ServerAddress.h"

#include <QString>

namespace vxr {

// What trying the shop's server found, said plainly.
struct ServerCheck
{
    enum class Outcome {
        Ready, // the shop's database
        Empty, // reached, and no tables yet: it can be made ready
        Foreign, // reached, with tables that are not the shop's
        Unreachable, // no server answers at that host and port
        WrongPassword, // the user or the password was refused
        NoDatabase, // the server has no database of that name (or will not open it)
        CertificateRefused, // the encrypted link could not be made or checked
        Failed, // anything else; the detail says what
    };
    Outcome outcome = Outcome::Failed;
    QString detail; // the server's or libpq's own words, for the message's detail
    ServerAddress used; // the address with libpq's defaults filled in

    bool reached() const
    {
        return outcome == Outcome::Ready || outcome == Outcome::Empty
                || outcome == Outcome::Foreign;
    }
    // The message for the operator.
    QString message() const;
};

// Connects once with the address and the typed password (empty: libpq's own
// password file or PGPASSWORD) and says what it found. The password goes to the
// server only. Waits at most timeoutSeconds for a host that does not answer.
ServerCheck checkServer(const ServerAddress &address, const QString &password,
                        int timeoutSeconds = 10);

} // namespace vxr
