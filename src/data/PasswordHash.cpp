/*
 * Hashes and checks operator passwords with libsodium's crypto_pwhash string form. Both functions
 * start by making sure the library is initialised, so neither depends on the other being called
 * first.
 */
#include "PasswordHash.h"

#include "DbError.h"

#include <sodium.h>

namespace vxr {

namespace {

void ensureSodium()
{
    // The static is initialised once per process, so sodium_init runs a single time; a failed
    // start stays failed, and every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("无法初始化密码模块。"));
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw DbError(QStringLiteral("内存不足，无法保存密码。"));
    // crypto_pwhash_str writes a NUL-terminated ASCII string into out, so fromLatin1 reads it only
    // up to that terminator.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &storedHash, const QString &password)
{
    ensureSodium();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    // An empty text, or one as long as the output buffer or longer, cannot be a libsodium hash
    // string, so it returns false without verifying.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace vxr
