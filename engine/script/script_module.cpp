/*
 * Starts the script module in a fixed order: built-in commands, the console's event handlers, then
 * the language dictionary.
 */
#include "engine/script/script_module.h"

#include "engine/script/console.h"
#include "engine/script/dictionary.h"
#include "engine/script/processor_internal.h"

namespace orv {

void InitScriptModule() {
    script_internal::NextCommandId();  // registers the built-in commands
    InstallConsoleHandlers();
    LoadDictionary("language.dic");
}

}  // namespace orv
