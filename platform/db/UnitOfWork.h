#pragma once
#include "platform/db/Connection.h"

#include <exception>

namespace db {

// All or nothing: rolls back unless committed. Joins a unit of work already open on the connection, so
// a caller's larger unit decides.
class UnitOfWork {
public:
    explicit UnitOfWork(Connection* c) : c_(c), own_(!c->inTransaction())
    {
        if (own_)
            c_->beginTransaction();
    }
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;
    ~UnitOfWork()
    {
        if (own_ && !done_) {
            try {
                c_->rollback();
            } catch (const std::exception&) {
                // the engine rolls back by itself when the connection goes
            }
        }
    }
    void commit()
    {
        if (own_)
            c_->commit();
        done_ = true;
    }

private:
    Connection* c_;
    bool own_;
    bool done_ = false;
};

} // namespace db
