// Fuzz target: scripts, run line by line by a fresh command processor with
// its built-in commands, a few variables and an object, and event handlers in
// both modes. RUN is left out: it reads files.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/script/variables.h"
#include "fuzz/fuzz_support.h"

using namespace orv;

namespace {

// An object whose properties are whatever the script sets, a few at most.
class TFuzzObject : public TPublishedClass {
public:
    std::string Get(const std::string&, const std::string& property) override {
        auto it = values_.find(property);
        return it == values_.end() ? "" : it->second;
    }
    std::string Set(const std::string&, const std::string& property,
                    const std::string& value) override {
        if (property == "FAIL") return "Cannot set " + property;
        if (values_.size() >= 16 && !values_.count(property)) return "Too many properties";
        values_[property] = value.substr(0, 64);
        return "";
    }

private:
    std::map<std::string, std::string> values_;
};

// The lines of a script, as the script reader cuts them.
std::vector<std::string> Lines(const std::string& data) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        lines.push_back(data.substr(pos, end - pos));
        pos = end;
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
    }
    return lines;
}

// The commands of a line, as the processor splits it (";" outside quotes).
std::vector<std::string> Commands(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

int32_t number = 0;
bool flag = false;
std::string text;
int handled = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TConsoleOptions quiet;
    quiet.copyToLog = false;
    ConfigureConsole(quiet);
    ClearConsole();
    number = 0;
    flag = false;
    text.clear();
    RegisterVariable("Number", &number);
    RegisterVariable("Flag", &flag);
    RegisterVariable("Text", &text);
    RegisterObjectClass("Thing", std::make_shared<TFuzzObject>());
    static const int key = 0;
    AddEventHandler(
        "Fuzz", [](const std::string&, TEventTag) { ++handled; }, EventImmediate, &key);
    AddEventHandler(
        "Fuzz\\Queued", [](const std::string&, TEventTag) { ++handled; }, EventQueued, &key);

    const std::string script(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : Lines(script)) {
        const std::string trimmed = TrimText(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        for (const std::string& command : Commands(line)) {
            if (UpperCase(TrimText(command)).rfind("RUN ", 0) == 0) continue;
            try {
                ExecuteCommand(command);
            } catch (const TBaseException&) {
                // A command that raises ends in an error of ours, as a script reports it.
            }
        }
        ProcessQueuedEvents();
    }
    // Each input leaves nothing behind, so that libFuzzer's leak check stays quiet.
    RemoveEventHandlers(&key);
    ResetEventManager();
    ResetCommandProcessor();
    ClearConsole();
    return 0;
}
