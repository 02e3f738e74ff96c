// Regions that tell whether a point is solid: TBitmapRegion reads a one-bit
// BMP mask so that borderless windows take the mouse only where they are solid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class TRegion {
public:
    virtual ~TRegion() = default;
    virtual bool TestPoint(int x, int y) const = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class TBitmapRegion : public TRegion {
public:
    // Reads the mask (resolved path); the region is the mask's size times scale.
    // EError fileName + " - cannot read mask: " + reason for a missing or damaged file.
    TBitmapRegion(const std::string& fileName, uint8_t scale);
    // From the bytes of a BMP file (the name is for messages).
    TBitmapRegion(const std::string& name, const std::string& fileBytes, uint8_t scale);

    // Points count from 1: (1, 1) is the top-left mask pixel; a set bit is solid.
    bool TestPoint(int x, int y) const override;

    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    int32_t rowSize = 0;
    uint8_t scale = 1;

private:
    void Read(const std::string& name, const std::string& bytes);
    std::vector<uint8_t> rows_;  // rows bottom-up, as in the file
};

}  // namespace orv
