#pragma once
#include "framework/startup/LStart.h"

#include <functional>
#include <memory>

// Start-up steps both programs take in the same way.
namespace fw {

// The splash for the program, shown and painted at once so it is up while the database opens.
std::unique_ptr<TLStartF> showSplash(Program program);

// Keeps the splash up for a moment by running the message loop pumpCount times.
void pumpEvents(int pumpCount);

// The login dialog; true when the user logged in. enableUserManagement receives whether the user is an
// administrator.
bool logIn(std::function<void(bool isSuperUser)> enableUserManagement);

} // namespace fw
