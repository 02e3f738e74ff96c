/*
 * Maps style numbers to drawing routines in one fixed array, written by the two setters and looked
 * up by StyleRoutine.
 */
#include "engine/ui/style_table.h"

#include <array>

#include "engine/core/exceptions.h"
#include "engine/ui/ui_lock.h"

namespace orv {
namespace {

// Guarded by UILock(); filled at start-up, read while drawing.
std::array<TStyleRoutine, MaxStyle + 1>& Table() {
    // Never deleted, so it outlives static destructors.
    static auto* table = new std::array<TStyleRoutine, MaxStyle + 1>;
    return *table;
}

}  // namespace

// Registering a number again replaces its routine.
void RegisterStyle(int number, TStyleRoutine routine) {
    if (number < 1 || number > MaxStyle) throw EError("Assertion failure");
    TUILock lock;
    Table()[static_cast<size_t>(number)] = std::move(routine);
}

void SetDefaultStyleRoutine(TStyleRoutine routine) {
    TUILock lock;
    Table()[0] = std::move(routine);
}

const TStyleRoutine* StyleRoutine(int number) {
    if (number < 0 || number > MaxStyle) return nullptr;
    // The result points into the table, so hold UILock() while using it.
    const TStyleRoutine& r = Table()[static_cast<size_t>(number)];
    return r ? &r : nullptr;
}

}  // namespace orv
