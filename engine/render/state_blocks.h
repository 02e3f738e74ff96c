// State blocks of a device that keeps its states itself: the state calls made
// between BeginStateBlock and EndStateBlock, kept by number until deleted.
// The memory device and the OpenGL device record and apply them through it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/device.h"

namespace orv {

// One recorded state call.
struct TRecordedState {
    enum TKind { Render, Stage, Texture, Shader } kind;
    uint32_t a = 0, b = 0;  // state and value, stage-state type and value, or vertex format
    int stage = 0;
    std::shared_ptr<TDeviceTexture> texture;
};

class TStateBlocks {
public:
    bool Recording() const { return recording_; }
    // DevErrInvalidCall while a block is being recorded.
    TDeviceResult Begin();
    // The recorded block gets the next number; DevErrInvalidCall when none is recorded.
    TDeviceResult End(TStateBlock& out);
    void Record(TRecordedState state) { recordingBlock_.push_back(std::move(state)); }
    // The states of a block, none for a number not given out or deleted.
    const std::vector<TRecordedState>* Find(TStateBlock block) const;
    TDeviceResult Delete(TStateBlock block);

private:
    bool recording_ = false;
    std::vector<TRecordedState> recordingBlock_;
    std::map<TStateBlock, std::vector<TRecordedState>> blocks_;
    TStateBlock nextBlock_ = 1;
};

}  // namespace orv
