// The message pump: free functions in namespace PAL (no class of the file's name).
#pragma once

#include <cstdint>

// The message pump the main loop turns. Window events reach their PAL::Window (its
// callbacks); keyboard and mouse events only update SDL's state, which the input devices
// read once per frame. The quit message is a private SDL event: SDL_QUIT (SIGINT, SIGTERM)
// is turned into it, and SDL never quits by itself when the last window closes.

namespace PAL {
// Takes every waiting event. Returns false as soon as it takes the quit message (later
// events stay queued for the next pump); true once the queue is empty.
bool PumpMessages();

// Queues the quit message. Safe from any thread.
void PostQuit();

// The SDL event type used as the quit message (registered on first use).
std::uint32_t GetQuitEventType();

// Makes sure SDL's event queue exists (idempotent; kept for the life of the process).
void InitializeEvents();
} // namespace PAL
