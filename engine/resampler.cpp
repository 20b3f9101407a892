#include "engine/resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define PPE_RESAMPLER_SSE 1
#endif

namespace {

// libsamplerate refuses ratios beyond 256 either way (SRC_MAX_RATIO).
constexpr double minRatio = 1.0 / 256.0;
constexpr double maxRatio = 256.0;

// The most output frames `frames` input frames can yield in one call: output
// instants lie 1/ratio input frames apart, and a half-open stretch of input
// holds at most ceil(frames * ratio) of them once the filter has its
// look-ahead.
size_t framesOut(size_t frames, double ratio)
{
    return size_t(std::ceil(double(frames) * ratio));
}

// The most input frames whose output surely fits `room` frames.
size_t framesFitting(size_t room, double ratio)
{
    size_t n = size_t(std::floor(double(room) / ratio));
    while (framesOut(n + 1, ratio) <= room)
        ++n;
    while (n > 0 && framesOut(n, ratio) > room)
        --n;
    return n;
}

constexpr double pi = 3.14159265358979323846;

// The modified Bessel function of the first kind, order 0 (Kaiser window).
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > sum * 1e-17; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// A whole-numbered rate, or 0.
uint64_t wholeRate(double rate)
{
    const double r = std::round(rate);
    return rate > 0.0 && rate < 1e9 && std::fabs(rate - r) < 1e-9 ? uint64_t(r) : 0;
}

// Two channels' dot products with one row of coefficients, `taps` a multiple of 4.
inline void dot2(const float* c, const float* l, const float* r, size_t taps, float& outLeft, float& outRight)
{
#if PPE_RESAMPLER_SSE
    __m128 al = _mm_setzero_ps(), ar = _mm_setzero_ps(), bl = _mm_setzero_ps(), br = _mm_setzero_ps();
    size_t k = 0;
    for (; k + 8 <= taps; k += 8)
    {
        const __m128 c0 = _mm_loadu_ps(c + k), c1 = _mm_loadu_ps(c + k + 4);
        al = _mm_add_ps(al, _mm_mul_ps(c0, _mm_loadu_ps(l + k)));
        ar = _mm_add_ps(ar, _mm_mul_ps(c0, _mm_loadu_ps(r + k)));
        bl = _mm_add_ps(bl, _mm_mul_ps(c1, _mm_loadu_ps(l + k + 4)));
        br = _mm_add_ps(br, _mm_mul_ps(c1, _mm_loadu_ps(r + k + 4)));
    }
    for (; k < taps; k += 4)
    {
        const __m128 c0 = _mm_loadu_ps(c + k);
        al = _mm_add_ps(al, _mm_mul_ps(c0, _mm_loadu_ps(l + k)));
        ar = _mm_add_ps(ar, _mm_mul_ps(c0, _mm_loadu_ps(r + k)));
    }
    al = _mm_add_ps(al, bl);
    ar = _mm_add_ps(ar, br);
    // Horizontal sums of both accumulators at once.
    const __m128 lo = _mm_unpacklo_ps(al, ar), hi = _mm_unpackhi_ps(al, ar); // l0 r0 l1 r1 / l2 r2 l3 r3
    const __m128 pair = _mm_add_ps(lo, hi);                                 // l0+l2 r0+r2 l1+l3 r1+r3
    const __m128 sum = _mm_add_ps(pair, _mm_movehl_ps(pair, pair));         // l r . .
    outLeft = _mm_cvtss_f32(sum);
    outRight = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
#else
    float sl[4] = {}, sr[4] = {};
    for (size_t k = 0; k < taps; k += 4)
        for (size_t j = 0; j < 4; ++j)
        {
            sl[j] += c[k + j] * l[k + j];
            sr[j] += c[k + j] * r[k + j];
        }
    outLeft = (sl[0] + sl[2]) + (sl[1] + sl[3]);
    outRight = (sr[0] + sr[2]) + (sr[1] + sr[3]);
#endif
}

bool allZero(const float* x, size_t frames)
{
    if (x == nullptr)
        return true;
    uint32_t bits = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        uint32_t b;
        std::memcpy(&b, x + i, sizeof b);
        bits |= b << 1; // -0.0 counts as silence
    }
    return bits == 0;
}

// Trailing zero frames of a channel.
size_t trailingZeros(const float* x, size_t frames)
{
    if (x == nullptr)
        return frames;
    size_t n = 0;
    while (n < frames && x[frames - 1 - n] == 0.0f)
        ++n;
    return n;
}

} // namespace

PPEResampler::PPEResampler()
{
    int error = 0;
    state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
    // On failure state_ stays null and setRates() refuses every ratio.
}

PPEResampler::~PPEResampler()
{
    destroy();
}

void PPEResampler::destroy()
{
    if (state_ != nullptr)
        src_delete(state_);
    state_ = nullptr;
    std::vector<float>().swap(interleavedIn_);
    std::vector<float>().swap(interleavedOut_);
    std::vector<float>().swap(leftOut_);
    std::vector<float>().swap(rightOut_);
    std::vector<float>().swap(coefficients_);
    std::vector<float>().swap(historyLeft_);
    std::vector<float>().swap(historyRight_);
    ratio_ = 1.0;
    maxFrames_ = 0;
    capacity_ = 0;
    needsConversion_ = false;
    valid_ = false;
    phases_ = step_ = taps_ = phase_ = position_ = 0;
    quietFrames_ = historyFrames_ = 0;
}

// The polyphase filter for a ratio L/M of whole-numbered rates: the
// prototype low-pass runs at L times the input rate, and row p holds the taps
// that meet input frames at phase p, newest last.
bool PPEResampler::designPolyphase(double rateIn, double rateOut)
{
    const uint64_t in = wholeRate(rateIn), out = wholeRate(rateOut);
    if (in == 0 || out == 0)
        return false;
    const uint64_t g = std::gcd(in, out);
    const size_t L = size_t(out / g), M = size_t(in / g);
    if (L > max_phases)
        return false;

    // Kaiser's estimate of the length for the attenuation over the transition
    // band, in input frames per phase.
    const double nyquist = 0.5 * double(std::min(in, out));
    const double transition = 2.0 * pi * (1.0 - passband_edge) * nyquist / double(in);
    const size_t taps = size_t(std::ceil((stopband_db - 7.95) / (2.285 * transition)));
    const size_t padded = (taps + 3) / 4 * 4;
    if (padded > max_taps || padded * L > max_taps * 64)
        return false;

    const double beta = 0.1102 * (stopband_db - 8.7);
    const double cutoff = 0.5 * (1.0 + passband_edge) * nyquist / (double(in) * double(L)); // cycles per prototype sample
    const size_t length = taps * L;
    const double centre = 0.5 * double(length - 1);
    std::vector<double> h(length);
    double sum = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double t = double(n) - centre;
        const double x = 2.0 * cutoff * t;
        const double sinc = t == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double w = t / (centre > 0.0 ? centre : 1.0);
        const double window = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - w * w))) / besselI0(beta);
        h[n] = 2.0 * cutoff * sinc * window;
        sum += h[n];
    }

    coefficients_.assign(L * padded, 0.0f);
    for (size_t p = 0; p < L; ++p)
        for (size_t k = 0; k < taps; ++k)
            // Input frame i - k meets tap p + kL; stored at padded - 1 - k so
            // the row reads forward from the oldest frame to the newest.
            coefficients_[p * padded + padded - 1 - k] = float(h[p + k * L] * double(L) / sum);

    phases_ = L;
    step_ = M;
    taps_ = padded;
    phase_ = 0;
    position_ = padded - 1;
    historyLeft_.assign(padded - 1 + maxFrames_, 0.0f);
    historyRight_.assign(padded - 1 + maxFrames_, 0.0f);
    historyFrames_ = padded;
    return true;
}

double PPEResampler::setRates(double rateIn, double rateOut, size_t maxFrames)
{
    const double ratio = rateOut / rateIn;
    ratio_ = ratio;
    maxFrames_ = maxFrames;
    needsConversion_ = ratio != 1.0;
    valid_ = state_ != nullptr && std::isfinite(rateIn) && std::isfinite(rateOut) && rateIn > 0.0 && rateOut > 0.0
          && ratio >= minRatio && ratio <= maxRatio;
    phases_ = step_ = taps_ = phase_ = position_ = 0;
    quietFrames_ = 0;
    historyFrames_ = 0;

    // No safety margin: with a constant ratio one block never yields more
    // than ceil(maxFrames * ratio), and process() still bounds every call by
    // the room left. A refused ratio still gets a bounded silent output.
    if (valid_)
        capacity_ = framesOut(maxFrames, ratio);
    else if (std::isfinite(ratio) && ratio > 0.0)
        capacity_ = framesOut(maxFrames, std::clamp(ratio, minRatio, maxRatio));
    else
        capacity_ = 0;

    interleavedIn_.assign(maxFrames * 2, 0.0f);
    interleavedOut_.assign((capacity_ + 1) * 2, 0.0f); // one spare frame, see convertChunk()
    leftOut_.assign(capacity_, 0.0f);
    rightOut_.assign(capacity_, 0.0f);
    std::vector<float>().swap(coefficients_);
    std::vector<float>().swap(historyLeft_);
    std::vector<float>().swap(historyRight_);

    if (!valid_ || !needsConversion_)
        return ratio;
    if (designPolyphase(rateIn, rateOut))
        return ratio;

    // libsamplerate's window reaches about 50 input frames each way at the
    // lower rate; silence twice past that has left it.
    historyFrames_ = size_t(std::ceil(256.0 / std::min(ratio, 1.0))) + maxFrames;

    // A fresh start forgets audio from an earlier preparation; setting the
    // ratio explicitly keeps libsamplerate from ramping into it on the first
    // block.
    if (src_reset(state_) != 0 || src_set_ratio(state_, ratio) != 0)
    {
        valid_ = false;
        return ratio;
    }

    // Fill the filter's look-ahead with silence so the first real blocks
    // already yield close to their steady frame counts.
    if (maxFrames > 0)
    {
        SRC_DATA data {};
        data.data_in = interleavedIn_.data();
        data.data_out = interleavedOut_.data();
        data.input_frames = long(maxFrames);
        data.output_frames = long(capacity_);
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(state_, &data) != 0)
            valid_ = false; // it would not do better on audio
        std::fill(interleavedOut_.begin(), interleavedOut_.end(), 0.0f);
    }
    return ratio;
}

size_t PPEResampler::process(const float* left, const float* right, size_t frames) noexcept
{
    if (frames == 0)
        return 0;
    if (!valid_)
        return silence(frames);
    if (needsConversion_)
        return convert(left, right, frames);

    // Pass-through; capacity_ == maxFrames_ here, so an oversized block is cut.
    const size_t n = std::min(frames, capacity_);
    for (size_t i = 0; i < n; ++i)
    {
        leftOut_[i] = left != nullptr ? left[i] : 0.0f;
        rightOut_[i] = right != nullptr ? right[i] : 0.0f;
    }
    return n;
}

size_t PPEResampler::silence(size_t frames) noexcept
{
    size_t n = 0;
    if (std::isfinite(ratio_) && ratio_ > 0.0)
        n = size_t(std::min(std::round(double(frames) * ratio_), double(capacity_)));
    std::fill_n(leftOut_.begin(), n, 0.0f);
    std::fill_n(rightOut_.begin(), n, 0.0f);
    return n;
}

void PPEResampler::noteInput(const float* left, const float* right, size_t frames) noexcept
{
    if (allZero(left, frames) && allZero(right, frames))
        quietFrames_ = std::min(quietFrames_ + frames, size_t(1) << 40);
    else
        quietFrames_ = std::min(trailingZeros(left, frames), trailingZeros(right, frames));
}

size_t PPEResampler::convert(const float* left, const float* right, size_t frames) noexcept
{
    // Convert only as much of the block as the output buffers surely hold;
    // the rest of an oversized block is dropped. Feeding no more than that
    // also keeps libsamplerate from holding back input for want of room.
    size_t todo = frames;
    if (framesOut(todo, ratio_) > capacity_)
        todo = framesFitting(capacity_, ratio_);

    size_t used = 0;
    size_t made = 0;
    while (used < todo)
    {
        const size_t chunk = std::min(todo - used, maxFrames_);
        if (chunk == 0)
            break;
        const float* l = left != nullptr ? left + used : nullptr;
        const float* r = right != nullptr ? right + used : nullptr;
        size_t took = chunk, gave = 0;
        if (polyphase())
            gave = convertPolyphase(l, r, chunk, made);
        else if (!convertChunk(l, r, chunk, made, took, gave))
            return silence(frames);
        if (took == 0 && gave == 0)
            break; // no progress; never spin on the audio thread
        noteInput(l, r, took);
        used += took;
        made += gave;
    }

    if (!polyphase())
    {
        const float* out = interleavedOut_.data();
        for (size_t i = 0; i < made; ++i)
        {
            leftOut_[i] = out[2 * i];
            rightOut_[i] = out[2 * i + 1];
        }
    }
    return made;
}

// One chunk through libsamplerate into interleavedOut_ after the `made`
// frames the block made so far; false on an error.
bool PPEResampler::convertChunk(const float* left, const float* right, size_t chunk, size_t made, size_t& took,
                                size_t& gave) noexcept
{
    const size_t room = capacity_ - made;
    float* in = interleavedIn_.data();
    for (size_t i = 0; i < chunk; ++i)
    {
        in[2 * i] = left != nullptr ? left[i] : 0.0f;
        in[2 * i + 1] = right != nullptr ? right[i] : 0.0f;
    }

    SRC_DATA data {};
    data.data_in = in;
    data.data_out = interleavedOut_.data() + 2 * made;
    data.input_frames = long(chunk);
    // With no room left libsamplerate would take no input at all, though
    // the frames left fit; a spare frame keeps it taking them, and an output
    // frame that lands there after all is dropped, as the clock moves on.
    data.output_frames = long(std::max<size_t>(room, 1));
    data.end_of_input = 0;
    data.src_ratio = ratio_;
    if (src_process(state_, &data) != 0)
        return false;

    took = std::min(size_t(std::max(data.input_frames_used, 0L)), chunk);
    gave = std::min(size_t(std::max(data.output_frames_gen, 0L)), room);
    return true;
}

// One chunk of at most maxFrames_ frames through the polyphase filter, its
// output after the `made` frames the block made so far; returns the frames
// it adds. The caller sized the chunk to fit; should a frame not fit after
// all, it is dropped and the clock still moves on.
size_t PPEResampler::convertPolyphase(const float* left, const float* right, size_t frames, size_t made) noexcept
{
    const size_t history = taps_ - 1;
    const size_t end = history + frames; // one past the newest frame
    const size_t room = capacity_ - made;
    float* outLeft = leftOut_.data() + made;
    float* outRight = rightOut_.data() + made;
    size_t count = 0;
    auto advance = [this] {
        phase_ += step_;
        position_ += phase_ / phases_;
        phase_ %= phases_;
    };

    if (quiet() && allZero(left, frames) && allZero(right, frames))
    {
        // Silence over silence: only the clock moves; the history stays zero.
        for (; position_ < end; advance())
            if (count < room)
            {
                outLeft[count] = outRight[count] = 0.0f;
                ++count;
            }
        position_ -= frames;
        return count;
    }

    float* hl = historyLeft_.data();
    float* hr = historyRight_.data();
    if (left != nullptr)
        std::memcpy(hl + history, left, frames * sizeof(float));
    else
        std::fill_n(hl + history, frames, 0.0f);
    if (right != nullptr)
        std::memcpy(hr + history, right, frames * sizeof(float));
    else
        std::fill_n(hr + history, frames, 0.0f);

    for (; position_ < end; advance())
        if (count < room)
        {
            const size_t first = position_ - history;
            dot2(coefficients_.data() + phase_ * taps_, hl + first, hr + first, taps_, outLeft[count],
                 outRight[count]);
            ++count;
        }
    position_ -= frames;
    std::memmove(hl, hl + frames, history * sizeof(float));
    std::memmove(hr, hr + frames, history * sizeof(float));
    return count;
}
