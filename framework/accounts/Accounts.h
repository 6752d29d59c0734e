#pragma once
#include <QString>
#include <functional>

namespace db { class Dataset; }

namespace fw {

// Whether the typed text matches the current row's value of `field` (PassWord, Answer1, Answer2).
// A plain value of an older database, or a hash of weaker parameters, that matched is replaced by its
// stored form and posted at once; a refused post raises db::Error and leaves the row as it was.
bool checkSecret(db::Dataset& users, const QString& field, const QString& typed);

// Sets `field` of the row being edited or appended to the stored form of the typed text.
void setSecret(db::Dataset& users, const QString& field, const QString& typed);

// Replaces a non-empty plain value of `field` in the row being edited by its stored form.
void hashPlainSecret(db::Dataset& users, const QString& field);

// Runs `work`; an error it raises cancels a pending edit of `users` and goes to the application's
// error box. Returns whether `work` finished.
bool guarded(db::Dataset& users, const std::function<void()>& work);

// Text values of the account tables: "" for null.
QString userText(db::Dataset& users, const QString& field);
int userNumber(db::Dataset& users, const QString& field);

} // namespace fw
