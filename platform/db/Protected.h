#pragma once
#include <QString>

namespace db {

// The protected-file format: a SQLite database sealed with a key made from a password.
//   header: "HVPROTDB", version 1, algorithm 1, 2 reserved bytes, Argon2id opslimit (u32 LE) and
//           memlimit in KiB (u32 LE), 16 bytes of salt, the 24-byte secretstream header;
//   then chunks of at most 64 KiB of the database, each as u32 LE length + XChaCha20-Poly1305
//   secretstream ciphertext with the header's first 36 bytes as additional data; the last chunk
//   carries the final tag and nothing may follow it.
// A wrong password, a changed byte anywhere or a cut file fails authentication and is refused.

bool isProtectedFile(const QString& path); // starts with the magic

// Seals a plain database file into `sealedPath`, replacing that file atomically. db::Error on failure.
void sealFile(const QString& plainPath, const QString& sealedPath, const QString& password);
// Unseals into `plainPath` (created with owner-only permissions). db::Error with a clear message for a
// wrong password or a damaged file; `plainPath` is removed then.
void unsealFile(const QString& sealedPath, const QString& plainPath, const QString& password);

} // namespace db
