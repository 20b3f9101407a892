#include "engine/resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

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
    ratio_ = 1.0;
    maxFrames_ = 0;
    capacity_ = 0;
    needsConversion_ = false;
    valid_ = false;
}

double PPEResampler::setRates(double rateIn, double rateOut, size_t maxFrames)
{
    const double ratio = rateOut / rateIn;
    ratio_ = ratio;
    maxFrames_ = maxFrames;
    needsConversion_ = ratio != 1.0;
    valid_ = state_ != nullptr && std::isfinite(rateIn) && std::isfinite(rateOut) && rateIn > 0.0 && rateOut > 0.0
          && ratio >= minRatio && ratio <= maxRatio;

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
    interleavedOut_.assign(capacity_ * 2, 0.0f);
    leftOut_.assign(capacity_, 0.0f);
    rightOut_.assign(capacity_, 0.0f);

    if (!valid_ || !needsConversion_)
        return ratio;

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
    while (used < todo && made < capacity_)
    {
        const size_t chunk = std::min(todo - used, maxFrames_);
        if (chunk == 0)
            break;
        float* in = interleavedIn_.data();
        for (size_t i = 0; i < chunk; ++i)
        {
            in[2 * i] = left != nullptr ? left[used + i] : 0.0f;
            in[2 * i + 1] = right != nullptr ? right[used + i] : 0.0f;
        }

        const size_t room = capacity_ - made;
        SRC_DATA data {};
        data.data_in = in;
        data.data_out = interleavedOut_.data() + 2 * made;
        data.input_frames = long(chunk);
        data.output_frames = long(room);
        data.end_of_input = 0;
        data.src_ratio = ratio_;
        if (src_process(state_, &data) != 0)
            return silence(frames);

        const size_t took = std::min(size_t(std::max(data.input_frames_used, 0L)), chunk);
        const size_t gave = std::min(size_t(std::max(data.output_frames_gen, 0L)), room);
        if (took == 0 && gave == 0)
            break; // no progress; never spin on the audio thread
        used += took;
        made += gave;
    }

    const float* out = interleavedOut_.data();
    for (size_t i = 0; i < made; ++i)
    {
        leftOut_[i] = out[2 * i];
        rightOut_[i] = out[2 * i + 1];
    }
    return made;
}
