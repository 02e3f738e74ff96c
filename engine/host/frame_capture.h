// Frame capture, a debugging aid (Alt+F9): every second presented frame is
// handed to a capture thread that halves it (each pixel the average of a
// 2 x 2 block), turns it into 16-bit 5-6-5 pixels through two fixed curves
// and writes it to "capture\frame" + n (4 digits) + ".raw": the first 262,144
// bytes at once, the rest when capture is switched off.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv {

constexpr int MaxCaptureFrames = 2000;
constexpr size_t CaptureFirstBytes = 262144;

// The curves: red and blue (i^2 + 256 i - 1500) / 4150, green (i^2 + 256 i - 800) / 2054,
// rounded to the nearest integer and never below 0.
struct TCaptureCurves {
    std::array<uint8_t, 256> redBlue;
    std::array<uint8_t, 256> green;
};
const TCaptureCurves& CaptureCurves();

// Halves rows of X8R8G8B8 pixels (width x height, even sides; an odd last row
// or column is dropped) into 5-6-5 pixels.
std::vector<uint16_t> ReduceFrame(const uint8_t* pixels, int32_t pitch, int32_t width,
                                  int32_t height);

class TFrameCapture {
public:
    // Makes the folder and starts the thread for frames of width x height.
    TFrameCapture(const std::string& folder, int32_t width, int32_t height);
    // Waits until the thread is idle, writes what frames kept back and stops it.
    ~TFrameCapture();
    TFrameCapture(const TFrameCapture&) = delete;
    TFrameCapture& operator=(const TFrameCapture&) = delete;

    // Copies the frame for the thread when it is idle; a busy thread skips the frame.
    bool Offer(const uint8_t* pixels, int32_t pitch);
    int Written() const { return frames_.load(); }
    bool Idle() const { return state_.load() == 0; }

private:
    void ThreadMain();

    std::string folder_;
    int32_t width_, height_;
    std::vector<uint8_t> work_;  // one frame of X8R8G8B8, handed over through state_
    // 0 idle, 1 a frame is ready, 2 stop.
    std::atomic<int> state_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<int> frames_{0};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rest_;  // the capture thread's
    std::thread thread_;
};

}  // namespace orv
