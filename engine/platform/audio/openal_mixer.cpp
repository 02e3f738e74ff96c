// The mixer over OpenAL Soft. Every sample is an OpenAL buffer, every channel an
// OpenAL source; modules and streams are decoded into a small queue of buffers
// that Update refills. OpenAL does the mixing, resampling and panning; this
// file only moves attributes over time and feeds the music.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/platform/audio/mixer.h"
#include "engine/platform/audio/mixer_handles.h"
#include "engine/platform/audio/music_decoder.h"
#include "engine/platform/audio/pcm_file.h"

namespace orv {
namespace {

constexpr int MaxVoices = 64;            // OpenAL sources at most
// Four buffers hold 4 * 8192 = 32768 frames, about 0.74 s at 44.1 kHz and normal pitch. Update has
// to come round sooner than that, or the source runs dry.
constexpr int MusicBuffers = 4;          // queued per playing module or stream
constexpr int MusicBufferFrames = 8192;  // about 0.19 s each at 44.1 kHz

// The values index global_, so their order must match the order of the volumes there.
enum TGlobalKind : int { GlobalModules = 0, GlobalSamples = 1, GlobalStreams = 2 };

// Owns its OpenAL buffer by name only. Removing the item from its table does not delete the
// buffer, so that is done explicitly first.
struct TSampleItem {
    ALuint buffer = 0;
    int rate = 0;
    int channels = 0;
};

// The buffers belong to the item for its whole life and are merely queued on a source while it
// plays. The item and its voice refer to each other by handle, through channel and owner, and
// Release clears the item's side.
struct TMusicItem {
    bool isModule = false;
    bool loop = false;
    std::unique_ptr<TMusicDecoder> decoder;
    TEndSync sync;
    std::array<ALuint, MusicBuffers> buffers{};
    TMixerHandle channel = 0;  // the channel it plays on, 0 when silent
    bool ended = false;        // the decoder has nothing more to give
};

// Keeps both end points, so that each step is computed from the start values. Rounding does not
// add up, and irregular Update calls do not change the course.
struct TSlide {
    bool active = false;
    int64_t start = 0;
    int duration = 0;
    int fromVolume = 0, toVolume = 0;
    int fromPan = 0, toPan = 0;
    int fromFrequency = 0, toFrequency = 0;
};

// One OpenAL source and what plays on it. Entries stay in voices_ until Uninit, so an index
// remains valid; an inactive entry keeps its source for the next taker, and the generation tells
// successive users apart.
struct TVoice {
    ALuint source = 0;
    uint16_t generation = 0;
    bool active = false;
    bool started = false;  // music: buffers queued and playing
    bool isMusic = false;
    int global = GlobalSamples;
    TMixerHandle owner = 0;
    int volume = MixerMaxVolume;
    int pan = 0;
    int frequency = 0;  // 0 = the file's own rate
    int baseRate = 0;
    int channels = 1;
    int64_t order = 0;  // for taking the oldest sample channel when all are busy
    TSlide slide;
};

// Rounds to the nearest integer: from 100 to 50 at f = 0.25 gives 87.5, which becomes 88.
int Interpolate(int from, int to, double f) {
    return static_cast<int>(std::lround(from + (to - from) * f));
}

class TOpenALMixer final : public TMixer {
public:
    ~TOpenALMixer() override { Uninit(); }

    bool Init(void*, int frequency) override {
        // A second call keeps the open device and ignores the new frequency.
        if (device_) return true;
        device_ = alcOpenDevice(nullptr);
        if (!device_) return false;
        frequency_ = frequency > 0 ? frequency : 44100;
        return true;
    }

    bool Start() override {
        if (!device_) return false;
        if (context_) return true;
        const ALCint attributes[] = {ALC_FREQUENCY, frequency_, 0};
        context_ = alcCreateContext(device_, attributes);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            if (context_) alcDestroyContext(context_);
            // Left null after a failure so that Start can be tried again and the other methods
            // still see a mixer that is not running.
            context_ = nullptr;
            return false;
        }
        // Positions serve only for panning here, so distance must not change the loudness.
        alDistanceModel(AL_NONE);
        stereoAngles_ = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
        ALCint rate = 0;
        alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
        // The device may run at another rate than the one asked for. Modules loaded later are
        // rendered at this actual rate.
        if (rate > 0) frequency_ = rate;
        return true;
    }

    // Silences every channel but keeps the context and all loaded sounds, so playing can resume
    // without loading again.
    void Stop() override {
        for (int i = 0; i < static_cast<int>(voices_.size()); ++i)
            Release(i);
    }

    void Uninit() override {
        if (!device_) return;
        // The order matters: OpenAL refuses to delete a buffer that a source still uses, so voices
        // are released and sources deleted before the buffers. All of it needs the current
        // context, which therefore goes afterwards, and the device last.
        if (context_) {
            Stop();
            for (TVoice& v : voices_)
                alDeleteSources(1, &v.source);
            voices_.clear();
            music_.ForEach([](TMixerHandle, TMusicItem& m) {
                alDeleteBuffers(MusicBuffers, m.buffers.data());
            });
            samples_.ForEach([](TMixerHandle, TSampleItem& s) { alDeleteBuffers(1, &s.buffer); });
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
            context_ = nullptr;
        }
        music_.Clear();
        samples_.Clear();
        alcCloseDevice(device_);
        device_ = nullptr;
    }

    TMixerHandle SampleLoad(const std::string& path) override {
        if (!context_) return 0;
        try {
            TPcmSound pcm = ReadPcmFile(path);
            TSampleItem item;
            item.rate = pcm.rate;
            item.channels = pcm.channels;
            // Clears any earlier error, so that the check below speaks only for these calls.
            alGetError();
            alGenBuffers(1, &item.buffer);
            alBufferData(item.buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                         pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * 2),
                         pcm.rate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &item.buffer);
                throw EError(path + ": OpenAL refused the sound data");
            }
            TMixerHandle h = samples_.Add(item);
            // With the table full nothing would own the buffer, so it is deleted before 0 is
            // returned.
            if (h == 0) alDeleteBuffers(1, &item.buffer);
            return h;
        } catch (const TBaseException& e) {
            LogLineAlways("Mixer: cannot load sample " + e.Text());
            return 0;
        }
    }

    void SampleUnload(TMixerHandle sample) override {
        TSampleItem* s = samples_.Get(sample);
        if (!s) return;
        for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
            // Channels let go of the buffer before it is deleted. Comparing owners is enough
            // without looking at isMusic, because sample and music handles differ in their kind
            // bits.
            if (voices_[i].active && voices_[i].owner == sample) Release(i);
        }
        alDeleteBuffers(1, &s->buffer);
        samples_.Remove(sample);
    }

    TMixerHandle SamplePlay(TMixerHandle sample, int volume, int pan, int frequency) override {
        TSampleItem* s = samples_.Get(sample);
        if (!s) return 0;
        int index = TakeVoice();
        if (index < 0) return 0;
        // TakeVoice leaves the previous user's attributes in place, so all those that Apply reads
        // are set here before it is called.
        TVoice& v = voices_[index];
        v.isMusic = false;
        v.global = GlobalSamples;
        v.owner = sample;
        v.baseRate = s->rate;
        v.channels = s->channels;
        // A negative volume means full volume here, since a new channel has no earlier value to
        // keep.
        v.volume = std::clamp(volume < 0 ? MixerMaxVolume : volume, 0, MixerMaxVolume);
        v.pan = pan == PanUnchanged ? 0 : std::clamp(pan, -MixerMaxPan, MixerMaxPan);
        v.frequency = frequency > 0 ? frequency : 0;
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(s->buffer));
        Apply(v);
        alSourcePlay(v.source);
        v.started = true;
        return ChannelHandle(index);
    }

    void ChannelSlide(TMixerHandle channel, int volume, int pan, int frequency,
                      int timeMs) override {
        TVoice* v = Voice(channel);
        if (!v) return;
        if (timeMs <= 0) {
            ChannelSetAttributes(channel, volume, pan, frequency);
            return;
        }
        // Brings a slide that is still running up to the present, so the new one begins at the
        // values reached now rather than those of the last Update.
        Advance(*v, TickCount());
        TSlide& s = v->slide;
        s.active = true;
        s.start = TickCount();
        s.duration = timeMs;
        s.fromVolume = v->volume;
        s.toVolume = volume < 0 ? v->volume : std::clamp(volume, 0, MixerMaxVolume);
        s.fromPan = v->pan;
        s.toPan = pan == PanUnchanged ? v->pan : std::clamp(pan, -MixerMaxPan, MixerMaxPan);
        // A stored frequency of 0 means the file's own rate and cannot be interpolated. A 22050 Hz
        // sample sliding to 44100 thus starts at 22050, not at 0.
        s.fromFrequency = CurrentFrequency(*v);
        s.toFrequency =
            frequency < 0 ? s.fromFrequency : (frequency == 0 ? v->baseRate : frequency);
    }

    void ChannelSetAttributes(TMixerHandle channel, int volume, int pan, int frequency) override {
        TVoice* v = Voice(channel);
        if (!v) return;
        // Ends the whole slide, even for attributes not given here; those stay where the last step
        // put them.
        v->slide.active = false;
        if (volume >= 0) v->volume = std::min(volume, MixerMaxVolume);
        if (pan != PanUnchanged) v->pan = std::clamp(pan, -MixerMaxPan, MixerMaxPan);
        // Zero returns to the file's own rate, and a negative value changes nothing.
        if (frequency >= 0) v->frequency = frequency;
        Apply(*v);
    }

    void ChannelSetPosition(TMixerHandle channel, int64_t positionMs) override {
        TVoice* v = Voice(channel);
        if (!v || !v->isMusic) return;
        TMusicItem* m = music_.Get(v->owner);
        if (!m) return;
        if (m == inSync_) {
            // Called from the end notification while the queue is being filled:
            // the music goes on from there without a break.
            m->decoder->Seek(positionMs);
            // Tells Fill that the decoder has a new position, so it goes on filling the same
            // buffer instead of looping or ending.
            syncSeeked_ = true;
            return;
        }
        // Stopping and detaching empties the queue, so nothing decoded before the seek is heard.
        // With started cleared, the next Update fills all the buffers again.
        if (v->started) {
            alSourceStop(v->source);
            alSourcei(v->source, AL_BUFFER, 0);
            v->started = false;
        }
        m->decoder->Seek(positionMs);
        // The decoder may have finished while its last buffers were still playing. Without this
        // reset Fill would deliver nothing and the channel would be released.
        m->ended = false;
    }

    void ChannelStop(TMixerHandle channel) override {
        // Voice checks the generation first; ChannelIndex alone would accept an outdated handle
        // and stop the slot's new user.
        if (Voice(channel)) Release(ChannelIndex(channel));
    }

    bool ChannelQuery(TMixerHandle channel, TChannelState& state) override {
        TVoice* v = Voice(channel);
        if (!v) return false;
        // Applies the slide up to this moment, so the answer does not depend on when Update last
        // ran. A false result leaves state untouched.
        Advance(*v, TickCount());
        state.playing = true;
        state.volume = v->volume;
        state.pan = v->pan;
        state.frequency = CurrentFrequency(*v);
        state.gain = Gain(*v);
        return true;
    }

    TMixerHandle ModuleLoad(const std::string& path, bool loop) override {
        return OpenMusic(path, loop, true);
    }

    bool ModuleAttachInstruments(TMixerHandle module, TMixerHandle library) override {
        TMusicItem* m = music_.Get(module);
        TMusicItem* l = music_.Get(library);
        if (!m || !l || !m->isModule || !l->isModule) return false;
        // libopenmpt renders a module with the instruments in its own file.
        LogLine(
            "Mixer: instrument libraries are not supported; the module keeps its own instruments");
        return false;
    }

    TMixerHandle ModulePlay(TMixerHandle module) override { return PlayMusic(module); }

    TMixerHandle StreamOpenFile(const std::string& path, bool loop) override {
        return OpenMusic(path, loop, false);
    }

    TMixerHandle StreamPlay(TMixerHandle stream) override { return PlayMusic(stream); }

    void StreamSetEndSync(TMixerHandle stream, TEndSync sync) override {
        // Fill calls the notification for streams only; one set on a module is stored but not
        // called.
        if (TMusicItem* m = music_.Get(stream)) m->sync = std::move(sync);
    }

    void MusicFree(TMixerHandle music) override {
        TMusicItem* m = music_.Get(music);
        if (!m) return;
        // Queued buffers cannot be deleted, so the channel goes first. A silent item has channel
        // 0, for which Voice finds nothing.
        if (Voice(m->channel)) Release(ChannelIndex(m->channel));
        alDeleteBuffers(MusicBuffers, m->buffers.data());
        music_.Remove(music);
    }

    // A negative value keeps that group's volume. Active channels take the new gain at once,
    // without waiting for Update.
    void SetGlobalVolumes(int modules, int samples, int streams) override {
        if (modules >= 0) global_[GlobalModules] = std::min(modules, MixerMaxGlobalVolume);
        if (samples >= 0) global_[GlobalSamples] = std::min(samples, MixerMaxGlobalVolume);
        if (streams >= 0) global_[GlobalStreams] = std::min(streams, MixerMaxGlobalVolume);
        for (TVoice& v : voices_) {
            if (v.active) Apply(v);
        }
    }

    // Drives everything that happens over time: slides, music refills and the release of samples
    // that have played out. It has to be called regularly while anything plays.
    void Update() override {
        if (!context_) return;
        int64_t now = TickCount();
        for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
            TVoice& v = voices_[i];
            if (!v.active) continue;
            if (v.slide.active) Advance(v, now);
            if (v.isMusic) {
                Feed(i);
            } else if (SourceState(v) == AL_STOPPED) {
                Release(i);
            }
        }
    }

private:
    TMixerHandle ChannelHandle(int index) const {
        return MakeMixerHandle(MixerKindChannel, index, voices_[index].generation);
    }

    // Does not compare the generation, so callers confirm the handle with Voice beforehand.
    int ChannelIndex(TMixerHandle channel) const {
        uint16_t generation = 0;
        return MixerHandleSlot(channel, MixerKindChannel, generation);
    }

    // The voice of a live channel; none for finished, reused or unknown handles.
    TVoice* Voice(TMixerHandle channel) {
        uint16_t generation = 0;
        int index = MixerHandleSlot(channel, MixerKindChannel, generation);
        if (index < 0 || index >= static_cast<int>(voices_.size())) return nullptr;
        TVoice& v = voices_[index];
        if (!v.active || v.generation != generation) return nullptr;
        // A sample that has played out gives up its voice here, and its handle becomes invalid
        // without waiting for Update. Music is exempt because a stopped source may only have run
        // dry; Feed decides when it has ended.
        if (!v.isMusic && SourceState(v) == AL_STOPPED) {
            Release(index);
            return nullptr;
        }
        return &v;
    }

    static ALint SourceState(const TVoice& v) {
        // Preset so that a query which writes nothing counts as finished.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // A free voice, a new one, or (for samples) the oldest sample channel.
    int TakeVoice() {
        int chosen = -1;
        for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
            TVoice& v = voices_[i];
            // Finished samples are reclaimed during the search, so a voice can be reused before
            // Update has noticed its end.
            if (v.active && !v.isMusic && SourceState(v) == AL_STOPPED) Release(i);
            if (!voices_[i].active) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0 && static_cast<int>(voices_.size()) < MaxVoices) {
            TVoice v;
            // When no further source can be created, chosen stays -1 and the search for the oldest
            // sample channel below takes over.
            alGetError();
            alGenSources(1, &v.source);
            if (alGetError() == AL_NO_ERROR) {
                // Positions count from the listener, so panning does not depend on where the
                // listener is.
                alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
                voices_.push_back(v);
                chosen = static_cast<int>(voices_.size()) - 1;
            }
        }
        if (chosen < 0) {
            int64_t oldest = INT64_MAX;
            for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
                // Each voice is active at this point. Music is never taken, so with 64 music
                // channels the result is -1.
                if (!voices_[i].isMusic && voices_[i].order < oldest) {
                    oldest = voices_[i].order;
                    chosen = i;
                }
            }
            if (chosen < 0) return -1;
            Release(chosen);
        }
        TVoice& v = voices_[chosen];
        // Makes handles to the voice's former use invalid. After 65535 the counter wraps to 0,
        // which is skipped.
        ++v.generation;
        if (v.generation == 0) v.generation = 1;
        v.active = true;
        v.started = false;
        v.order = ++playCount_;
        v.slide = TSlide{};
        return chosen;
    }

    // Ends a channel and frees its voice; a second call does nothing. The source must be stopped
    // before its buffer is detached, and detaching also clears a whole music queue, leaving those
    // buffers free to be refilled or deleted.
    void Release(int index) {
        TVoice& v = voices_[index];
        if (!v.active) return;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.isMusic) {
            if (TMusicItem* m = music_.Get(v.owner)) m->channel = 0;
        }
        v.active = false;
        v.started = false;
        v.slide = TSlide{};
    }

    int CurrentFrequency(const TVoice& v) const {
        return v.frequency > 0 ? v.frequency : v.baseRate;
    }

    float Gain(const TVoice& v) const {
        // The two shares multiply: half channel volume under half group volume gives a gain of
        // 0.25.
        return static_cast<float>(v.volume) / MixerMaxVolume *
               static_cast<float>(global_[v.global]) / MixerMaxGlobalVolume;
    }

    void Advance(TVoice& v, int64_t now) {
        TSlide& s = v.slide;
        if (!s.active) return;
        // A slide of 1000 ms started at 5000 has f = 0.25 at 5250, so a volume going from 100 to
        // 40 stands at 85. A late call is clamped to 1 and lands exactly on the target.
        double f = s.duration > 0 ? static_cast<double>(now - s.start) / s.duration : 1.0;
        f = std::clamp(f, 0.0, 1.0);
        v.volume = Interpolate(s.fromVolume, s.toVolume, f);
        v.pan = Interpolate(s.fromPan, s.toPan, f);
        v.frequency = Interpolate(s.fromFrequency, s.toFrequency, f);
        if (f >= 1.0) s.active = false;
        Apply(v);
    }

    // Hands the voice's attributes to its source.
    void Apply(const TVoice& v) {
        alSourcef(v.source, AL_GAIN, Gain(v));
        float pitch = 1.0f;
        // Pitch is the wanted rate over the file's own: 44100 for a 22050 Hz sample gives 2, one
        // octave up. A frequency of 0 leaves it at 1.
        if (v.frequency > 0 && v.baseRate > 0) {
            pitch = std::clamp(static_cast<float>(v.frequency) / v.baseRate, 1.0f / 64, 16.0f);
        }
        alSourcef(v.source, AL_PITCH, pitch);
        // Full pan is a quarter turn. A mono source moves on a unit circle around the listener,
        // from straight ahead at (0, 0, -1) to (1, 0, 0) at full right.
        float angle = static_cast<float>(v.pan) / MixerMaxPan * std::numbers::pi_v<float> / 2;
        if (v.channels == 1) {
            alSource3f(v.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
        } else if (stereoAngles_) {
            // Stereo speakers sit at +30 and -30 degrees, counted counter-clockwise, so panning
            // right subtracts. Full right gives -60 and -120. Without the extension a stereo sound
            // ignores its pan.
            const float sixth = std::numbers::pi_v<float> / 6;
            ALfloat angles[2] = {sixth - angle, -sixth - angle};
            alSourcefv(v.source, AL_STEREO_ANGLES, angles);
        }
    }

    TMixerHandle OpenMusic(const std::string& path, bool loop, bool isModule) {
        if (!context_) return 0;
        try {
            TMusicItem item;
            item.isModule = isModule;
            item.loop = loop;
            // Only the module decoder is told about looping; for streams Fill seeks back to the
            // start.
            item.decoder =
                isModule ? OpenModuleDecoder(path, frequency_, loop) : OpenVorbisDecoder(path);
            alGetError();
            alGenBuffers(MusicBuffers, item.buffers.data());
            if (alGetError() != AL_NO_ERROR) throw EError(path + ": OpenAL has no buffers left");
            TMixerHandle h = music_.Add(std::move(item));
            if (h == 0) throw EError(path + ": too many music files");
            return h;
        } catch (const TBaseException& e) {
            LogLineAlways(std::string("Mixer: cannot load ") + (isModule ? "module " : "stream ") +
                          e.Text());
            return 0;
        }
    }

    TMixerHandle PlayMusic(TMixerHandle music) {
        TMusicItem* m = music_.Get(music);
        if (!m) return 0;
        // An item has one set of buffers and one decoder, so it can play on one channel at a time.
        // Playing it again frees the buffers and restarts it.
        if (Voice(m->channel)) Release(ChannelIndex(m->channel));
        m->decoder->Seek(0);
        m->ended = false;
        int index = TakeVoice();
        if (index < 0) return 0;
        TVoice& v = voices_[index];
        v.isMusic = true;
        v.global = m->isModule ? GlobalModules : GlobalStreams;
        v.owner = music;
        v.baseRate = m->decoder->Rate();
        v.channels = m->decoder->Channels();
        v.volume = MixerMaxVolume;
        v.pan = 0;
        v.frequency = 0;
        Apply(v);
        m->channel = ChannelHandle(index);
        // The buffers are queued on the next Update, so a seek or a volume set
        // right after the start takes effect before anything is heard.
        return m->channel;
    }

    // Decodes one buffer's worth; false when the music has nothing more.
    bool Fill(TMusicItem& m, ALuint buffer) {
        const int channels = m.decoder->Channels();
        scratch_.resize(static_cast<size_t>(MusicBufferFrames) * channels);
        int written = 0;
        int emptyReads = 0;
        // Keeps filling across the end of the music, so a loop or a seek from the notification
        // joins up inside one buffer without a gap.
        while (written < MusicBufferFrames && !m.ended) {
            int n =
                m.decoder->Read(scratch_.data() + written * channels, MusicBufferFrames - written);
            if (n > 0) {
                written += n;
                emptyReads = 0;
                continue;
            }
            // Counts empty reads in a row. Two may be followed by a seek and another try; the
            // third ends the music, which prevents an endless loop.
            if (++emptyReads > 2) {  // a file that gives nothing even from its start
                m.ended = true;
                break;
            }
            // Runs when decoding reaches the end, while earlier buffers may still be waiting to
            // play, so it comes before the end is heard. A looping stream triggers it on each
            // pass.
            if (!m.isModule && m.sync) {
                inSync_ = &m;
                syncSeeked_ = false;
                m.sync(m.channel);
                inSync_ = nullptr;
                // A seek made by the notification takes precedence over looping and also keeps a
                // non-looping stream going.
                if (syncSeeked_) continue;
            }
            if (m.loop && !m.isModule) {
                m.decoder->Seek(0);
                continue;
            }
            m.ended = true;
        }
        // A partly filled last buffer still counts as success and is played at its shorter length.
        if (written == 0) return false;
        alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch_.data(),
                     written * channels * 2, m.decoder->Rate());
        return true;
    }

    void Feed(int index) {
        TVoice& v = voices_[index];
        TMusicItem* m = music_.Get(v.owner);
        if (!m) {
            Release(index);
            return;
        }
        if (!v.started) {
            v.started = true;
            for (ALuint b : m->buffers) {
                // Short music may need fewer than four buffers; the rest stay unqueued.
                if (!Fill(*m, b)) break;
                alSourceQueueBuffers(v.source, 1, &b);
            }
        } else {
            ALint processed = 0;
            alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0) {
                ALuint b = 0;
                alSourceUnqueueBuffers(v.source, 1, &b);
                // Once the music has nothing more, played buffers are not queued again and the
                // queue drains.
                if (Fill(*m, b)) alSourceQueueBuffers(v.source, 1, &b);
            }
        }
        ALint queued = 0;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        // The end is judged by the empty queue, not by the source's state, since a source also
        // stops when refills come too late.
        if (queued == 0) {
            Release(index);  // the music has ended
        } else if (SourceState(v) != AL_PLAYING) {
            alSourcePlay(v.source);  // first start, or an underrun
        }
    }

    // Null until Init succeeds, as context_ is until Start does; the methods use the two to tell
    // how far the mixer has been brought up.
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    int frequency_ = 44100;
    bool stereoAngles_ = false;
    std::array<int, 3> global_{MixerMaxGlobalVolume, MixerMaxGlobalVolume, MixerMaxGlobalVolume};
    TSlotTable<TSampleItem> samples_{MixerKindSample};
    TSlotTable<TMusicItem> music_{MixerKindMusic};
    std::vector<TVoice> voices_;
    // Shared by all music, which works because alBufferData copies the samples before the next
    // Fill overwrites them.
    std::vector<int16_t> scratch_;
    int64_t playCount_ = 0;
    TMusicItem* inSync_ = nullptr;  // the item whose end notification runs now
    bool syncSeeked_ = false;
};

}  // namespace

// The mixer comes back without a device; Init and then Start must succeed before anything can be
// loaded.
std::unique_ptr<TMixer> CreateOpenALMixer() {
    return std::make_unique<TOpenALMixer>();
}

}  // namespace orv
