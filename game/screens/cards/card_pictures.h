// The picture tables behind card drawing (card_drawing.h): per card id the
// small picture and its grey copy (cut from the small-card sheet), the card
// picture (loaded on first use; the enchantments' icons at load time), the
// large picture (on first use), and the shared frame, lock mark and sparkle
// sheet. A file that does not exist is remembered as missing and not looked
// for again. Used only by the card-drawing unit.
#pragma once

#include <cstdint>

namespace orv {

class TDxManagedTexture;

namespace cards {

TDxManagedTexture* Small(int id, bool grey);
TDxManagedTexture* Medium(int id);  // loads on first use
TDxManagedTexture* Large(int id);   // loads on first use
TDxManagedTexture* Frame();         // the frame set by SetCardFrame, else the plain one
TDxManagedTexture* LockMark();
TDxManagedTexture* Sparkles();

}  // namespace cards
}  // namespace orv
