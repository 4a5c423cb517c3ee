#pragma once

#include <functional>

// "The program ends": one seam, so that tests can record the end instead of living through it.
//
// The real end closes every modal form (their execModal() returns QDialog::Rejected) and leaves every
// running event loop, without asking any window whether it may close. Code after request() still runs,
// as after any request to quit; execModal() shows nothing more. An end requested before the main event
// loop starts is not seen by QApplication::exec(), so main() checks ended() before entering it.
namespace ProgramEnd {
void request();
bool ended();
// Replaces the real end (tests record it); an empty handler restores the real end.
void setHandler(std::function<void()> handler);
// Clears the flag and the handler.
void reset();
}
