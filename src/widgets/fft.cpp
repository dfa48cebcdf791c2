/*
 * Computes the power spectrum of real samples with an in-place transform. fft_init() must succeed
 * before fft_perform(), which reads the shared tables and uses the state purely as scratch space,
 * so nothing carries over between calls.
 */
#include "widgets/fft.h"

#include <cmath>
#include <new>

namespace {

const int kSize = 512;
const int kHalf = kSize / 2;
// Must stay the base-2 logarithm of kSize, as 2^9 = 512; otherwise the reversed indexes no longer
// fit the table.
const int kBits = 9;

// Shared by all states; rebuilt by fft_init().
int g_bitReverse[kSize];
float g_cos[kHalf];
float g_sin[kHalf];

int reverseBits(int value)
{
    int result = 0;
    for (int i = 0; i < kBits; ++i) {
        // The lowest bit of value is pushed in first and ends up highest: 1 becomes 256, 3 becomes
        // 384.
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

} // namespace

struct FftState {
    float real[kSize];
    float imag[kSize];
};

FftState *fft_init()
{
    auto *state = new (std::nothrow) FftState;
    if (!state)
        return nullptr;
    for (int i = 0; i < kSize; ++i)
        g_bitReverse[i] = reverseBits(i);
    for (int i = 0; i < kHalf; ++i) {
        const float angle = float(i * 2.0 * M_PI / kSize);
        g_cos[i] = std::cos(angle);
        g_sin[i] = std::sin(angle);
    }
    return state;
}

void fft_perform(const float *input, float *output, FftState *state)
{
    float *re = state->real;
    float *im = state->imag;
    for (int i = 0; i < kSize; ++i) {
        // Loading in bit-reversed order lets the butterflies work in place and leaves the bins in
        // natural order.
        re[i] = input[g_bitReverse[i]] * 32767.0f;
        im[i] = 0.0f;
    }
    for (int h = 1; h < kSize; h <<= 1) {
        // Stride through the half-turn tables: 256 when h is 1, down to 1 when h is 256.
        const int step = kHalf / h;
        for (int j = 0; j < h; ++j) {
            const float c = g_cos[j * step];
            const float s = g_sin[j * step];
            for (int k = j; k < kSize; k += 2 * h) {
                const float tr = c * re[k + h] - s * im[k + h];
                const float ti = s * re[k + h] + c * im[k + h];
                // The lower half is written first, since it needs re[k] and im[k] before they
                // change.
                re[k + h] = re[k] - tr;
                im[k + h] = im[k] - ti;
                re[k] += tr;
                im[k] += ti;
            }
        }
    }
    // Real input makes the bins above kHalf mirror images, so they are left out.
    for (int i = 0; i <= kHalf; ++i)
        output[i] = re[i] * re[i] + im[i] * im[i];
    output[0] *= 0.25f;
    output[kHalf] *= 0.25f;
}

void fft_close(FftState *state)
{
    delete state;
}
