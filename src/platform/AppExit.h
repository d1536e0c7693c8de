#pragma once
// Ending the program from a handler that may run before the event loop starts
// (the login window's show step): the request is kept, and main() checks it
// before it enters the loop.
namespace AppExit {
void request(int code);
bool requested();
int code();
void reset(); // tests
} // namespace AppExit
