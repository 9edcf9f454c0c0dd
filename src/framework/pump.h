#pragma once
// The pump long operations call between their items, so that the window stays
// alive: it handles the events waiting now, then runs the idle update pass.

// Handles the waiting events and runs the command update pass. False once the
// application is quitting: the caller then stops its work.
bool PeekAndPump();

// The application object says so when it has decided to quit (its exit command,
// the last window closed), so that a pump running inside a long operation answers
// false from then on.
void SetApplicationQuitting(bool quitting = true);
bool IsApplicationQuitting();
