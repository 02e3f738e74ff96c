// The layer operations of glowing text (TextOutEx), on byte planes of one value
// per texel of the effect texture (w x h): only the layer (its first lw columns
// of its first lh rows) is computed. Each operation reads one plane and writes
// another so that no pixel sees values already changed.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

struct TEffectPlanes {
    int w = 0, h = 0;    // the effect texture
    int lw = 0, lh = 0;  // the layer
};

// work := coverage moved by (shiftX, shiftY), bilinear, rounded; 0 where it comes from outside.
void ShiftPlane(const TEffectPlanes& p, const uint8_t* coverage, uint8_t* work, float shiftX,
                float shiftY);
// The 3 x 3 blur of strength blur (> 0.01) from work into out; pixels on the texture's edge are
// copied.
void BlurPlane(const TEffectPlanes& p, const uint8_t* work, uint8_t* out, float blur);
// Box blurs of radius rx along rows, then ry along columns, in place through scratch;
// positions outside the texture take the first or last value of their row or column.
void SpreadPlane(const TEffectPlanes& p, uint8_t* work, uint8_t* scratch, int rx, int ry);
// The boost curve for a strength (0: none).
void BoostTable(float boost, uint8_t table[256]);

}  // namespace orv
