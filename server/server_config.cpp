/*
 * Turns the settings file into a TServerConfig and a TServerConfig back into the file's text.
 * Reading starts from a default-constructed TServerConfig and passes each field's current value as
 * the fallback for its key, so the defaults live in the struct alone. Numbers go through one range
 * check, and the first bad value ends the read with an EError, so a caller never gets a
 * half-checked configuration. The writer spells the section and key names out a second time, so a
 * setting added or renamed in one function has to be changed by hand in the other.
 */
#include "server/server_config.h"

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "game/lobby/protocol_password.h"

namespace orv {
namespace {

// Both bounds are inclusive. The fallback is checked like a value from the file, so a default
// outside lo..hi would stop a server whose file merely lacks the key.
int32_t ReadRange(const TControlFile& f, const std::string& key, int32_t fallback, int32_t lo,
                  int32_t hi) {
    int32_t v = f.ReadInt(key, fallback);
    if (v < lo || v > hi)
        throw EError("lobbyd.ctl: " + key + " must lie in " + std::to_string(lo) + ".." +
                     std::to_string(hi));
    return v;
}

}  // namespace

TServerConfig ReadServerConfig(const std::string& path) {
    TControlFile f(path);
    TServerConfig c;
    // The range is checked on the 32-bit value before the cast; cast first, 65537 would wrap to 1
    // and pass.
    c.port = static_cast<uint16_t>(ReadRange(f, "Server\\Port", c.port, 1, 65535));
    c.host = f.ReadString("Server\\Host", c.host);
    c.turnSeconds = ReadRange(f, "Server\\TurnSeconds", c.turnSeconds, 20, 3600);
    c.loginSeconds = ReadRange(f, "Server\\LoginSeconds", c.loginSeconds, 5, 3600);
    c.sendBudget = ReadRange(f, "Server\\SendBudget", c.sendBudget, 8192, 1 << 24);
    c.sendQueueKB = ReadRange(f, "Server\\SendQueueKB", c.sendQueueKB, 16, 1 << 20);
    // The top value, 1 << 22 KiB, is 2^32 bytes, so code that turns this field into bytes has to
    // widen it to 64 bits before multiplying.
    c.logMaxKB = ReadRange(f, "Server\\LogMaxKB", c.logMaxKB, 64, 1 << 22);
    c.logFiles = ReadRange(f, "Server\\LogFiles", c.logFiles, 0, 100);
    c.hash.opsLimit = static_cast<uint64_t>(
        ReadRange(f, "Passwords\\HashPasses", static_cast<int32_t>(c.hash.opsLimit), 1, 100));
    // The file counts KiB and the struct bytes: the default of 67108864 bytes is offered as 65536
    // and shifted back by 10. The cast to size_t comes before the shift because the top value, 4
    // << 20 KiB, is 2^32 bytes and does not fit an int32_t.
    c.hash.memoryBytes =
        static_cast<size_t>(ReadRange(f, "Passwords\\HashMemoryKB",
                                      static_cast<int32_t>(c.hash.memoryBytes >> 10), 8, 4 << 20))
        << 10;
    c.hash.threads = ReadRange(f, "Passwords\\HashThreads", c.hash.threads, 1, 64);
    c.hash.maxPending = static_cast<size_t>(
        ReadRange(f, "Passwords\\MaxPending", static_cast<int32_t>(c.hash.maxPending), 1, 100000));
    c.perAddress = ReadRange(f, "Clients\\PerAddress", c.perAddress, 1, 4000);
    c.guestsPerAddress = ReadRange(f, "Clients\\GuestsPerAddress", c.guestsPerAddress, 1, 4000);
    c.accountsPerHour = ReadRange(f, "Clients\\AccountsPerHour", c.accountsPerHour, 0, 100000);
    c.ratedPerPairDay = ReadRange(f, "Levels\\RatedPerPairDay", c.ratedPerPairDay, 0, 1000);
    if (f.KeyExists("Clients\\LookupDigests")) {
        for (const std::string& text : f.ReadList("Clients\\LookupDigests")) {
            auto d = ParseDigestText(text);
            // One unreadable digest fails the whole read. Were it skipped, a list holding only
            // that entry would end up empty, and an empty list accepts any digest.
            if (!d) throw EError("lobbyd.ctl: Clients\\LookupDigests holds " + text);
            c.lookupDigests.push_back(*d);
        }
    }
    return c;
}

// A key written under "$Section Server" is the one the reader asks for as Server\Port, so the
// section lines matter as much as the keys. Units must match the reader's too: memory is written
// in KiB.
std::string ServerConfigText(const TServerConfig& c) {
    std::string digests;
    // The separator goes before each digest but the first: two give "A, B", and none leaves the
    // parentheses empty.
    for (const TLookupDigest& d : c.lookupDigests)
        digests += (digests.empty() ? "" : ", ") + DigestText(d);
    return "# orvandel-lobbyd settings, read when the server starts.\n"
           "$Section Server\n"
           "  # UDP port of the server; --port on the command line wins.\n"
           "  Port          " +
           std::to_string(c.port) +
           "\n"
           "  # Where players reach the server (the first line of server.cfg).\n"
           "  Host          \"" +
           c.host +
           "\"\n"
           "  # Seconds for one move; the player is warned 15 seconds before the end.\n"
           "  TurnSeconds   " +
           std::to_string(c.turnSeconds) +
           "\n"
           "  # Seconds a connection may take to log in.\n"
           "  LoginSeconds  " +
           std::to_string(c.loginSeconds) +
           "\n"
           "  # Bytes one network pass (10 ms) may send, 60 counted per datagram.\n"
           "  SendBudget    " +
           std::to_string(c.sendBudget) +
           "\n"
           "  # KiB queued to one client that takes nothing in before its link is cut.\n"
           "  SendQueueKB   " +
           std::to_string(c.sendQueueKB) +
           "\n"
           "  # lobbyd.log is rotated at this size in KiB; so many rotated logs are kept.\n"
           "  LogMaxKB      " +
           std::to_string(c.logMaxKB) +
           "\n"
           "  LogFiles      " +
           std::to_string(c.logFiles) +
           "\n"
           "$EndOfSection\n"
           "$Section Passwords\n"
           "  # Argon2id cost of every stored password: passes and memory.\n"
           "  HashPasses    " +
           std::to_string(c.hash.opsLimit) +
           "\n"
           "  HashMemoryKB  " +
           std::to_string(c.hash.memoryBytes >> 10) +
           "\n"
           "  # Threads hashing and checking passwords, and the most jobs waiting.\n"
           "  HashThreads   " +
           std::to_string(c.hash.threads) +
           "\n"
           "  MaxPending    " +
           std::to_string(c.hash.maxPending) +
           "\n"
           "$EndOfSection\n"
           "$Section Clients\n"
           "  # Digests of lookup.dat the server accepts (32 hex digits each); empty: any.\n"
           "  LookupDigests (" +
           digests +
           ")\n"
           "  # Sessions from one IP address at a time, and of them not logged in yet.\n"
           "  PerAddress       " +
           std::to_string(c.perAddress) +
           "\n"
           "  GuestsPerAddress " +
           std::to_string(c.guestsPerAddress) +
           "\n"
           "  # New accounts from one IP address in an hour.\n"
           "  AccountsPerHour  " +
           std::to_string(c.accountsPerHour) +
           "\n"
           "$EndOfSection\n"
           "$Section Levels\n"
           "  # Rated duels of the same two accounts that count for experience in a day.\n"
           "  RatedPerPairDay  " +
           std::to_string(c.ratedPerPairDay) +
           "\n"
           "$EndOfSection\n";
}

}  // namespace orv
