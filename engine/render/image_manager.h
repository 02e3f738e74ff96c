// The image manager: named pictures drawn by registered drawers (the console,
// cursors, scene backgrounds, pictures named by UI controls). A name is served
// by the drawer whose prefix matches most of its leading "\"-separated parts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/color.h"

namespace orv {

struct TImgDescriptor;

using TImageCreateCallback = std::function<void(bool free, TImgDescriptor& descriptor)>;
using TImageDrawCallback =
    std::function<void(TImgDescriptor& descriptor, int32_t x, int32_t y, TColor color, float width,
                       float height, int32_t extra1, int32_t extra2)>;

struct TImgDescriptor {
    std::string name;     // as given
    std::string subName;  // upper case, the drawer's prefix removed (at most 63 characters)
    int handle = 0;
    TImageDrawCallback draw;
    TImageCreateCallback create;
    uint8_t drawerData[16] = {};
    void* drawerObject = nullptr;  // for drawers that keep an object per image
};

constexpr int MaxNamedImages = 4096;
constexpr int MaxDrawers = 255;

// A 256th drawer is ignored.
void RegisterDrawer(const std::string& prefix, TImageCreateCallback create,
                    TImageDrawCallback draw);
// The handle (1..4096) of the named image, created on first use. EError
// "ImageMan: out of handles!" or "ImageMan: no drawer for image " + name.
int FindImage(const std::string& name);
// As FindImage, but 0 instead of an error when no drawer serves the name or no
// handle is free: for names that come from outside the program.
int FindServedImage(const std::string& name);
// EError "Assertion failure: image handle out of range" outside 1..4096.
void DrawNamedImage(int handle, int32_t x, int32_t y, TColor color, float width, float height,
                    int32_t extra1 = 0, int32_t extra2 = 0);
// Forgets every drawer and image, calling each image's create callback with free set (module end,
// tests).
void ResetImageManager();

}  // namespace orv
