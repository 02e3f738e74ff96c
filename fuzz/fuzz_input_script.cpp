// Fuzz target: input scripts (--input): parsed into steps, and the steps due
// at the start pushed as SDL events (the events subsystem only, no window).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/platform/window/input_script.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_Init(SDL_INIT_EVENTS);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<TInputScript> script;
    try {
        script = TInputScript::Parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const TBaseException&) {
        return 0;  // damaged input ends in an error of ours
    }
    Require(script != nullptr, "a script that parses to nothing");
    for (const TInputScript::TStep& s : script->Steps()) {
        Require(s.kind >= TInputScript::TStep::Wait && s.kind <= TInputScript::TStep::Quit,
                "a step of no kind");
    }
    script->Start();
    script->Pump(1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return 0;
}
