#pragma once
#include "platform/ui/Modal.h"

#include <QDialog>
#include <memory>

namespace fw {

// How a command opens a window: create it, keep it in its program-wide variable while it exists,
// show it modally, free it when it returns (also when it raises). Returns the modal result.
template <class T, class... Args>
int runWindow(T*& variable, Args&&... args)
{
    auto w = std::make_unique<T>(std::forward<Args>(args)...);
    struct Clear {
        T*& v;
        ~Clear() { v = nullptr; }
    } clear{variable};
    variable = w.get();
    return ui::showModal(*w);
}

// The same for a window without a program-wide variable.
template <class T, class... Args>
int runWindow(Args&&... args)
{
    T* none = nullptr;
    return runWindow<T>(none, std::forward<Args>(args)...);
}

} // namespace fw
