// Handles for the mixers' tables: a kind, a slot and the slot's generation in
// one positive number, so that a handle kept after its slot was reused refers
// to nothing instead of to the slot's new owner.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/audio/mixer.h"

namespace orv {

enum TMixerKind : int { MixerKindSample = 1, MixerKindMusic = 2, MixerKindChannel = 3 };

constexpr int MixerSlotBits = 12;
constexpr int MixerMaxSlots = (1 << MixerSlotBits) - 1;

inline TMixerHandle MakeMixerHandle(int kind, int slot, uint16_t generation) {
    return static_cast<TMixerHandle>((static_cast<uint32_t>(kind) << 28) |
                                     (static_cast<uint32_t>(generation) << MixerSlotBits) |
                                     static_cast<uint32_t>(slot + 1));
}

// The slot of a handle of the given kind and generation; -1 when the handle is
// of another kind or malformed (the generation is checked by the caller).
inline int MixerHandleSlot(TMixerHandle handle, int kind, uint16_t& generation) {
    if (handle <= 0) return -1;
    uint32_t h = static_cast<uint32_t>(handle);
    if (static_cast<int>(h >> 28) != kind) return -1;
    generation = static_cast<uint16_t>((h >> MixerSlotBits) & 0xFFFF);
    int slot = static_cast<int>(h & MixerMaxSlots) - 1;
    return slot;
}

// A table of items addressed by generation-checked handles.
template <class T>
class TSlotTable {
public:
    explicit TSlotTable(int kind) : kind_(kind) {}

    // The new item's handle; 0 when the table is full.
    TMixerHandle Add(T item) {
        size_t slot = 0;
        while (slot < slots_.size() && slots_[slot].item)
            ++slot;
        if (slot == slots_.size()) {
            if (slot >= static_cast<size_t>(MixerMaxSlots)) return 0;
            slots_.emplace_back();
        }
        TSlot& s = slots_[slot];
        ++s.generation;
        s.item.emplace(std::move(item));
        return MakeMixerHandle(kind_, static_cast<int>(slot), s.generation);
    }

    T* Get(TMixerHandle handle) {
        uint16_t generation = 0;
        int slot = MixerHandleSlot(handle, kind_, generation);
        if (slot < 0 || slot >= static_cast<int>(slots_.size())) return nullptr;
        TSlot& s = slots_[slot];
        if (!s.item || s.generation != generation) return nullptr;
        return &*s.item;
    }

    void Remove(TMixerHandle handle) {
        if (!Get(handle)) return;
        uint16_t generation = 0;
        slots_[MixerHandleSlot(handle, kind_, generation)].item.reset();
    }

    // f(handle, item) for every item.
    template <class F>
    void ForEach(F f) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].item) {
                f(MakeMixerHandle(kind_, static_cast<int>(i), slots_[i].generation),
                  *slots_[i].item);
            }
        }
    }

    void Clear() {
        for (TSlot& s : slots_)
            s.item.reset();
    }

private:
    struct TSlot {
        std::optional<T> item;
        uint16_t generation = 0;
    };
    int kind_;
    std::vector<TSlot> slots_;
};

}  // namespace orv
