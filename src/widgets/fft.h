#pragma once

// The 512-point radix-2 transform behind the spectrum analyser, in single
// precision with precomputed tables: one transform per frame at up to 40
// frames a second.
//
// Threading: GUI thread only. The bit-reversal and cosine and sine tables are
// shared by every state and rebuilt by each fft_init(), so two threads must
// never use these functions at once.

struct FftState;

// A new state, or null when memory runs out. Also rebuilds the shared tables.
FftState *fft_init();
// Reads 512 samples (-1..1) and writes 257 power values, bins 0 to 256; the
// first and the last are quartered.
void fft_perform(const float *input, float *output, FftState *state);
// Frees a state made by fft_init(); null is allowed.
void fft_close(FftState *state);
