/*
 * Answers the sound module's configuration questions from one control file, which is constructed
 * with the adapter and kept for its lifetime. Type codes pass through as plain ints, relying on
 * TSoundConfigType being numbered like the control-file store.
 */
#include "engine/sound/control_sound_config.h"

#include <sstream>

#include "engine/core/control_file.h"

namespace orv {
namespace {

class TControlSoundConfig final : public TSoundConfig {
public:
    explicit TControlSoundConfig(const std::string& fileName) : file_(fileName) {}

    std::vector<std::string> Names(const std::string& section) override {
        std::vector<std::string> names;
        if (file_.KeyType(section) != ConfigSection) return names;
        // The names arrive as one string and are cut at whitespace, so an entry name containing a
        // blank would come out as two.
        std::istringstream words(file_.Names(section));
        for (std::string w; words >> w;)
            names.push_back(w);
        return names;
    }
    int Type(const std::string& path) override { return file_.KeyType(path); }
    std::string ReadString(const std::string& path, const std::string& def) override {
        return file_.ReadString(path, def);
    }
    int ReadInt(const std::string& path, int def) override { return file_.ReadInt(path, def); }
    bool ReadBool(const std::string& path, bool def) override { return file_.ReadBool(path, def); }

private:
    TControlFile file_;
};

}  // namespace

std::unique_ptr<TSoundConfig> OpenSoundsCtl(const std::string& fileName) {
    return std::make_unique<TControlSoundConfig>(fileName);
}

}  // namespace orv
