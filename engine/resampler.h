// Stereo sample-rate conversion between the host's rate and the engine's
// fixed 48 kHz. The processor owns two: host rate -> 48 kHz for the audio
// input and 48 kHz -> host rate for the output.
//
// Rates whose ratio is a fraction L/M with at most max_phases phases (every
// common host rate: 44.1 kHz is 147/160) use a polyphase windowed-sinc
// filter with every coefficient precomputed, so each output frame is one
// vectorised dot product per channel. Its stop-band starts at the lower
// rate's Nyquist frequency and holds at least its stop-band attenuation
// there, more than libsamplerate's SRC_SINC_MEDIUM_QUALITY gives, which
// converts any other ratio. Silent input over a silent history is not
// filtered at all: the output is silence of the exact length.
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
    // The filter's memory holds nothing but silence: the output stays silent
    // for as long as the input does.
    bool quiet() const { return quietFrames_ >= historyFrames_; }
    // The polyphase filter converts (rather than libsamplerate), with this
    // many taps per output frame.
    bool polyphase() const { return phases_ > 0; }
    size_t taps() const { return taps_; }

    // The polyphase filter's design: a Kaiser-windowed sinc whose transition
    // band ends at the lower rate's Nyquist frequency.
    static constexpr double stopband_db = 125.0;
    static constexpr double passband_edge = 0.86; // of the lower rate's Nyquist frequency
    static constexpr size_t max_phases = 1024;
    static constexpr size_t max_taps = 4096;

private:
    size_t silence(size_t frames) noexcept;
    size_t convert(const float* left, const float* right, size_t frames) noexcept;
    bool convertChunk(const float* left, const float* right, size_t chunk, size_t made, size_t& took,
                      size_t& gave) noexcept;
    size_t convertPolyphase(const float* left, const float* right, size_t frames, size_t made) noexcept;
    bool designPolyphase(double rateIn, double rateOut);
    void noteInput(const float* left, const float* right, size_t frames) noexcept;

    SRC_STATE_tag* state_ = nullptr;
    double ratio_ = 1.0;
    size_t maxFrames_ = 0;
    size_t capacity_ = 0;
    bool needsConversion_ = false;
    bool valid_ = false;

    // Trailing silent input frames, and how many of them clear the filter.
    size_t quietFrames_ = 0;
    size_t historyFrames_ = 0;

    // Polyphase filter: phases_ (L) coefficient rows of taps_ (rounded up to
    // whole vectors), stored newest-input-last so each output is a forward
    // dot product; step_ (M) phases per output frame.
    size_t phases_ = 0;
    size_t step_ = 0;
    size_t taps_ = 0;
    size_t phase_ = 0;    // phase of the next output frame
    size_t position_ = 0; // history index of the newest input frame it reads
    std::vector<float> coefficients_;
    std::vector<float> historyLeft_, historyRight_; // taps_ - 1 frames of history, then the new block

    std::vector<float> interleavedIn_;  // maxFrames_ * 2
    std::vector<float> interleavedOut_; // (capacity_ + 1) * 2: a spare frame for libsamplerate
    std::vector<float> leftOut_;        // capacity_
    std::vector<float> rightOut_;       // capacity_
};
