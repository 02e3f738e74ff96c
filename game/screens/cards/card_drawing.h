// Single cards of the catalogue as the screens show them: small cards (the
// duel screen's spell books, the help book), medium cards in their frame (the
// battlefield), large cards (the help book), enchantment icons, the text
// panel with a card's full information, and the ring of sparkles around a
// card. Every card has a plain look (a coloured rectangle with its name), so
// the game works without any card picture.
//
// Drawing goes through the program's painter (Painter()) with the font slots
// (MainFont, LargeFont, SmallFont); call the functions from the thread that
// draws. LoadCardPictures and FreeCardPictures run once, from the thread that
// builds the screens, before and after any drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"

namespace orv {

class TDxManagedTexture;
class TDxTextureMan;

// Sizes and the small-card sheet "cards\smallcards.tga": card id i has the
// 47 x 60 cell at x = 47 i (the 45 x 60 card at its left), ids 0..146.
constexpr int SmallCardWidth = 45, SmallCardHeight = 60, SmallCardCell = 47;
constexpr int CardWidth = 90, CardHeight = 120;
constexpr int LargeCardWidth = 180, LargeCardHeight = 240;
constexpr int CardIconSize = 35;
constexpr int SmallSheetIds = 147;
constexpr int SmallSheetWidth = SmallCardCell * SmallSheetIds;  // 6909
constexpr uint8_t SmallSheetFill = 0x56;  // every byte of a cell without a picture
constexpr const char* SmallSheetFile = "cards\\smallcards.tga";

// The card's name with every character but A-Z and a-z removed ("Mage Tower"
// gives "MageTower"): its pictures are "cards\" + letters + ".tga" and
// "cards\" + letters + "large.tga".
std::string CardLetters(const std::string& name);

// Loads the frame "images\combat\ramka", the lock mark, the sparkle sheet,
// the small-card sheet (cut into one picture and one grey copy per card) and
// the enchantments' icons. When the sheet is missing a new one is written
// (cells filled with 0x56; a write that fails is logged). Missing pictures
// leave their cards in the plain look. Needs the program's texture manager;
// does nothing without one.
void LoadCardPictures();
// The same with a texture manager of the caller's (tests, tools).
void LoadCardPictures(TDxTextureMan& manager);
// Frees every card picture (and forgets the frame set by SetCardFrame).
void FreeCardPictures();
// Puts the small pictures with their grey copies, the frame, lock mark and
// sparkles, and the card pictures of cardIds (loaded now when needed) into
// video memory, so that the first frame that draws them does not wait. From a
// thread that does not draw, the uploads go with the next frame.
void PrepareCardPictures(const std::vector<int>& cardIds);
bool CardPicturesLoaded();

// The frame DrawCard draws around a medium card: the duel screen sets its
// own ("images\Combat\card_green" and "card_red") before drawing a card;
// nullptr restores the plain frame.
void SetCardFrame(TDxManagedTexture* frame);
TDxManagedTexture* PlainCardFrame();

// The information panel of a card at (W div 2 - 192, H - 121) of the drawing
// area W x H: name, kind and cost, attack and life, and the description.
// -999 in cost, attack or life stands for the catalogue's value.
constexpr int CatalogueValue = -999;
void DrawCardInfo(int id, int cost, int attack, int life);
// The same panel with its top-left corner given; allSiege: the owner's tower
// gives every creature siege attack (Tower of Eternal Ice).
void DrawCardInfoAt(int id, int cost, int attack, int life, int x, int y, bool allSiege = false);

// A 35 x 35 icon (enchantments on the towers).
void DrawCardIcon(int id, int x, int y, uint8_t alpha);
// A 45 x 60 card; number is written in its top-left corner (the cost).
void DrawSmallCard(int id, int x, int y, bool locked, bool highlighted, bool hovered, bool greyed,
                   uint8_t alpha, int number);
// A 90 x 120 card in its frame: corner at the bottom left, first + "/" +
// second at the bottom right (the duel screen: attack, HP and full HP).
void DrawCard(int id, int x, int y, uint8_t alpha, const std::string& first,
              const std::string& second, const std::string& corner);
// A 180 x 240 card.
void DrawLargeCard(int id, int x, int y, uint8_t alpha);
// The card stretched over the rectangle: its large picture, else its medium
// one, else the plain look with its name (the duel screen shows a card just cast).
void DrawCardScaled(int id, const TRect& r, uint8_t alpha);
// The ring of sparkles around a medium card drawn at (x, y); kind 2 adds a
// faint glow behind it. One sparkle goes round the card in 10 s.
void DrawCardSparkles(int x, int y, int kind);

// Card marks: while drawn, small cards of the wanted kind (1..5 card kinds;
// 6: the one wanted card id) that are not greyed add the point (x + 35,
// y + 42), up to 30 points; the duel screen places its tutorial pointers there.
constexpr int MaxCardMarks = 30;
constexpr int WantedCardId = 6;
void SetWantedCard(int kind, int card);
std::vector<TPoint> CardMarks();
void ClearCardMarks();

// ---- the parts the drawing is made of (for the screens' tests) ----

// The lines of the information panel.
struct TCardInfoText {
    std::string name;  // " (undead)" added for undead cards
    std::string kind;  // "Fire creature, cost 3"
    // "Melee attack: 4 (halved against buildings and towers), life: 12"
    // (creatures and buildings), else "".
    std::string stats;
    std::vector<std::string> description;  // cut and trimmed lines
    int lineStep = 19;                     // 18 for descriptions longer than 190 characters
};
TCardInfoText CardInfoText(int id, int cost, int attack, int life, bool allSiege = false);
// What the panel says of a magic tower on the board: its abilities (its text
// without the sentence naming the tower it unlocks) and what the next tower of
// its line gives ("Next: " + name, book and cost + its abilities).
struct TTowerInfoText {
    std::string abilities, next;
};
TTowerInfoText TowerInfoText(int id);
// A description cut into lines as the panel writes them.
std::vector<std::string> CutCardDescription(const std::string& text);
// The words of a name, one per line of the plain look.
std::vector<std::string> CardNameWords(const std::string& name);

// Kind colours (RGB, no alpha) of the plain look.
TColor SmallKindColor(int kind);
TColor LargeKindColor(int kind);

// A grey copy named "GR_" + the first 18 characters of the picture's name:
// each pixel p of an A8R8G8B8 picture becomes (p and 0xFF000C10) + L x
// 0x010101, L = (35 blue + 110 green + 70 red) div 256.
TDxManagedTexture* MakeGreyPicture(TDxTextureMan& manager, TDxManagedTexture& picture);
uint32_t GreyPixel(uint32_t p);

// The pictures LoadCardPictures found (nullptr: none), for the screens' tests.
TDxManagedTexture* SmallCardPicture(int id, bool grey);
TDxManagedTexture* CardIconPicture(int id);

}  // namespace orv
