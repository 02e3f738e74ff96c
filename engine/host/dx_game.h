// TDXGame8: the game host on the program's graphics layer (engine/render's
// TDXCommon over the device of engine/platform/gl): it makes the device on
// the host's window, the texture manager and the painter, presents frames
// into the output rectangle, resets the device when it is lost or the display
// settings change, and writes screenshots and capture frames.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/basic_game.h"

namespace orv {

class TDXCommon;
class TDXPainter8;
class TDxManagedTexture;
class TFrameCapture;

class TDXGame8 : public TBasicGame {
public:
    // graphics: the layer to draw with; nullptr takes the program's (GraphicsLayer()).
    TDXGame8(int32_t textureBudgetMB, std::unique_ptr<THostWindow> window,
             TDXCommon* graphics = nullptr);
    ~TDXGame8() override;

    std::string DeviceInfo(int index) override;
    void ChangeSettings() override;
    void InitGraph() override;
    void DoneGraph() override;
    void ChoosePixelFormats(int32_t budgetMB) override;
    void PresentFrame() override;
    void CreateDrawing() override;
    // Primes the drawing (PrimeDrawing) a little at a time before each pass,
    // until every kind of drawing has been made once.
    void OnFrame() override;
    // A requested screenshot, and a capture frame while capture is on.
    void CaptureFrame() override;
    // The screenshot "Engine\Cmd\MakeScreenshot" asked for.
    void TakeScreenshot() override;
    virtual void RestoreDevice();

    // The path of the last screenshot written ("" before the first).
    std::string LastScreenshot() const;
    TDXCommon* Graphics() const { return graphics_; }
    // Milliseconds since the program's start when the first frame was presented (0 before).
    int64_t FirstFrameMs() const { return firstFrameMs_; }

protected:
    void ReleaseDrawing() override;
    void ToggleCapture() override;

private:
    // Reads the frame back (on the frame thread) and hands the pixels to the
    // writer thread, which encodes and saves the file; the frame loop goes on.
    void WriteScreenshot();
    // Waits for the file being written, if any.
    void FinishScreenshot();
    // The note of a screenshot the writer saved, for the frame thread to show.
    void TakeSavedShotNote();
    // Draws kinds of drawing that were not drawn yet: the first time those the
    // first frames need, later as many as fit in a few milliseconds. True
    // when every kind has been drawn.
    bool PrimeDrawing(bool first);
    void FreePrimeImages();
    bool ReadBackBuffer(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height);

    TDXCommon* graphics_;
    std::unique_ptr<TDxTextureMan> textureMan_;
    std::unique_ptr<TDXPainter8> painterObject_;
    std::unique_ptr<TFrameCapture> capture_;
    mutable std::mutex shotLock_;
    std::string lastScreenshot_;  // shotLock_
    std::string savedShotName_;   // shotLock_: written, for the frame thread's note
    std::thread shotWriter_;      // the frame thread's: the file being written
    std::atomic<bool> shotSaved_{false};
    std::atomic<int64_t> firstFrameMs_{0};
    // The frame thread's priming: the next kind of drawing, its pictures, the time spent.
    bool primed_ = false;
    size_t primeStep_ = 0;
    std::vector<TDxManagedTexture*> primeImages_;
    int64_t primeMs_ = 0;
    int primeFrames_ = 0;
};

}  // namespace orv
