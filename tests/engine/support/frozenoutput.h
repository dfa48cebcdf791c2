#pragma once

// A test-only audio output that can be frozen, as a sound server that hangs
// (stopped, or gone without closing its socket) freezes a real one: while
// frozen, every state change of the output (opening, starting, pausing,
// stopping) waits until it is thawed, as a real output waits for its server
// to answer. Otherwise it takes samples in real time, as the fake sink does.
//
// Threading: freeze(), thaw() and the queries may be called from any thread.
namespace FrozenOutput {

// The element's name, for the engine's output description. Registers the
// element (bringing GStreamer up first when needed) on the first call.
const char *elementName();
void freeze();
void thaw();
bool isFrozen();
// State changes that have waited, or are waiting, on the frozen output.
int heldStateChanges();

} // namespace FrozenOutput
