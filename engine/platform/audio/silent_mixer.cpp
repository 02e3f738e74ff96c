// The mixer for machines without an audio device: loads and plays succeed so
// the sound tables are built and events are handled as usual, and nothing is heard.
#include "engine/platform/audio/mixer.h"
#include "engine/platform/audio/mixer_handles.h"

namespace orv {
namespace {

// Keeps two slot tables of empty entries, one for samples and one for all music, so loads hand out
// real handles and plays, removals and attachments can be checked against them without storing a
// sound. A play looks up its handle and, when it is found, makes a new channel handle; no record
// of the channel is kept, so the channel calls do nothing and a query reports false.
struct TNothing {};

class TSilentMixer final : public TMixer {
public:
    bool Init(void*, int) override { return true; }
    bool Start() override { return true; }
    void Stop() override {}
    void Uninit() override {
        samples_.Clear();
        music_.Clear();
    }
    TMixerHandle SampleLoad(const std::string&) override { return samples_.Add({}); }
    void SampleUnload(TMixerHandle sample) override { samples_.Remove(sample); }
    TMixerHandle SamplePlay(TMixerHandle sample, int, int, int) override {
        return samples_.Get(sample) ? NextChannel() : 0;
    }
    void ChannelSlide(TMixerHandle, int, int, int, int) override {}
    void ChannelSetAttributes(TMixerHandle, int, int, int) override {}
    void ChannelSetPosition(TMixerHandle, int64_t) override {}
    void ChannelStop(TMixerHandle) override {}
    bool ChannelQuery(TMixerHandle, TChannelState&) override { return false; }
    TMixerHandle ModuleLoad(const std::string&, bool) override { return music_.Add({}); }
    bool ModuleAttachInstruments(TMixerHandle module, TMixerHandle library) override {
        // Modules, instrument libraries and streams share one table, so both handles are looked up
        // in music_, and one missing handle makes the attachment fail.
        return music_.Get(module) && music_.Get(library);
    }
    TMixerHandle ModulePlay(TMixerHandle module) override {
        return music_.Get(module) ? NextChannel() : 0;
    }
    TMixerHandle StreamOpenFile(const std::string&, bool) override { return music_.Add({}); }
    TMixerHandle StreamPlay(TMixerHandle stream) override {
        return music_.Get(stream) ? NextChannel() : 0;
    }
    void StreamSetEndSync(TMixerHandle, TEndSync) override {}
    void MusicFree(TMixerHandle music) override { music_.Remove(music); }
    void SetGlobalVolumes(int, int, int) override {}
    void Update() override {}

private:
    // Channels end at once; each play still gets a handle of its own.
    TMixerHandle NextChannel() {
        // The first play gives 1. After 65535 the sum wraps to 0 in 16 bits and the next line
        // turns it into 1, so generation 0 is skipped and handles repeat only after 65535 plays.
        generation_ = static_cast<uint16_t>(generation_ + 1);
        if (generation_ == 0) generation_ = 1;
        return MakeMixerHandle(MixerKindChannel, 0, generation_);
    }

    TSlotTable<TNothing> samples_{MixerKindSample};
    TSlotTable<TNothing> music_{MixerKindMusic};
    uint16_t generation_ = 0;
};

}  // namespace

std::unique_ptr<TMixer> CreateSilentMixer() {
    return std::make_unique<TSilentMixer>();
}

}  // namespace orv
