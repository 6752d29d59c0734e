#pragma once
#include <QString>

namespace fw {

// Stored form of passwords and recovery answers: the text that crypto_pwhash_str writes (Argon2id,
// interactive limits), which holds method, parameters, salt and hash in one column. Texts are taken
// exactly as typed, as their UTF-8 bytes: no trimming, letter case counts.

// A fresh salt and hash of the text. Throws std::runtime_error when libsodium cannot hash (out of memory).
QString hashSecret(const QString& plain);

// Whether the typed text matches the stored value. A stored value that is not in the hashed form is a
// plain value from an older database: it matches only the identical text, and needsRehash() then says the
// caller must store hashSecret(typed) in its place.
bool verifySecret(const QString& stored, const QString& typed);

// True for a stored value that is not one of ours in the current form: a plain legacy value (to be replaced
// after it matched once) or a hash made with weaker parameters than today's.
bool needsRehash(const QString& stored);

// Whether the value is in the hashed form at all (as opposed to a plain legacy value).
bool isHashedSecret(const QString& stored);

} // namespace fw
