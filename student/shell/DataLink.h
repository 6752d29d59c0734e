#pragma once
#include "platform/db/Dataset.h"

#include <functional>

namespace rolvane {

// Keeps a window's data-aware controls on a dataset's current row: `refresh` runs after every move,
// change or reopening. Forgets the dataset when it goes away first.
class TDataLink : public db::DatasetObserver {
public:
    TDataLink(db::Dataset* dataset, std::function<void()> refresh) : ds_(dataset), refresh_(std::move(refresh))
    {
        if (ds_)
            ds_->addObserver(this);
    }
    ~TDataLink() override
    {
        if (ds_)
            ds_->removeObserver(this);
    }
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    db::Dataset* dataset() const { return ds_; }

    void datasetReset(db::Dataset&) override { notify(); }
    void rowChanged(db::Dataset&, int) override { notify(); }
    void rowInserted(db::Dataset&, int) override { notify(); }
    void rowRemoved(db::Dataset&, int) override { notify(); }
    void currentChanged(db::Dataset&, int) override { notify(); }
    void datasetDestroyed(db::Dataset&) override { ds_ = nullptr; }

private:
    void notify()
    {
        if (refresh_)
            refresh_();
    }
    db::Dataset* ds_;
    std::function<void()> refresh_;
};

} // namespace rolvane
