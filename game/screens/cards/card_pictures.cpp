/*
 * Loads, keeps and frees the card pictures that the drawing code asks for. LoadCardPictures fills
 * one shared table: the frame, lock mark and sparkles, the small pictures cut from the sheet with
 * their grey copies, and the enchantment icons. Other medium pictures and the large ones are read
 * from disk when cards::Medium or cards::Large first wants them. The table owns its textures and
 * hands out bare pointers, so no pointer may be used after FreeCardPictures or another load. The
 * table is guarded by lock_; the frame set by a screen is a separate atomic that the table does
 * not own.
 */
#include "game/screens/cards/card_pictures.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/image.h"
#include "engine/render/image_loader.h"
#include "engine/render/picture_file.h"
#include "engine/render/pixel_format.h"
#include "engine/render/texture_manager.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"

namespace orv {
namespace {

constexpr int Ids = LastCardId + 1;  // 0..146
constexpr int PictureReserve = 512;

// A card picture looked for on first use: not yet, found, or missing.
struct TLazyPicture {
    TDxManagedTexture* picture = nullptr;
    // Set even when nothing was found, so a missing file is searched for and logged once and not
    // at each draw.
    bool looked = false;
};

// Filled by LoadCardPictures before drawing starts; the lazy tables by the
// drawing thread (lock_ keeps a test's or a second screen's thread safe).
struct TCardPictures {
    TDxTextureMan* manager = nullptr;
    std::array<TDxManagedTexture*, Ids> small{};
    std::array<TDxManagedTexture*, Ids> grey{};
    std::array<TLazyPicture, Ids> medium{};
    std::array<TLazyPicture, Ids> large{};
    TDxManagedTexture* plainFrame = nullptr;
    TDxManagedTexture* lockMark = nullptr;
    TDxManagedTexture* sparkles = nullptr;
    bool loaded = false;
};

// Not recursive: the helpers in this namespace run with it already held, so they must not lock it
// or call the cards:: functions, which do.
std::mutex lock_;
TCardPictures pictures;  // guarded by lock_
std::atomic<TDxManagedTexture*> frame{nullptr};

uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    // Without a graphics layer, or when it has chosen no format (0), the pictures are loaded as
    // A8R8G8B8.
    return chosen ? chosen : FmtA8R8G8B8;
}

// The picture, or nullptr (logged) when it is missing or cannot be read.
TDxManagedTexture* TryLoad(TDxTextureMan& manager, const std::string& name, int reserve,
                           uint8_t format) {
    // Looked up first, so a picture that is simply absent takes the plain log line, while one that
    // is there but fails to load goes through LogLineAlways.
    if (FindPictureFile(name).empty()) {
        LogLine("Card picture not found: " + name);
        return nullptr;
    }
    try {
        return LoadImageFromFile(manager, name, reserve, reserve, false, format);
    } catch (const std::exception& e) {
        LogLineAlways("Card picture: " + ExceptionMessage(e));
        return nullptr;
    }
}

// The caller must hold the sheet locked and have checked that the cell lies inside it. One byte
// that differs from the fill, even in the two spare columns, makes the cell count as a picture.
bool CellIsBlank(TDxManagedTexture& sheet, int x) {
    const int bytes = BitsPerPixel(sheet.pixelFormat) / 8;
    for (int y = 0; y < SmallCardHeight; ++y) {
        const uint8_t* row = sheet.data + static_cast<size_t>(y) * sheet.pitch +
                             static_cast<size_t>(x) * bytes;
        for (int i = 0; i < SmallCardCell * bytes; ++i) {
            if (row[i] != SmallSheetFill) return false;
        }
    }
    return true;
}

// Cuts the sheet into the small pictures. A cell whose bytes are all the fill
// of a written sheet holds no picture: its card keeps the plain look.
void CutSmallSheet(TDxTextureMan& manager, TDxManagedTexture& sheet) {
    // Only logged: the loop still takes the cells that fit. A sheet 470 wide gives ids 0 to 9, as
    // 47 x 9 + 47 = 470.
    if (sheet.width < SmallSheetWidth || sheet.height < SmallCardHeight) {
        LogLineAlways(std::string(SmallSheetFile) + " is smaller than " +
                      std::to_string(SmallSheetWidth) + " x " + std::to_string(SmallCardHeight));
    }
    for (int id = 0; id < Ids; ++id) {
        if (CardInfo(id).Kind == ckNone) continue;
        const int x = SmallCardCell * id;
        if (x + SmallCardCell > sheet.width || SmallCardHeight > sheet.height) continue;
        sheet.Lock(0);
        const bool blank = CellIsBlank(sheet, x);
        sheet.Unlock();
        if (blank) continue;
        pictures.small[id] = CopyImagePart(manager, sheet, x, 0, PictureReserve, PictureReserve,
                                           SmallCardHeight, SmallCardCell);
        // Throws for a picture that is not 32-bit. That ends the cutting, but the cards cut before
        // it stay in the table.
        pictures.grey[id] = MakeGreyPicture(manager, *pictures.small[id]);
    }
}

// A new sheet: the fill, with every small picture that is present in its cell.
void WriteSmallSheet() {
    TBitmapImage sheet(SmallSheetWidth, 0, PalNone, FmtA8R8G8B8, SmallCardHeight);
    // With every byte set to the fill, CellIsBlank skips each cell at the next load until
    // something is painted into it.
    for (int y = 0; y < sheet.height; ++y)
        std::memset(sheet.Row(y), SmallSheetFill, static_cast<size_t>(sheet.width) * 4);
    for (int id = 0; id < Ids; ++id) {
        TDxManagedTexture* small = pictures.small[id];
        // The rows are copied as raw 4-byte pixels, so a picture in another format cannot go in.
        if (!small || small->pixelFormat != FmtA8R8G8B8) continue;
        small->Lock(0);
        // The height and width limits keep a larger picture from running past the sheet or into
        // the next card's cell.
        for (int y = 0; y < SmallCardHeight && y < small->height; ++y) {
            std::memcpy(sheet.Row(y) + static_cast<size_t>(SmallCardCell * id) * 4,
                        small->data + static_cast<size_t>(y) * small->pitch,
                        static_cast<size_t>(std::min(small->width, SmallCardCell)) * 4);
        }
        small->Unlock();
    }
    std::string bytes(SaveTGASize(sheet), '\0');
    SaveTGA(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), sheet);
    const std::string path = ResolvePath(SmallSheetFile);
    try {
        const size_t slash = path.rfind('/');
        // The folder may not exist yet, and the file cannot be written without it. A failure here
        // ends in the log, and the game goes on with plain cards.
        if (slash != std::string::npos) MakeDirectories(path.substr(0, slash));
        WriteFileAtomic(path, bytes);
        LogLine(std::string("Written ") + SmallSheetFile);
    } catch (const std::exception& e) {
        LogLineAlways(std::string("Cannot write ") + SmallSheetFile + ": " + ExceptionMessage(e));
    }
}

// The enchantment's icon: the first file "cards\" + letters + ".*" whose name
// is longer than 5 characters.
TDxManagedTexture* LoadIcon(TDxTextureMan& manager, int id) {
    const std::string letters = CardLetters(CardInfo(id).Name);
    // An empty name would make the pattern ".*" and pick up some other card's file.
    if (letters.empty()) return nullptr;
    for (const std::string& file : ListFiles("cards", letters + ".*")) {
        if (file.size() <= 5) continue;
        // The first name long enough decides: if that file cannot be read the card has no icon,
        // and no other file is tried.
        return TryLoad(manager, "cards\\" + file, PictureReserve, PictureFormat());
    }
    return nullptr;
}

// Call with lock_ held. The suffix follows the letters directly: "Mage Tower" with "large.tga"
// looks for "cards\MageTowerlarge.tga".
TDxManagedTexture* Lazy(TLazyPicture& entry, int id, const char* suffix) {
    if (entry.looked) return entry.picture;
    entry.looked = true;
    const std::string letters = CardLetters(CardInfo(id).Name);
    if (pictures.manager && !letters.empty()) {
        entry.picture = TryLoad(*pictures.manager, "cards\\" + letters + suffix, PictureReserve,
                                PictureFormat());
    }
    return entry.picture;
}

// Call with lock_ held. The textures go back to the manager that loaded them, so this must run
// before pictures.manager is replaced.
void FreeAll() {
    TDxTextureMan* m = pictures.manager;
    if (m) {
        auto free = [m](TDxManagedTexture*& p) {
            if (p) m->FreeImage(p);
            p = nullptr;
        };
        for (int id = 0; id < Ids; ++id) {
            free(pictures.small[id]);
            free(pictures.grey[id]);
            free(pictures.medium[id].picture);
            free(pictures.large[id].picture);
        }
        free(pictures.plainFrame);
        free(pictures.lockMark);
        free(pictures.sparkles);
    }
    // Also clears the looked flags, so after a new load the medium and large pictures are searched
    // for again.
    pictures = TCardPictures{};
    // Only forgotten, not freed: the texture belongs to whoever called SetCardFrame.
    frame = nullptr;
}

}  // namespace

namespace cards {

// An id outside the table gives nullptr, which callers treat like a missing picture.
TDxManagedTexture* Small(int id, bool grey) {
    if (id < 0 || id >= Ids) return nullptr;
    std::lock_guard guard(lock_);
    return grey ? pictures.grey[id] : pictures.small[id];
}

TDxManagedTexture* Medium(int id) {
    if (id < 0 || id >= Ids) return nullptr;
    std::lock_guard guard(lock_);
    // An enchantment's picture is its icon, found at load time.
    if (CardInfo(id).Kind == ckEnchantment) return pictures.medium[id].picture;
    // The first call for a card reads its file on the calling thread with lock_ held, so other
    // threads asking for pictures wait. PrepareCardPictures can do this ahead of the drawing.
    return Lazy(pictures.medium[id], id, ".tga");
}

TDxManagedTexture* Large(int id) {
    if (id < 0 || id >= Ids) return nullptr;
    std::lock_guard guard(lock_);
    return Lazy(pictures.large[id], id, "large.tga");
}

TDxManagedTexture* Frame() {
    // Read once into a local, so a SetCardFrame(nullptr) from another thread between the test and
    // the return cannot make this return nullptr.
    if (TDxManagedTexture* own = frame.load()) return own;
    std::lock_guard guard(lock_);
    return pictures.plainFrame;
}

TDxManagedTexture* LockMark() {
    std::lock_guard guard(lock_);
    return pictures.lockMark;
}

TDxManagedTexture* Sparkles() {
    std::lock_guard guard(lock_);
    return pictures.sparkles;
}

}  // namespace cards

void LoadCardPictures() {
    if (TDxTextureMan* manager = TextureManager()) LoadCardPictures(*manager);
}

void LoadCardPictures(TDxTextureMan& manager) {
    std::lock_guard guard(lock_);
    // Frees an earlier load first, so loading again does not leak its textures.
    FreeAll();
    pictures.manager = &manager;
    pictures.loaded = true;
    const uint8_t format = PictureFormat();
    pictures.plainFrame = TryLoad(manager, "images\\combat\\ramka", PictureReserve, format);
    pictures.lockMark = TryLoad(manager, "images\\combat\\locked", PictureReserve, format);
    pictures.sparkles = TryLoad(manager, "images\\combat\\particles", -1, format);
    bool sheetFound = false;
    if (!FindPictureFile(SmallSheetFile).empty()) {
        try {
            // Whole, in processor memory only: it is wider than a texture may be.
            TDxManagedTexture* sheet =
                LoadImageFromFile(manager, SmallSheetFile, 0, 0, true, FmtA8R8G8B8);
            // Set before the cutting, so a sheet that loads but fails while being cut is not
            // overwritten with a new one below.
            sheetFound = true;
            try {
                CutSmallSheet(manager, *sheet);
            } catch (...) {
                // The whole sheet is freed on this path too; the rethrow then takes the error to
                // the outer handler, which logs it, and loading goes on with the icons.
                manager.FreeImage(sheet);
                throw;
            }
            manager.FreeImage(sheet);
        } catch (const std::exception& e) {
            LogLineAlways("Small cards: " + ExceptionMessage(e));
        }
    }
    for (int id = 0; id < Ids; ++id) {
        if (CardInfo(id).Kind != ckEnchantment) continue;
        pictures.medium[id].picture = LoadIcon(manager, id);
        pictures.medium[id].looked = true;
    }
    if (!sheetFound) WriteSmallSheet();
}

void FreeCardPictures() {
    std::lock_guard guard(lock_);
    FreeAll();
}

bool CardPicturesLoaded() {
    std::lock_guard guard(lock_);
    return pictures.loaded;
}

void SetCardFrame(TDxManagedTexture* f) {
    // The caller keeps the texture and must not free it while it is still set here.
    frame = f;
}

TDxManagedTexture* PlainCardFrame() {
    std::lock_guard guard(lock_);
    return pictures.plainFrame;
}

TDxManagedTexture* SmallCardPicture(int id, bool grey) {
    return cards::Small(id, grey);
}

void PrepareCardPictures(const std::vector<int>& cardIds) {
    TDxTextureMan* m = nullptr;
    std::vector<TDxManagedTexture*> all;
    {
        std::lock_guard guard(lock_);
        m = pictures.manager;
        if (!m) return;
        for (int id = 0; id < Ids; ++id) {
            all.push_back(pictures.small[id]);
            all.push_back(pictures.grey[id]);
        }
        all.push_back(pictures.plainFrame);
        all.push_back(pictures.lockMark);
        all.push_back(pictures.sparkles);
    }
    // Outside the block above on purpose: cards::Medium takes lock_ itself, and locking it twice
    // on one thread would hang. This also reads pictures not yet loaded.
    for (int id : cardIds) all.push_back(cards::Medium(id));
    for (TDxManagedTexture* picture : all) {
        if (!picture) continue;
        // One try for each picture, so one that cannot be put into video memory does not keep the
        // rest out.
        try {
            m->MakeOnline(picture);
        } catch (const std::exception& e) {
            LogLineAlways("Cards: " + ExceptionMessage(e));
        }
    }
}

TDxManagedTexture* CardIconPicture(int id) {
    if (id < 0 || id >= Ids || CardInfo(id).Kind != ckEnchantment) return nullptr;
    std::lock_guard guard(lock_);
    return pictures.medium[id].picture;
}

uint32_t GreyPixel(uint32_t p) {
    const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    // The weights add up to 215, so l is at most 214. Even with the kept bits, at most 0x0C in
    // green and 0x10 in blue, no byte overflows into the next: white 0xFFFFFFFF becomes
    // 0xFFD6E2E6.
    const uint32_t l = (35 * b + 110 * g + 70 * r) / 256;
    return (p & 0xFF000C10u) + l * 0x010101u;
}

// The new texture comes from manager and is the caller's to free there. The source picture is left
// unchanged, and its alpha carries over through GreyPixel's mask.
TDxManagedTexture* MakeGreyPicture(TDxTextureMan& manager, TDxManagedTexture& picture) {
    const bool wide = picture.pixelFormat == FmtA8R8G8B8 || picture.pixelFormat == FmtX8R8G8B8;
    if (!wide) throw EError("MakeGreyPicture: " + picture.name + " is not a 32-bit picture");
    TDxManagedTexture* grey =
        manager.AllocImage(picture.width, picture.height, PictureReserve, PictureReserve,
                           picture.pixelFormat, 0, "GR_" + picture.name.substr(0, 18));
    picture.Lock(0);
    grey->Lock(0);
    // Each texture is stepped by its own pitch, as the two may pad their rows differently.
    for (int y = 0; y < picture.height; ++y) {
        const auto* from = reinterpret_cast<const uint8_t*>(picture.data) +
                           static_cast<size_t>(y) * picture.pitch;
        auto* to = reinterpret_cast<uint8_t*>(grey->data) + static_cast<size_t>(y) * grey->pitch;
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p;
            std::memcpy(&p, from + x * 4, 4);
            p = GreyPixel(p);
            std::memcpy(to + x * 4, &p, 4);
        }
    }
    grey->Unlock();
    picture.Unlock();
    return grey;
}

}  // namespace orv
