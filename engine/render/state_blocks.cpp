/*
 * Collects recorded states in one list and, at End, files the list under a fresh number; numbers
 * are not reused after Delete.
 */
#include "engine/render/state_blocks.h"

namespace orv {

TDeviceResult TStateBlocks::Begin() {
    if (recording_) return DevErrInvalidCall;
    recording_ = true;
    recordingBlock_.clear();
    return DevOk;
}

TDeviceResult TStateBlocks::End(TStateBlock& out) {
    if (!recording_) return DevErrInvalidCall;
    recording_ = false;
    out = nextBlock_++;
    blocks_[out] = std::move(recordingBlock_);
    // A moved-from vector has unspecified contents, hence the clear.
    recordingBlock_.clear();
    return DevOk;
}

const std::vector<TRecordedState>* TStateBlocks::Find(TStateBlock block) const {
    // The pointer holds until that block is deleted.
    auto it = blocks_.find(block);
    return it == blocks_.end() ? nullptr : &it->second;
}

TDeviceResult TStateBlocks::Delete(TStateBlock block) {
    return blocks_.erase(block) ? DevOk : DevErrInvalidCall;
}

}  // namespace orv
