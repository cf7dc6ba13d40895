#pragma once
// What one drawn frame asked of OpenGL, kept so that the same pixels can be drawn again in as
// few calls as the driver allows: the floor of a frame's draw.
//
// The benchmark is linked with -Wl,--wrap for the draw, clear and viewport entry points. While
// recording, every clear and every draw is kept with the state it ran under (texture and its
// filters, blending, alpha and depth tests, scissor, viewport, projection) and its vertices
// moved on the CPU by the model-view and texture matrices and expanded to separate primitives.
// Replay draws consecutive records that share a state as one array: one call per run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DrawRecorder {

// Starts keeping the clears and draws from the next call on (what was kept is dropped).
void StartRecording();
void StopRecording();

// Milliseconds on the steady clock of the first clear, viewport or draw call since the last
// ResetFirstCall, or a negative number when there was none.
void ResetFirstCall();
double FirstCallMilliseconds();

struct Summary {
    size_t draws = 0;        // draw calls kept
    size_t clears = 0;       // clears kept
    size_t runs = 0;         // draw calls a replay makes
    size_t vertices = 0;     // vertices a replay hands the driver
    size_t unsupported = 0;  // draw calls that could not be kept (buffers, unknown types)
};
Summary GetSummary();

// Draws what was kept, one call per run of records with equal state, and puts back every
// state it changed (the renderer keeps shadows of them).
void Replay();

// The time each record of a replay takes, the driver finishing after each one (so its
// rasterising is counted where it happens), summed over `rounds` replays; one line per
// record: what it was and its milliseconds per replay.
struct RecordCost {
    std::string what;
    size_t vertices = 0;
    double milliseconds = 0.0;
};
std::vector<RecordCost> ReplayCosts(int rounds);

} // namespace DrawRecorder
