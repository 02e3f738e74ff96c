/*
 * Reduces and writes offered frames on a thread of its own. Offer copies a frame into work_ and
 * sets state_ to 1; ThreadMain halves it to 16-bit pixels, writes the start of the file and sets 0
 * again; the destructor sets 2 to stop it. Both sides wait on one condition variable, and what
 * exceeds CaptureFirstBytes stays in memory until the destructor appends it.
 */
#include "engine/host/frame_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"

namespace orv {

const TCaptureCurves& CaptureCurves() {
    static const TCaptureCurves curves = [] {
        TCaptureCurves c;
        for (int i = 0; i < 256; ++i) {
            // i = 128 gives 47652 / 4150, rounded to 11, and i = 255 gives about 31.04, so 31. The
            // smallest i give negative values, which end as 0.
            const double rb = (static_cast<double>(i) * i + 256.0 * i - 1500) / 4150;
            const double g = (static_cast<double>(i) * i + 256.0 * i - 800) / 2054;
            c.redBlue[i] = static_cast<uint8_t>(Clamp<int64_t>(Round(rb), 0, 31));
            c.green[i] = static_cast<uint8_t>(Clamp<int64_t>(Round(g), 0, 63));
        }
        return c;
    }();
    return curves;
}

std::vector<uint16_t> ReduceFrame(const uint8_t* pixels, int32_t pitch, int32_t width,
                                  int32_t height) {
    const TCaptureCurves& c = CaptureCurves();
    const int32_t w = width / 2, h = height / 2;
    std::vector<uint16_t> out(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = pixels + static_cast<ptrdiff_t>(2 * y) * pitch;
        const uint8_t* b = a + pitch;
        for (int32_t x = 0; x < w; ++x) {
            int channel[3];
            for (int k = 0; k < 3; ++k) {
                // One channel of two neighbouring pixels in two rows: 100, 100, 101 and 102 add up
                // to 403, and 403 / 4 gives 100.
                const int sum = a[8 * x + k] + a[8 * x + 4 + k] + b[8 * x + k] + b[8 * x + 4 + k];
                channel[k] = std::min(255, sum / 4);
            }
            // channel: blue, green, red.
            out[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(
                c.redBlue[channel[2]] << 11 | c.green[channel[1]] << 5 | c.redBlue[channel[0]]);
        }
    }
    return out;
}

TFrameCapture::TFrameCapture(const std::string& folder, int32_t width, int32_t height)
    : folder_(folder),
      width_(width),
      height_(height),
      work_(static_cast<size_t>(width) * height * 4) {
    MakeDirectories(folder_);
    thread_ = std::thread([this] { ThreadMain(); });
}

TFrameCapture::~TFrameCapture() {
    {
        std::unique_lock guard(lock_);
        // A frame already accepted is finished first; setting 2 over a 1 would drop it.
        wake_.wait(guard, [this] { return state_ != 1; });
        state_ = 2;
    }
    wake_.notify_all();
    thread_.join();
    // With the thread joined, rest_ has a single user and needs no lock. Append mode continues the
    // files ThreadMain began.
    for (auto& [path, bytes] : rest_) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

bool TFrameCapture::Offer(const uint8_t* pixels, int32_t pitch) {
    if (frames_ >= MaxCaptureFrames) return false;
    {
        std::lock_guard guard(lock_);
        if (state_ != 0) return false;
        for (int32_t y = 0; y < height_; ++y) {
            std::memcpy(work_.data() + static_cast<size_t>(y) * width_ * 4,
                        pixels + static_cast<ptrdiff_t>(y) * pitch,
                        static_cast<size_t>(width_) * 4);
        }
        state_ = 1;
    }
    wake_.notify_all();
    return true;
}

void TFrameCapture::ThreadMain() {
    for (;;) {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [this] { return state_ != 0; });
        if (state_ == 2) return;
        const std::vector<uint16_t> half = ReduceFrame(work_.data(), width_ * 4, width_, height_);
        // The file is written with the lock released but state_ still 1, so Offer refuses frames
        // at once instead of waiting for the disk.
        guard.unlock();
        const int n = ++frames_;
        char name[32];
        std::snprintf(name, sizeof name, "frame%04d.raw", n);
        const std::string path = JoinPath(folder_, name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(half.data());
        const size_t size = half.size() * 2;
        // A 1920 x 1080 frame shrinks to 960 x 540 x 2 = 1,036,800 bytes: 262,144 are written now
        // and 774,656 wait in rest_.
        const size_t first = std::min(size, CaptureFirstBytes);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(first));
        if (!out) LogLineAlways("Capture: cannot write " + path);
        if (size > first)
            rest_.emplace_back(path, std::vector<uint8_t>(bytes + first, bytes + size));
        guard.lock();
        state_ = 0;
        guard.unlock();
        wake_.notify_all();
    }
}

}  // namespace orv
