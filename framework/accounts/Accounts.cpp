/*
 * Reads and checks the account fields on the current row of the users dataset, so callers must
 * locate the row first. Secrets go through the hashing helpers on their way in, and guarded is the
 * common wrapper that turns a failed database step into a cancelled edit and an error box.
 */
#include "framework/accounts/Accounts.h"

#include "framework/accounts/Password.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"

namespace fw {

QString userText(db::Dataset& users, const QString& field) { return users.fieldByName(field).asString(); }

int userNumber(db::Dataset& users, const QString& field) { return users.fieldByName(field).asInteger(); }

bool checkSecret(db::Dataset& users, const QString& field, const QString& typed)
{
    const QString stored = userText(users, field);
    if (!verifySecret(stored, typed))
        return false;
    // Only now, after a match, is the typed text known to be the secret, so it can be hashed
    // again.
    if (needsRehash(stored)) {
        users.edit();
        try {
            setSecret(users, field, typed);
            users.post();
        } catch (...) {
            // Leaves edit mode before the error travels on, so the caller gets the dataset back in
            // browse state.
            users.cancel();
            throw;
        }
    }
    return true;
}

void setSecret(db::Dataset& users, const QString& field, const QString& typed)
{
    users.fieldByName(field).setAsString(hashSecret(typed));
}

void hashPlainSecret(db::Dataset& users, const QString& field)
{
    const QString stored = userText(users, field);
    // The check for an existing hash prevents hashing a hash, which would make the secret
    // unmatchable.
    if (!stored.isEmpty() && !isHashedSecret(stored))
        setSecret(users, field, stored);
}

bool guarded(db::Dataset& users, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        if (users.state() == db::Dataset::State::Edit || users.state() == db::Dataset::State::Insert)
            users.cancel();
        ui::Application::showException(e);
    }
    return false;
}

} // namespace fw
