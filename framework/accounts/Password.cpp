#include "framework/accounts/Password.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace fw {
namespace {

void ensureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

// Our stored values all start with this. A value that looks hashed is only ever verified as a hash:
// comparing it as plain text too would let anyone who can read the table log in by typing the stored text.
constexpr char kPrefix[] = "$argon2id$";

bool hasHashPrefix(const QByteArray& s)
{
    return s.startsWith(kPrefix) && s.size() < crypto_pwhash_STRBYTES;
}

// Constant-time comparison of two byte strings of possibly different length.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace

QString hashSecret(const QString& plain)
{
    ensureSodium();
    QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool isHashedSecret(const QString& stored)
{
    return hasHashPrefix(stored.toLatin1()) && stored.toLatin1() == stored.toUtf8();
}

bool verifySecret(const QString& stored, const QString& typed)
{
    ensureSodium();
    QByteArray typedBytes = typed.toUtf8();
    bool ok;
    if (isHashedSecret(stored)) {
        const QByteArray s = stored.toLatin1(); // NUL-terminated by QByteArray
        ok = crypto_pwhash_str_verify(s.constData(), typedBytes.constData(),
                                      static_cast<unsigned long long>(typedBytes.size())) == 0;
    }
    else
        ok = sameBytes(stored.toUtf8(), typedBytes);
    sodium_memzero(typedBytes.data(), static_cast<size_t>(typedBytes.size()));
    return ok;
}

bool needsRehash(const QString& stored)
{
    ensureSodium();
    if (!isHashedSecret(stored))
        return true;
    const QByteArray s = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(s.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace fw
