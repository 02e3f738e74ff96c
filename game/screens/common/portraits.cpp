/*
 * Keeps a table of portrait textures filled from numbered image files and hands them out by
 * number. LoadPortraits empties the table, then loads from 1 upwards and raises the shared count
 * after each slot is filled; Portrait checks its number against that count before it reads a slot.
 */
#include "game/screens/common/portraits.h"

#include <atomic>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_common.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_format.h"

namespace orv {
namespace {

const char* const FacesFolder = "images\\faces\\";

// Written by the control thread at start-up before the screens draw them.
TDxManagedTexture* portraits[MaxPortraits + 1] = {};
std::atomic<int> count{0};

// The first file named "face" + n + "." + something in the folder, or "".
std::string PortraitFile(const std::string& folder, int n) {
    // When face3.bmp and face3.png both exist, the first name ListFiles returns is taken.
    const std::vector<std::string> names = ListFiles(folder, "face" + std::to_string(n) + ".*");
    return names.empty() ? "" : names.front();
}

uint8_t PortraitFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

}  // namespace

int CountPortraitFiles(const std::string& folder) {
    int n = 0;
    while (n < MaxPortraits && !PortraitFile(folder, n + 1).empty()) ++n;
    return n;
}

int LoadPortraits(TDxTextureMan& manager) {
    ForgetPortraits();
    for (int n = 1; n <= MaxPortraits; ++n) {
        const std::string file = PortraitFile(FacesFolder, n);
        if (file.empty()) break;
        portraits[n] = LoadImageFromFile(manager, FacesFolder + file, -1, -1, false, PortraitFormat());
        // Raised after the slot is written, so a number that passes the range check in Portrait
        // has its slot already set.
        count = n;
        ProcessQueuedEvents();
    }
    LogLine("Portraits found: " + std::to_string(count.load()));
    return count;
}

int PortraitCount() { return count; }

TDxManagedTexture* Portrait(int n) {
    return n >= 1 && n <= count ? portraits[n] : nullptr;
}

void ForgetPortraits() {
    count = 0;
    for (auto& p : portraits) p = nullptr;
}

}  // namespace orv
