/*
 * Converts a control file tree to and from its binary form: a header of mostly random bytes, then
 * a stream of typed chunks enciphered word by word. On writing, TChunkWriter turns the tree into
 * the plain stream and PackCtlBinary adds the header and enciphers. On reading, ReadCtlBinary
 * takes the salt from the header, deciphers the body and lets TChunkReader rebuild the tree. Both
 * ways build the same TCipherMatrix from the salt and the key number, so a change to the mixing,
 * the matrix steps or the chunk layout must be made on both sides and makes existing files
 * unreadable.
 */
#include "engine/core/ctl_binary.h"

#include <array>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

// Header: word 0 random, word 1 = Mix(word 0) xor (HeaderMagic | salt position),
// random filler, the salt at byte 8 + position.
constexpr uint32_t HeaderMagic = 0x4F52C100u;
// Positions run from 0 to 19, so the last possible salt fills bytes 27 to 30, and the header must
// be long enough to hold it.
constexpr uint32_t SaltPositions = 20;
constexpr size_t SaltBase = 8;

// These values are stored in files, so existing ones must keep their numbers. A new type needs an
// entry in KnownChunk and a case in both ReadLevel and WriteLevel.
enum : uint8_t {
    ChunkComment = 1,
    ChunkInclude = 2,
    ChunkSection = 3,
    ChunkBool = 10,
    ChunkInt = 11,
    ChunkReal = 12,
    ChunkString = 13,
    ChunkList = 14,
};

bool KnownChunk(uint8_t type) {
    switch (type) {
        case ChunkComment:
        case ChunkInclude:
        case ChunkSection:
        case ChunkBool:
        case ChunkInt:
        case ChunkReal:
        case ChunkString:
        case ChunkList:
            return true;
        default:
            return false;
    }
}

// Scrambles header word 0 into the mask for word 1. The same input always gives the same mask, so
// the reader can undo the xor.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// Lowest byte first whatever the machine: bytes 34 12 00 00 give 0x1234. The cast to uint8_t keeps
// a negative char from spreading its sign over the upper bits. The caller makes sure that four
// bytes are there.
uint32_t Word(const std::string& data, size_t at) {
    uint32_t w = 0;
    for (int k = 3; k >= 0; --k)
        w = w << 8 | static_cast<uint8_t>(data[at + static_cast<size_t>(k)]);
    return w;
}

void PutWord(std::string& data, size_t at, uint32_t w) {
    for (size_t k = 0; k < 4; ++k)
        data[at + k] = static_cast<char>(w >> (8 * k));
}

// Advances the state it is given and returns a scrambled value, so one starting state yields one
// fixed sequence and the matrix can be rebuilt when reading.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A 32 x 32 bit matrix over GF(2) as byte tables (it is linear, so the image
// of a word is the xor of the images of its four bytes), with its inverse.
class TCipherMatrix {
public:
    // Built from the identity by row additions chosen from the bits of the
    // decimal text of salt + key number; each addition is its own inverse, so
    // the inverse applies the same additions in reverse order.
    TCipherMatrix(uint32_t salt, uint32_t keyNumber) {
        // The sum wraps at 32 bits: salt 0xFFFFFFFF with key number 2 gives the text "1".
        std::string text = std::to_string(static_cast<uint32_t>(salt + keyNumber));
        uint64_t state = 0xCBF29CE484222325ull;
        for (unsigned char c : text)
            state = (state ^ c) * 0x100000001B3ull;
        std::vector<std::pair<int, int>> steps;
        for (int i = 0; i < 160; ++i) {
            uint64_t r = SplitMix(state);
            int a = static_cast<int>(r % 32);
            // The offset from a is 1 to 31, so b never equals a: a = 30 with offset 5 gives b = 3.
            // Adding a row to itself would clear it and leave the matrix without an inverse.
            int b = static_cast<int>((a + 1 + (r >> 8) % 31) % 32);
            steps.emplace_back(a, b);
        }
        std::array<uint32_t, 32> rows{}, inverse{};
        for (int i = 0; i < 32; ++i)
            rows[i] = inverse[i] = 1u << i;
        for (auto [a, b] : steps)
            rows[a] ^= rows[b];
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            inverse[it->first] ^= inverse[it->second];
        Tabulate(rows, forward_);
        Tabulate(inverse, backward_);
    }

    uint32_t Apply(uint32_t w) const { return Through(forward_, w); }
    uint32_t Invert(uint32_t w) const { return Through(backward_, w); }

private:
    using TTables = std::array<std::array<uint32_t, 256>, 4>;

    // Output bit r is the parity of the input bits that row r selects. If row 0 is binary 11,
    // input 1 sets bit 0, while input 3 leaves it clear because the two bits cancel. Table k holds
    // the results for byte k of the word alone.
    static void Tabulate(const std::array<uint32_t, 32>& rows, TTables& t) {
        for (int k = 0; k < 4; ++k) {
            for (uint32_t byte = 0; byte < 256; ++byte) {
                uint32_t in = byte << (8 * k), out = 0;
                for (int r = 0; r < 32; ++r)
                    out |= static_cast<uint32_t>(std::popcount(rows[r] & in) & 1) << r;
                t[k][byte] = out;
            }
        }
    }
    static uint32_t Through(const TTables& t, uint32_t w) {
        return t[0][w & 0xFF] ^ t[1][(w >> 8) & 0xFF] ^ t[2][(w >> 16) & 0xFF] ^ t[3][w >> 24];
    }

    TTables forward_, backward_;
};

// c(i) = M(p(i)) - c(i-1), c(-1) = 0; bytes past the last whole word stay plain.
void Encipher(std::string& body, const TCipherMatrix& m) {
    uint32_t previous = 0;
    for (size_t at = 0; at + 4 <= body.size(); at += 4) {
        // Unsigned arithmetic wraps, so the chain can be undone: if M gives 5 and then 3, the
        // words stored are 5 and 0xFFFFFFFE, and adding the two returns 3.
        uint32_t c = m.Apply(Word(body, at)) - previous;
        PutWord(body, at, c);
        previous = c;
    }
}

// p(i) = M'(c(i) + c(i-1)).
void Decipher(std::string& body, const TCipherMatrix& m) {
    uint32_t previous = 0;
    for (size_t at = 0; at + 4 <= body.size(); at += 4) {
        // The enciphered word is kept before it is overwritten in place, because the next step
        // needs it and not the plain one.
        uint32_t c = Word(body, at);
        PutWord(body, at, m.Invert(c + previous));
        previous = c;
    }
}

// Reads the plain chunk stream; every count and length is checked against
// what is left before anything is taken or allocated.
class TChunkReader {
public:
    TChunkReader(const std::string& body, const TCtlReadContext& context)
        : body_(body), context_(context) {}

    // A level is a 32-bit count followed by that many chunks; the content of a section is a level
    // of its own right after its name, read by recursion. The node must carry a TNamedValue, since
    // its key starts the keys of its children.
    void ReadLevel(TCtlTree& node, int depth) {
        if (depth > MaxCtlDepth) Damaged("sections nested too deeply");
        uint32_t count = U32();
        // The smallest chunk is a type byte and an empty text: 3 bytes.
        if (count > Left() / 3) Damaged("chunk count " + std::to_string(count) + " too large");
        const std::string parentKey = NodeAs<TNamedValue>(&node)->key + "\\";
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t type = U8();
            // An unknown type's payload has an unknown layout: nothing more is read.
            if (!KnownChunk(type)) throw EWarning("Unknown chunk type - new version?");
            if (type == ChunkComment) {
                node.AddChild(std::make_unique<TCommentLine>(Text()));
                continue;
            }
            if (type == ChunkInclude) {
                std::string name = Text();
                // The stream stores just the name of an include; its content comes from the
                // callback in the context.
                node.AddChild(std::make_unique<TInclude>(name, context_.loadInclude(name)));
                continue;
            }
            std::string name = Text();
            // The key is in upper case while the node keeps the name as written, so "Sound" gets a
            // key ending in "\SOUND".
            std::string key = parentKey + UpperCase(name);
            TCtlValue v;
            switch (type) {
                case ChunkSection: {
                    int index = node.AddChild(std::make_unique<TSection>(name, key));
                    // The section is attached before it is filled, so after an error the tree
                    // holds what was read up to then. The continue below moves on to the next
                    // chunk, past the MakeValueNode call for plain values.
                    ReadLevel(*node.Child(index), depth + 1);
                    continue;
                }
                case ChunkBool:
                    v.type = CtlBool;
                    v.boolean = U8() != 0;
                    break;
                case ChunkInt:
                    v.type = CtlInt;
                    v.integer = static_cast<int32_t>(U32());
                    break;
                case ChunkReal: {
                    // The low word comes first, as WriteLevel stores it. The bits are copied
                    // unchanged, so a real number returns exactly.
                    uint64_t lo = U32(), hi = U32();
                    v.type = CtlReal;
                    v.real = std::bit_cast<double>(hi << 32 | lo);
                    break;
                }
                case ChunkString:
                    v.type = CtlString;
                    v.text = Text();
                    break;
                case ChunkList: {
                    uint32_t n = U32();
                    // Each item takes at least its 2-byte length, so with 9 bytes left a list of
                    // more than 4 items is refused before the loop starts.
                    if (n > Left() / 2) Damaged("list length " + std::to_string(n) + " too large");
                    v.type = CtlList;
                    for (uint32_t k = 0; k < n; ++k)
                        v.items.push_back(Text());
                    break;
                }
                default:
                    throw EWarning("Unknown chunk type - new version?");
            }
            node.AddChild(MakeValueNode(name, key, v));
        }
    }

private:
    // The position moves forward only after Need has checked the amount, so it never passes the
    // end and this subtraction cannot wrap.
    size_t Left() const { return body_.size() - pos_; }

    // The reported position counts from the start of the file, header included.
    [[noreturn]] void Damaged(const std::string& what) const {
        throw EError("CTL2: damaged binary file " + context_.path + ": " + what + " at byte " +
                     std::to_string(CtlHeaderSize + pos_));
    }

    void Need(size_t n) const {
        if (Left() < n) Damaged("data ends early");
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(body_[pos_++]);
    }
    uint32_t U16() {
        Need(2);
        uint32_t v = static_cast<uint8_t>(body_[pos_]) | static_cast<uint8_t>(body_[pos_ + 1]) << 8;
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = Word(body_, pos_);
        pos_ += 4;
        return v;
    }
    // The length is checked before the bytes are copied; a length of 0 gives an empty text.
    std::string Text() {
        uint32_t n = U16();
        Need(n);
        std::string s = body_.substr(pos_, n);
        pos_ += n;
        return s;
    }

    // Both are references, so the body and the context must outlive the reader; ReadCtlBinary uses
    // it as a temporary within one statement.
    const std::string& body_;
    const TCtlReadContext& context_;
    size_t pos_ = 0;
};

// The counterpart of TChunkReader: the order and width of the fields here must match what
// ReadLevel takes.
class TChunkWriter {
public:
    void WriteLevel(const TCtlTree& node) {
        U32(static_cast<uint32_t>(node.ChildCount()));
        for (int i = 0; i < node.ChildCount(); ++i) {
            const TCtlTree* child = node.Child(i);
            const TCtlNode* data = child->Data();
            if (auto* c = dynamic_cast<const TCommentLine*>(data)) {
                U8(ChunkComment);
                Text(c->text, "a comment");
            } else if (auto* inc = dynamic_cast<const TInclude*>(data)) {
                U8(ChunkInclude);
                Text(inc->fileName, "an include name");
            } else if (auto* s = dynamic_cast<const TSection*>(data)) {
                // Tested before TNamedValue because a section node also serves as one in
                // ReadLevel; the other order would send sections to the value branch.
                U8(ChunkSection);
                Text(s->name, s->key);
                WriteLevel(*child);
            } else if (auto* v = dynamic_cast<const TNamedValue*>(data)) {
                TCtlValue value = ValueOf(*v);
                switch (value.type) {
                    case CtlBool:
                        U8(ChunkBool);
                        Text(v->name, v->key);
                        U8(value.boolean ? 1 : 0);
                        break;
                    case CtlInt:
                        U8(ChunkInt);
                        Text(v->name, v->key);
                        U32(static_cast<uint32_t>(value.integer));
                        break;
                    case CtlReal: {
                        uint64_t bits = std::bit_cast<uint64_t>(value.real);
                        U8(ChunkReal);
                        Text(v->name, v->key);
                        U32(static_cast<uint32_t>(bits));
                        U32(static_cast<uint32_t>(bits >> 32));
                        break;
                    }
                    case CtlString:
                        U8(ChunkString);
                        Text(v->name, v->key);
                        Text(value.text, v->key);
                        break;
                    case CtlList:
                        U8(ChunkList);
                        Text(v->name, v->key);
                        U32(static_cast<uint32_t>(value.items.size()));
                        for (const std::string& item : value.items)
                            Text(item, v->key);
                        break;
                    default:
                        break;
                }
            }
        }
    }

    std::string& Body() { return out_; }

private:
    void U8(uint8_t v) { out_ += static_cast<char>(v); }
    void U32(uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out_ += static_cast<char>(v >> (8 * k));
    }
    // The length takes two bytes, low byte first, so 300 is stored as 2C 01 and 65535 is the
    // longest text. The second argument serves the error message alone.
    void Text(const std::string& s, const std::string& where) {
        if (s.size() > 0xFFFF)
            throw EWarning("CTL2: the binary form cannot hold a text this long in " + where);
        out_ += static_cast<char>(s.size() & 0xFF);
        out_ += static_cast<char>(s.size() >> 8);
        out_ += s;
    }

    std::string out_;
};

}  // namespace

bool IsBinaryCtl(const std::string& data) {
    if (data.size() < 8) return false;
    // The low byte is masked off because it carries the salt position; the other 24 bits have to
    // match.
    return ((Word(data, 4) ^ Mix(Word(data, 0))) & 0xFFFFFF00u) == HeaderMagic;
}

// Bytes are taken as they are, without case folding, so "Key" and "key" give different numbers.
uint32_t CtlKeyNumber(const std::string& keyText) {
    if (keyText.empty()) return 0;
    uint32_t h = 0x811C9DC5u;
    for (unsigned char c : keyText)
        h = (h ^ c) * 0x01000193u;
    return h;
}

void ReadCtlBinary(const std::string& data, TCtlTree& file, uint32_t keyNumber,
                   const TCtlReadContext& context) {
    if (!IsBinaryCtl(data)) throw EError("Invalid file header");
    uint32_t position = (Word(data, 4) ^ Mix(Word(data, 0))) & 0xFFu;
    // IsBinaryCtl ignores the position byte and asks for just 8 bytes, so both are checked here
    // before the salt is read.
    if (position >= SaltPositions || data.size() < CtlHeaderSize) {
        throw EError("Invalid file header");
    }
    uint32_t salt = Word(data, SaltBase + position);
    // A copy, because Decipher works in place. If nothing follows the header, the reader stops at
    // the first count with "data ends early".
    std::string body = data.substr(CtlHeaderSize);
    Decipher(body, TCipherMatrix(salt, keyNumber));
    TChunkReader(body, context).ReadLevel(file, 0);
}

std::string PackCtlBinary(const std::string& plainBody, uint32_t keyNumber) {
    // One generator per thread, seeded on first use, so packing on several threads needs no lock.
    thread_local std::mt19937 random{std::random_device{}()};
    std::string out(CtlHeaderSize, '\0');
    for (size_t at = 0; at < CtlHeaderSize; at += 4)
        PutWord(out, at, static_cast<uint32_t>(random()));
    uint32_t position = static_cast<uint32_t>(random() % SaltPositions);
    // The low byte of HeaderMagic is zero, so the position fits into it: position 7 gives
    // 0x4F52C107 before the xor. Word 0 must already have its final value.
    PutWord(out, 4, Mix(Word(out, 0)) ^ (HeaderMagic | position));
    // The salt is whatever random filler lies at that position, clear of words 0 and 1. The filler
    // is drawn anew for each call, so packing the same body again normally gives different bytes.
    uint32_t salt = Word(out, SaltBase + position);
    std::string body = plainBody;
    Encipher(body, TCipherMatrix(salt, keyNumber));
    return out + body;
}

std::string WriteCtlBinary(const TCtlTree& file, uint32_t keyNumber) {
    TChunkWriter writer;
    writer.WriteLevel(file);
    return PackCtlBinary(writer.Body(), keyNumber);
}

}  // namespace orv
