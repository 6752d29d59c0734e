#pragma once
#include <QString>

#include <exception>

namespace fw {

// A batch of units over the shared database. When a unit times out on another copy's write lock
// (the unit itself was rolled back), the user is asked whether to go on with the rest or to stop,
// rather than waiting out the lock once more for every further unit.
class BusyBatch {
public:
    // After the unit named `item` failed with e: false when the batch is to stop. Asks only when e is
    // a busy time-out; every other failure lets the batch go on, as before.
    bool goOn(const std::exception& e, const QString& item);
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// The question asked, for tests and for batches that word their own log line.
QString busyBatchQuestion(const QString& item);

} // namespace fw
