#pragma once

// A test-only audio output on which a seek can be made to take as long as a
// test likes to preroll, and to play on after it, as one does on a loaded
// machine: once armed, the first buffer after the next flush (the one a
// flushing seek prerolls on) waits until the test lets it go, and so can the
// next change from paused to playing. It counts the position queries it
// answers meanwhile, so that a test can tell that the engine has looked at
// the position while the seek was under way. Otherwise it takes samples in
// real time, as the fake sink does.
//
// Threading: every function may be called from any thread.
namespace SlowSeekOutput {

// The element's name, for the engine's output description. Registers the
// element (bringing GStreamer up first when needed) on the first call.
const char *elementName();
// Holds the preroll of the next flushing seek until release().
void holdNextSeek();
// A buffer waits now.
bool isHolding();
// Position queries answered while a buffer waited, since holdNextSeek().
int positionQueriesWhileHolding();
// Holds the next change from paused to playing until release().
void holdNextPlay();
// A change to playing waits now.
bool isHoldingPlay();
// Position queries answered while a change to playing waited, since
// holdNextPlay().
int positionQueriesWhilePlayHeld();
// Lets the buffer go, and only that.
void releaseSeek();
// Lets the buffer and the change to playing go (or disarms holds not yet
// taken).
void release();

} // namespace SlowSeekOutput
