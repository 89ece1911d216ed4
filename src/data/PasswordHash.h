#pragma once

#include <QString>

namespace vxr {

// Operator passwords are kept as Argon2id hashes (libsodium's string form).
QString hashPassword(const QString &password);
// True when password matches the stored hash; false for anything that is not one.
bool verifyPassword(const QString &storedHash, const QString &password);

} // namespace vxr
