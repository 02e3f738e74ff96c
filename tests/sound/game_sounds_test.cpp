// The game's own sounds.ctl (data/sounds.ctl, when the tree has it): every
// event and track the program raises is defined and, once the audio files are
// built into data/audio, every file it names decodes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/files.h"
#include "engine/platform/audio/music_decoder.h"
#include "engine/platform/audio/pcm_file.h"
#include "engine/script/console.h"
#include "engine/sound/control_sound_config.h"
#include "engine/sound/sound_system.h"

namespace orv {
namespace {

TEST(GameSounds, DefineWhatTheProgramPlaysAndLoad) {
    std::string data = std::string(std::getenv("ORV_SOURCE_DIR")) + "/data";
    if (!FileExists(data + "/sounds.ctl")) GTEST_SKIP() << "no data/sounds.ctl in this tree";
    std::string audio = data + "/audio";
    const bool built = DirectoryExists(audio);
    std::unique_ptr<TMixer> mixer = CreateSilentMixer();
    TSoundSystem sound(*mixer, audio);
    int64_t console = ConsoleLineCount();
    sound.Build(*OpenSoundsCtl(data + "/sounds.ctl"));
    // The silent mixer loads anything: a console line is a bad definition.
    for (int64_t n = console + 1; n <= ConsoleLineCount(); ++n) {
        ADD_FAILURE() << "console: " << ConsoleLine(n).value_or(TConsoleLine{}).text;
    }

    for (const char* name :
         {"AttackAll", "AttackMelee", "AttackRanged", "BuildingDie", "CardOver", "CardSel",
          "CreatureDie", "DuelLost", "DuelWon", "ExitGame", "NewCards", "ScenarioChoose",
          "ScenarioSelect", "SummonBuilding", "SummonCreature", "SummonEnchant", "TowerUpgrade",
          "WndClose", "WndShow"}) {
        const TSoundEvent* e = sound.FindEvent(name);
        if (!e) {
            ADD_FAILURE() << "sound event " << name << " is not defined";
            continue;
        }
        if (built) {
            EXPECT_NO_THROW(ReadPcmFile(JoinPath(audio, e->sample->fileName))) << name;
        }
    }
    for (const char* name : {"Menu", "Fight", "Combat1", "Combat2"}) {
        const TMusic* m = sound.FindMusic(name);
        if (!m) {
            ADD_FAILURE() << "music " << name << " is not defined";
            continue;
        }
        std::string path = JoinPath(audio, m->fileName);
        if (built) {
            EXPECT_NO_THROW(m->isModule ? OpenModuleDecoder(path, 44100, true)
                                        : OpenVorbisDecoder(path))
                << name;
        }
    }
}

}  // namespace
}  // namespace orv
