// Stereo sample-rate conversion between the host's rate and the engine's
// fixed 48 kHz, built on libsamplerate (SRC_SINC_MEDIUM_QUALITY). The
// processor owns two: host rate -> 48 kHz for the audio input and
// 48 kHz -> host rate for the output.
//
// setRates() runs on the prepare thread and is the only place that allocates.
// process() runs on the audio thread: no allocation, no lock, no exception.
// The two are never called at the same time; the caller sees to that.
#pragma once

#include <cstddef>
#include <vector>

struct SRC_STATE_tag;

class PPEResampler
{
public:
    PPEResampler();
    ~PPEResampler();

    PPEResampler(const PPEResampler&) = delete;
    PPEResampler& operator=(const PPEResampler&) = delete;

    // Deletes the converter and frees the buffers; afterwards process()
    // returns 0 and setRates() refuses every ratio.
    void destroy();

    // Prepares for blocks of up to maxFrames input frames converted from
    // rateIn to rateOut, and returns the ratio rateOut / rateIn. A ratio
    // outside [1/256, 256] (or a rate that is not a finite positive number)
    // is refused: valid() turns false and process() yields silence.
    double setRates(double rateIn, double rateOut, size_t maxFrames);

    // Converts one block of `frames` frames (null channels read as silence)
    // into leftOutput()/rightOutput() and returns how many output frames
    // they now hold, never more than capacity(). Blocks must not exceed
    // maxFrames(): the part of a larger block that would not fit the output
    // buffers is dropped. When libsamplerate reports an error the block comes
    // out as silence of the nominal length.
    size_t process(const float* left, const float* right, size_t frames) noexcept;

    const float* leftOutput() const { return leftOut_.data(); }
    const float* rightOutput() const { return rightOut_.data(); }
    size_t capacity() const { return capacity_; }
    size_t maxFrames() const { return maxFrames_; }
    bool needsConversion() const { return needsConversion_; }
    double ratio() const { return ratio_; }
    bool valid() const { return valid_; }

private:
    size_t silence(size_t frames) noexcept;
    size_t convert(const float* left, const float* right, size_t frames) noexcept;

    SRC_STATE_tag* state_ = nullptr;
    double ratio_ = 1.0;
    size_t maxFrames_ = 0;
    size_t capacity_ = 0;
    bool needsConversion_ = false;
    bool valid_ = false;

    std::vector<float> interleavedIn_;  // maxFrames_ * 2
    std::vector<float> interleavedOut_; // capacity_ * 2
    std::vector<float> leftOut_;        // capacity_
    std::vector<float> rightOut_;       // capacity_
};
