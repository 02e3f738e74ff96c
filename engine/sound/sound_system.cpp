/*
 * Plays sound effects and music on a mixer in response to named events. Build must run first: it
 * fills the tables of events, samples and music that the event handlers look names up in.
 * HandleEvent then routes each "Sound\..." event by its prefix, with the tag carrying the numbers.
 * Effects start at once, but a music switch may only be scheduled: the old tracks go to the fading
 * list and the new one waits, until Tick stops and starts them when their time comes. Tick
 * therefore has to be called regularly.
 */
#include "engine/sound/sound_system.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/script/console.h"
#include "engine/sound/music_transitions.h"
#include "engine/sound/sound_options.h"

namespace orv {
namespace {

std::string MessageOf(const std::exception& e) {
    if (auto* ours = dynamic_cast<const TBaseException*>(&e)) return ours->Text();
    return e.what();
}

bool EndsWithText(const std::string& s, const std::string& suffix) {
    // The length test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// "EVENT,OPTIONS" split at the first comma.
void SplitEventName(const std::string& text, std::string& event, std::string& options) {
    // Without a comma, substr receives npos and takes the whole text. "DUELWON,VOL=0,SLIDE=100"
    // gives the event DUELWON and the options "VOL=0,SLIDE=100".
    size_t comma = text.find(',');
    event = TrimText(text.substr(0, comma));
    options = comma == std::string::npos ? "" : text.substr(comma + 1);
}

}  // namespace

TSoundSystem::TSoundSystem(TMixer& mixer, std::string audioFolder)
    : mixer_(mixer), audioFolder_(std::move(audioFolder)) {}

std::string TSoundSystem::AudioPath(const std::string& fileName) const {
    return JoinPath(audioFolder_, fileName);
}

void TSoundSystem::Build(TSoundConfig& config) {
    // Events come before preloading because Preload finds its samples in the table that
    // BuildEvents fills.
    BuildEvents(config);
    Preload(config);
    BuildMusic(config);
}

void TSoundSystem::BuildEvents(TSoundConfig& config) {
    for (const std::string& name : config.Names("SoundEvents")) {
        std::string path = "SoundEvents\\" + name;
        if (config.Type(path) != ConfigString) continue;
        try {
            TSoundDefinition d = ParseSoundDefinition(config.ReadString(path, ""));
            // Events that name the same file share one TSample, so it is loaded once. The
            // unique_ptr keeps the sample's address fixed while the map grows, which the raw
            // pointer in the event depends on.
            auto& sample = samples_[d.file];
            if (!sample) {
                sample = std::make_unique<TSample>();
                sample->fileName = d.file;
            }
            TSoundEvent& e = events_[UpperCase(name)];
            // A name that appears again starts from a fresh event, so nothing of the earlier
            // definition, its channel included, remains.
            e = TSoundEvent{};
            e.name = UpperCase(name);
            e.sample = sample.get();
            e.volume = d.volume;
            e.pan = d.pan;
        } catch (const TBaseException& e) {
            // A bad definition costs only its own event; the loop goes on with the next name.
            ConsoleWrite("SOUND: " + e.Text() + " (" + name + ")", true, ConsoleForced);
        }
    }
}

void TSoundSystem::Preload(TSoundConfig& config) {
    std::string setting =
        UpperCase(TrimText(config.ReadString("Settings\\PreloadSamples", "NONE")));
    // Samples that are not preloaded are loaded by the first Play that needs them.
    if (setting == "NONE" || setting.empty()) return;
    if (setting == "ALL") {
        for (auto& [file, sample] : samples_)
            LoadSample(*sample);
        return;
    }
    for (const std::string& item : SplitText(',', setting, '"')) {
        std::string file = UnquoteText(TrimText(item), '"');
        if (file.empty()) continue;
        // The setting was upper-cased as a whole, which makes its names match the upper-case file
        // keys of samples_.
        auto found = samples_.find(file);
        if (found == samples_.end()) {
            ConsoleWrite("SOUND: no sound event uses the preloaded sample " + file);
            continue;
        }
        LoadSample(*found->second);
    }
}

void TSoundSystem::BuildMusic(TSoundConfig& config) {
    for (const std::string& name : config.Names("Music")) {
        std::string path = "Music\\" + name;
        if (config.Type(path) != ConfigSection) continue;
        auto track = std::make_unique<TMusic>();
        track->name = UpperCase(name);
        track->fileName = config.ReadString(path + "\\file", "");
        track->volume = config.ReadInt(path + "\\volume", DefaultSoundVolume);
        track->loopPos = config.ReadInt(path + "\\LoopPos", 0);
        bool loop = config.ReadBool(path + "\\loop", false);
        // Any file name without the .OGG ending is loaded as a module, not as a stream.
        track->isModule = !EndsWithText(track->fileName, ".OGG");
        if (track->fileName.empty()) {
            ConsoleWrite("SOUND: music " + track->name + " names no file", true, ConsoleForced);
        } else if (track->isModule) {
            track->handle = mixer_.ModuleLoad(AudioPath(track->fileName), loop);
            std::string lib = config.ReadString(path + "\\lib", "");
            if (track->handle != 0 && !lib.empty()) {
                TMixerHandle library = LibraryModule(lib);
                // Failing to attach the library is only reported; the module keeps its handle and
                // can still be played.
                if (library != 0 && !mixer_.ModuleAttachInstruments(track->handle, library)) {
                    ConsoleWrite("SOUND: " + track->fileName + " cannot take the instruments of " +
                                 lib);
                }
            }
        } else {
            track->handle = mixer_.StreamOpenFile(AudioPath(track->fileName), loop);
            if (track->handle != 0 && track->loopPos > 0) {
                // Moving the unique_ptr into music_ leaves the TMusic at its address, so the
                // callback's pointer holds for as long as the map keeps that entry.
                TMusic* t = track.get();
                mixer_.StreamSetEndSync(
                    track->handle, [this, t](TMixerHandle channel) { OnStreamEnd(*t, channel); });
            }
        }
        if (!track->fileName.empty() && track->handle == 0) {
            ConsoleWrite("Warning: cannot load music " + track->fileName);
        }
        // A track that failed to load is stored too, with handle 0, which lets PlayMusic tell "not
        // loaded" from "not found".
        music_[track->name] = std::move(track);
    }
}

// Returns the module handle of an instrument library, loading it on first use, or 0 when it cannot
// be loaded. Loaded libraries are kept in load order and a hit does not move its entry, so a full
// cache gives up the one loaded earliest.
TMixerHandle TSoundSystem::LibraryModule(const std::string& fileName) {
    std::string key = UpperCase(fileName);
    for (auto& [name, handle] : libraries_) {
        if (name == key) return handle;
    }
    TMixerHandle handle = mixer_.ModuleLoad(AudioPath(fileName), false);
    if (handle == 0) {
        ConsoleWrite("Warning: cannot load instrument library " + fileName);
        return 0;
    }
    // Room is made only after the new library has loaded, so a failed load does not push out an
    // entry.
    if (static_cast<int>(libraries_.size()) >= MaxInstrumentLibraries) {
        mixer_.MusicFree(libraries_.front().second);
        libraries_.erase(libraries_.begin());
    }
    libraries_.emplace_back(key, handle);
    return handle;
}

void TSoundSystem::OnStreamEnd(TMusic& track, TMixerHandle channel) {
    // The count includes notifications from any channel, whereas the jump below is made only for
    // the channel the track currently plays on.
    ++track.endNotifications;
    // Every end jumps back to the loop position: the mixer notifies exactly
    // when the file runs out, before it would loop to the start.
    if (channel == track.channel) mixer_.ChannelSetPosition(channel, track.loopPos);
}

// Makes sure the sample is loaded and tells whether it can be played. Only a positive handle
// counts as loaded; anything else leads to a new attempt.
bool TSoundSystem::LoadSample(TSample& sample) {
    if (sample.handle > 0) return true;
    TMixerHandle h = mixer_.SampleLoad(AudioPath(sample.fileName));
    if (h <= 0) {
        sample.handle = SampleFailed;
        // Tried again on every play; the console hears of it once.
        if (!sample.failureReported) ConsoleWrite("Warning: cannot load sample " + sample.fileName);
        sample.failureReported = true;
        return false;
    }
    sample.handle = h;
    sample.failureReported = false;
    return true;
}

// Expects an upper-case name, as HandleEvent passes it, because the keys are upper case and no
// conversion is done here. Reports an unknown name and returns null.
TSoundEvent* TSoundSystem::Event(const std::string& name) {
    auto found = events_.find(name);
    if (found != events_.end()) return &found->second;
    ConsoleWrite("SOUND: sound event not found - " + name);
    return nullptr;
}

// Entry point for events; names outside "Sound\" are ignored. Exceptions from the handlers, such
// as a malformed option, are logged here and do not reach the caller.
void TSoundSystem::HandleEvent(const std::string& name, TEventTag tag) {
    try {
        // Upper-casing the whole name also covers the event and option texts cut from it, so the
        // handlers can use them directly as map keys.
        std::string upper = UpperCase(name);
        if (!StartsWithText(upper, "SOUND\\")) return;
        std::string rest = upper.substr(6);
        std::string event, options;
        if (StartsWithText(rest, "PLAY\\")) {
            SplitEventName(rest.substr(5), event, options);
            Play(event, options, tag);
        } else if (StartsWithText(rest, "CHANGE\\")) {
            SplitEventName(rest.substr(7), event, options);
            Change(event, options, tag);
        } else if (StartsWithText(rest, "CLEARCACHE\\")) {
            ClearCache(TrimText(rest.substr(11)));
        } else if (rest == "SETVOLUME\\SOUND") {
            // The tag is clamped before it is narrowed to int, so an oversized value becomes the
            // maximum instead of wrapping.
            int v = static_cast<int>(std::clamp<TEventTag>(tag, 0, MixerMaxGlobalVolume));
            mixer_.SetGlobalVolumes(VolumeUnchanged, v, VolumeUnchanged);
        } else if (rest == "SETVOLUME\\MUSIC") {
            int v = static_cast<int>(std::clamp<TEventTag>(tag, 0, MixerMaxGlobalVolume));
            // Music uses the first and third volumes and sound effects the middle one;
            // VolumeUnchanged leaves the other group alone.
            mixer_.SetGlobalVolumes(v, VolumeUnchanged, v);
        } else if (rest == "MUSICPOS") {
            // Kept until a stream next starts successfully; starting a module does not use it up.
            nextStreamPos_ = tag;
        } else if (StartsWithText(rest, "PLAYMUSIC\\")) {
            PlayMusic(TrimText(rest.substr(10)), tag);
        } else {
            ConsoleWrite("SOUND: unknown sound event - " + name);
        }
    } catch (const std::exception& e) {
        LogLineAlways("Sound event (" + name + ") error: " + MessageOf(e));
    }
}

void TSoundSystem::Play(const std::string& name, const std::string& optionText, TEventTag tag) {
    TSoundEvent* e = Event(name);
    if (!e) return;
    // Options are parsed before the sample is loaded, so a bad option text throws with nothing
    // loaded or played.
    TSoundOptions options = ParseSoundOptions(optionText);
    if (!LoadSample(*e->sample)) return;
    TPlayAttributes a = DecodePlayTag(tag, e->volume, e->pan, options);
    // The event remembers only its latest channel, so a later Change acts on the most recent
    // playback and earlier overlapping ones run on unaltered.
    e->channel = mixer_.SamplePlay(e->sample->handle, a.volume, a.pan, a.frequency);
    int slide = options.slide.value_or(0);
    if (slide > 0 && e->channel != 0) {
        // The slide covers pan and frequency only; the volume stays as the tag or the definition
        // set it.
        mixer_.ChannelSlide(e->channel, VolumeUnchanged, options.newPan.value_or(PanUnchanged),
                            options.newFreq.value_or(VolumeUnchanged), slide);
    }
}

void TSoundSystem::Change(const std::string& name, const std::string& optionText, TEventTag tag) {
    TSoundEvent* e = Event(name);
    if (!e || e->channel == 0) return;
    TSoundOptions options = ParseSoundOptions(optionText);
    // Options without SLIDE get a 1 ms slide, practically at once: "DUELWON,VOL=0" mutes in 1 ms.
    // With no options the slide is 0 and nothing happens, even if the tag holds a volume.
    int slide = options.slide.value_or(options.given ? 1 : 0);
    if (slide <= 0) return;
    mixer_.ChannelSlide(e->channel, ChangeVolume(tag, options),
                        options.newPan.value_or(PanUnchanged),
                        options.newFreq.value_or(VolumeUnchanged), slide);
}

// Unloads the sample behind an event, so the next Play reads the file again. Other events using
// that file are affected as well, since they share the sample.
void TSoundSystem::ClearCache(const std::string& name) {
    TSoundEvent* e = Event(name);
    if (!e) return;
    TSample& s = *e->sample;
    if (s.handle > 0) mixer_.SampleUnload(s.handle);
    s.handle = SampleNotLoaded;
    // Clearing the flag lets the console hear of the next load failure again.
    s.failureReported = false;
}

// Fades out what is playing and schedules the named track. With tag 1 at time 5000, the old track
// fades over 400 ms and stops at 5400 while the new one starts at 5300, so they overlap for 100
// ms.
void TSoundSystem::PlayMusic(const std::string& name, TEventTag tag) {
    const TMusicTransition& t = MusicTransitionFor(tag);
    int64_t now = TickCount();
    bool anyPlaying = false;
    for (auto& [key, track] : music_) {
        if (!track->playing) continue;
        mixer_.ChannelSlide(track->channel, 0, PanUnchanged, VolumeUnchanged, t.fadeOutMs);
        // Cleared at once, not when the fade ends, so another switch during the fade does not
        // queue the track a second time.
        track->playing = false;
        fading_.push_back({track.get(), track->channel, now + t.fadeOutMs});
        anyPlaying = true;
    }
    // The newest request wins: a track still waiting from an earlier switch never starts.
    waiting_ = nullptr;
    // By now the fade-out is under way, so NONE simply ends the music. An unknown or unloaded name
    // below has the same effect, plus a message.
    if (name == "NONE") return;
    auto found = music_.find(name);
    if (found == music_.end()) {
        ConsoleWrite("SOUND: music not found - " + name);
        return;
    }
    if (found->second->handle == 0) {
        ConsoleWrite("SOUND: music not loaded - " + name);
        return;
    }
    waiting_ = found->second.get();
    // Tracks already fading from an earlier switch do not count as playing, so in that case the
    // new one starts without delay.
    waitingStart_ = anyPlaying ? now + t.startAfterMs : now;
    waitingFadeIn_ = t.fadeInMs;
    waitingFailures_ = 0;
    if (!anyPlaying) StartWaitingTrack();
}

void TSoundSystem::Tick() {
    int64_t now = TickCount();
    // The index moves on only when nothing was erased, because erasing shifts the next entry into
    // position i.
    for (size_t i = 0; i < fading_.size();) {
        if (now >= fading_[i].stopAt) {
            mixer_.ChannelStop(fading_[i].channel);
            fading_.erase(fading_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (waiting_ && now >= waitingStart_) StartWaitingTrack();
}

// Starts the track in waiting_, which must not be null. On success the track becomes the playing
// one; on failure it stays in waiting_ so that the next Tick tries again.
void TSoundSystem::StartWaitingTrack() {
    TMusic& m = *waiting_;
    try {
        TMixerHandle channel;
        if (m.isModule) {
            channel = mixer_.ModulePlay(m.handle);
        } else {
            m.endNotifications = 0;
            channel = mixer_.StreamPlay(m.handle);
            // Zero means no position was requested. The request is cleared only once a channel
            // exists, so a failed start keeps it for the retry.
            if (channel != 0 && nextStreamPos_ != 0) {
                mixer_.ChannelSetPosition(channel, nextStreamPos_);
                nextStreamPos_ = 0;
            }
        }
        // Throwing sends a refused start through the same counting and retry path as an exception
        // from the mixer.
        if (channel == 0) throw EError("the mixer cannot start " + m.fileName);
        // A stop left from an earlier fade-out belongs to the old channel.
        std::erase_if(fading_, [&m](const TFading& f) { return f.track == &m; });
        if (waitingFadeIn_ < 1) {
            mixer_.ChannelSetAttributes(channel, m.volume, PanUnchanged, VolumeUnchanged);
        } else {
            // The fade-in starts at volume 1 and slides up to the track's own volume.
            mixer_.ChannelSetAttributes(channel, 1, PanUnchanged, VolumeUnchanged);
            mixer_.ChannelSlide(channel, m.volume, PanUnchanged, VolumeUnchanged, waitingFadeIn_);
        }
        // Recorded only after the mixer calls have succeeded, so a start that threw leaves the
        // track not marked as playing.
        m.channel = channel;
        m.playing = true;
        waiting_ = nullptr;
    } catch (const std::exception& e) {
        // Only the first failure is logged, since a retry can come with each Tick; after
        // MusicStartTries failures the track is dropped.
        if (++waitingFailures_ == 1) LogLineAlways("Error in sound: " + MessageOf(e));
        if (waitingFailures_ >= MusicStartTries) {
            ConsoleWrite("SOUND: music " + m.name + " cannot start", true, ConsoleForced);
            waiting_ = nullptr;
        }
    }
}

// Accepts the name in any case and returns null when it is unknown, without a console message,
// unlike Event.
const TSoundEvent* TSoundSystem::FindEvent(const std::string& name) const {
    auto found = events_.find(UpperCase(name));
    return found == events_.end() ? nullptr : &found->second;
}

const TSample* TSoundSystem::FindSample(const std::string& fileName) const {
    auto found = samples_.find(UpperCase(fileName));
    return found == samples_.end() ? nullptr : found->second.get();
}

// Finding a track does not mean it can be played: one that failed to load is returned as well,
// with handle 0.
const TMusic* TSoundSystem::FindMusic(const std::string& name) const {
    auto found = music_.find(UpperCase(name));
    return found == music_.end() ? nullptr : found->second.get();
}

}  // namespace orv
