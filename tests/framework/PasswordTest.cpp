/*
 * Takes passwords through storage and back: a text is hashed, the stored string is classified, and
 * candidate texts are verified against it. Two stored forms are covered, strings starting with
 * $argon2id$ and plain legacy values, and the form decides how a typed text is compared.
 * needsRehash links the two: it is false for a fresh hash and true for a plain value or a hash
 * with lower work parameters.
 */
#include "framework/accounts/Password.h"

#include <gtest/gtest.h>

using namespace fw;

namespace {

struct Case {
    const char* name;
    QString secret;
};

// Empty, ASCII with spaces at the ends, and Chinese text (UTF-8 bytes, several bytes a character).
const Case kCases[] = {
    {"empty", QString()},
    {"ascii", QStringLiteral(" Secret 42 ")},
    {"chinese", QStringLiteral("校长密码：春风化雨")},
};

} // namespace

TEST(Password, HashedValueVerifiesOnlyTheExactText)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString stored = hashSecret(c.secret);
        EXPECT_TRUE(isHashedSecret(stored));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
        // An empty string counts as contained in any QString, so the empty secret would fail this
        // check without the guard.
        if (!c.secret.isEmpty()) {
            EXPECT_FALSE(stored.contains(c.secret)) << "the text itself is never stored";
        }
        EXPECT_FALSE(needsRehash(stored));
        EXPECT_TRUE(verifySecret(stored, c.secret));
        EXPECT_FALSE(verifySecret(stored, c.secret + QLatin1Char('x')));
        if (c.secret != c.secret.trimmed()) { // typed text is taken as typed: no trimming
            EXPECT_FALSE(verifySecret(stored, c.secret.trimmed()));
        }
        // Chinese text has no letter case and the empty text stays empty, so just " Secret 42 "
        // gets here; the others would verify as equal.
        if (c.secret != c.secret.toLower()) { // letter case counts
            EXPECT_FALSE(verifySecret(stored, c.secret.toLower()));
        }
    }
}

TEST(Password, EachHashHasItsOwnSalt)
{
    const QString a = hashSecret(QStringLiteral("same"));
    const QString b = hashSecret(QStringLiteral("same"));
    // Equal texts must give different stored strings, so verifySecret has to take the salt from
    // the stored string and can't hash the typed text afresh and compare.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifySecret(a, QStringLiteral("same")));
    EXPECT_TRUE(verifySecret(b, QStringLiteral("same")));
}

TEST(Password, PlainLegacyValueMatchesExactlyAndAsksForRehash)
{
    struct Legacy {
        QString stored, typed;
        bool matches;
    };
    const Legacy cases[] = {
        {QStringLiteral("abc123"), QStringLiteral("abc123"), true},
        {QStringLiteral("abc123"), QStringLiteral("ABC123"), false}, // letter case counts
        {QStringLiteral("abc123"), QStringLiteral("abc123 "), false},
        {QStringLiteral("教务处"), QStringLiteral("教务处"), true},
        {QStringLiteral("教务处"), QStringLiteral("教务"), false},
        {QString(), QString(), true}, // an empty old password
        {QString(), QStringLiteral("x"), false},
    };
    for (const Legacy& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " / " + c.typed.toStdString());
        EXPECT_FALSE(isHashedSecret(c.stored));
        // The answer depends on the stored string alone and is true even where the typed text is
        // wrong, so it says nothing about whether the password matched.
        EXPECT_TRUE(needsRehash(c.stored));
        EXPECT_EQ(verifySecret(c.stored, c.typed), c.matches);
    }
}

TEST(Password, ValueThatLooksHashedIsNeverComparedAsPlainText)
{
    const QString stored = hashSecret(QStringLiteral("real"));
    EXPECT_FALSE(verifySecret(stored, stored));
    const QString broken = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$garbage");
    // A value with the hash prefix that can't be read as a hash answers false. Falling back to
    // plain comparison would find broken equal to itself.
    EXPECT_FALSE(verifySecret(broken, broken));
    EXPECT_FALSE(verifySecret(broken, QStringLiteral("real")));
}

TEST(Password, WeakerParametersAskForRehash)
{
    // A hash of the current method with a lower work factor than ours, as an older build might have written.
    const QString weak = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c29tZXNhbHRzb21lc2FsdA$")
                         + QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_TRUE(needsRehash(weak));
}
