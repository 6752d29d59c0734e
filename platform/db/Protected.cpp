/*
 * Seals a plain file under a password and opens it again, chunk by chunk, so the whole file is not
 * held in memory. Both directions derive the key from the password and the salt in the header,
 * then run libsodium's secretstream with the first 36 header bytes authenticated along with every
 * chunk. Sealing works on a temporary file and renames it at the end; unsealing writes straight to
 * the plain path and removes it when a later step fails.
 */
#include "platform/db/Protected.h"

#include "platform/db/Error.h"
#include "platform/db/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace db {

namespace {

constexpr char kMagic[8] = {'H', 'V', 'P', 'R', 'O', 'T', 'D', 'B'};
// The sum gives the offsets used below: version at 8, algorithm at 9, reserved bytes at 10, cost
// at 12, memory at 16, salt at 20. The stream header follows at 36, so the whole header is 60
// bytes.
constexpr int kAdBytes = 8 + 1 + 1 + 2 + 4 + 4 + crypto_pwhash_SALTBYTES; // 36
constexpr int kHeaderBytes = kAdBytes + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr int kChunk = 64 * 1024;
// The key's cost is fixed by the format version: a header asking for any other cost is refused
// before any work, so a changed header cannot make the program spend seconds and memory first.
constexpr quint32 kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr quint32 kMemKiB = quint32(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);

void ensureSodium()
{
    // The static makes this run once per process. sodium_init returns 1 when the library is
    // already set up, so just negative values are failures.
    static const int rc = sodium_init();
    if (rc < 0)
        throw Error(QStringLiteral("加密库无法初始化。"));
}

void putU32(unsigned char* p, quint32 v)
{
    // Written byte by byte, lowest first, so the file does not depend on the host's byte order:
    // 65553 (0x10011) becomes 11 00 01 00.
    p[0] = v & 0xff; p[1] = (v >> 8) & 0xff; p[2] = (v >> 16) & 0xff; p[3] = (v >> 24) & 0xff;
}
quint32 getU32(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

// Wipes the key on every way out of the scope, exceptions included.
struct Key {
    unsigned char k[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    ~Key() { sodium_memzero(k, sizeof k); }
};

void deriveKey(Key& key, const QString& password, const unsigned char* salt, quint32 ops, quint32 memKiB)
{
    const QByteArray pw = password.toUtf8();
    const int rc = crypto_pwhash(key.k, sizeof key.k, pw.constData(), quint64(pw.size()), salt, ops,
                                 size_t(memKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    if (rc != 0)
        throw Error(QStringLiteral("无法由密码生成密钥（内存不足）。"));
}

QString damaged(const QString& path)
{
    // One message covers both causes, since a failed authentication cannot tell a wrong password
    // from changed bytes.
    return QStringLiteral("文件“%1”的密码不正确，或者文件已经损坏，不能打开。").arg(QFileInfo(path).fileName());
}
} // namespace

bool isProtectedFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    return head.size() == 8 && std::memcmp(head.constData(), kMagic, 8) == 0;
}

void sealFile(const QString& plainPath, const QString& sealedPath, const QString& password)
{
    ensureSodium();
    QFile in(plainPath);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件“%1”。").arg(plainPath));
    unsigned char header[kHeaderBytes];
    std::memcpy(header, kMagic, 8);
    header[8] = 1;
    header[9] = 1;
    header[10] = header[11] = 0;
    const quint32 ops = kOps;
    const quint32 memKiB = kMemKiB;
    putU32(header + 12, ops);
    putU32(header + 16, memKiB);
    // A fresh salt for each sealing gives the same password a different key every time.
    randombytes_buf(header + 20, crypto_pwhash_SALTBYTES);
    Key key;
    deriveKey(key, password, header + 20, ops, memKiB);
    crypto_secretstream_xchacha20poly1305_state state;
    // Fills the last 24 bytes of the header, so it has to come before the header is written.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + kAdBytes, key.k);

    // Written under a private name beside the target and renamed onto it once complete.
    const QFileInfo target(sealedPath);
    // Placed in the target's own directory because rename cannot cross file systems. Until
    // auto-removal is switched off below, a throw deletes it.
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QStringLiteral("-XXXXXX.part"));
    if (!out.open())
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(sealedPath));
    ::flock(out.handle(), LOCK_EX | LOCK_NB); // held while in the making: no cleaner takes it
    auto put = [&](const void* data, qint64 n) {
        if (out.write(static_cast<const char*>(data), n) != n)
            throw Error(QStringLiteral("不能写入文件“%1”。").arg(sealedPath));
    };
    put(header, kHeaderBytes);
    std::vector<unsigned char> cipher(kChunk + crypto_secretstream_xchacha20poly1305_ABYTES);
    QByteArray plain;
    const qint64 total = in.size();
    qint64 done = 0;
    // 130000 bytes make chunks of 65536 and 64464, the second tagged final. An empty file still
    // makes one chunk, 17 bytes of ciphertext, because unsealFile needs a final tag to finish.
    do {
        plain = in.read(kChunk);
        done += plain.size();
        const bool last = done >= total || plain.isEmpty();
        unsigned long long clen = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), &clen, reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
            header, kAdBytes, last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        unsigned char len[4];
        putU32(len, quint32(clen));
        put(len, 4);
        put(cipher.data(), qint64(clen));
        sodium_memzero(plain.data(), size_t(plain.size()));
        if (last)
            break;
    } while (true);
    // The private name is 0600; the sealed file itself is the user's like any other file he saves.
    if (!out.flush() || ::fchmod(out.handle(), mode_t(userFileMode())) != 0 || ::fsync(out.handle()) != 0)
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(sealedPath));
    out.close();
    // The contents were synced before this point, so the target name goes from the old file
    // straight to a complete new one.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(sealedPath).constData()) != 0)
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(sealedPath));
    out.setAutoRemove(false);
}

void unsealFile(const QString& sealedPath, const QString& plainPath, const QString& password)
{
    ensureSodium();
    QFile in(sealedPath);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件“%1”。").arg(sealedPath));
    const QByteArray head = in.read(kHeaderBytes);
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() != kHeaderBytes || std::memcmp(h, kMagic, 8) != 0)
        throw Error(damaged(sealedPath));
    if (h[8] != 1 || h[9] != 1)
        throw Error(QStringLiteral("文件“%1”的格式版本不能识别。").arg(QFileInfo(sealedPath).fileName()));
    const quint32 ops = getU32(h + 12), memKiB = getU32(h + 16);
    if (ops != kOps || memKiB != kMemKiB)
        throw Error(damaged(sealedPath));
    Key key;
    deriveKey(key, password, h + 20, ops, memKiB);
    crypto_secretstream_xchacha20poly1305_state state;
    // A wrong password does not show here but at the first chunk, which then fails authentication.
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, h + kAdBytes, key.k) != 0)
        throw Error(damaged(sealedPath));

    QFile out(plainPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Error(QStringLiteral("不能写入临时文件“%1”。").arg(plainPath));
    // The permissions given to open apply when it creates the file; one that already existed needs
    // them set here.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // For failures once the plain file is open. The checks above throw directly, as nothing has
    // been written yet.
    auto failWith = [&](const QString& msg) {
        out.close();
        QFile::remove(plainPath);
        throw Error(msg);
    };
    std::vector<unsigned char> plain(kChunk);
    bool final = false;
    while (!final) {
        const QByteArray len = in.read(4);
        if (len.size() != 4)
            failWith(damaged(sealedPath));
        const quint32 clen = getU32(reinterpret_cast<const unsigned char*>(len.constData()));
        // The length is not yet authenticated. The upper bound keeps the decrypted chunk, 17 bytes
        // shorter than its ciphertext, within the 64 KiB buffer.
        if (clen < crypto_secretstream_xchacha20poly1305_ABYTES || clen > kChunk + crypto_secretstream_xchacha20poly1305_ABYTES)
            failWith(damaged(sealedPath));
        const QByteArray cipher = in.read(clen);
        if (cipher.size() != qsizetype(clen))
            failWith(damaged(sealedPath));
        unsigned long long plen = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plen, &tag,
                                                       reinterpret_cast<const unsigned char*>(cipher.constData()), clen, h,
                                                       kAdBytes) != 0)
            failWith(damaged(sealedPath));
        if (out.write(reinterpret_cast<const char*>(plain.data()), qint64(plen)) != qint64(plen))
            failWith(QStringLiteral("不能写入临时文件“%1”。").arg(plainPath));
        // The loop ends at the final tag, not at the end of the file, so a file cut between two
        // chunks fails at the next length.
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    sodium_memzero(plain.data(), plain.size());
    // Bytes after the final chunk are covered by no authentication, so their presence alone
    // refuses the file.
    if (!in.atEnd())
        failWith(damaged(sealedPath));
    if (!out.flush())
        failWith(QStringLiteral("不能写入临时文件“%1”。").arg(plainPath));
    out.close();
}

} // namespace db
