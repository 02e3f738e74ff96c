/*
 * Sets up a server's data folder and later loads the private key from it. InitDataFolder writes
 * the key, the settings, the database and the players' file in that order, and returns the text of
 * the last. The key file marks a folder as taken: where one exists, a second run stops before it
 * writes anything. LoadServerKey reads that file back, and loose permissions only cause a warning
 * in the log, while a missing or unreadable key is an EError.
 */
#include "server/server_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "server/account_store.h"
#include "server/server_log.h"

namespace orv {
namespace {

// Writes a new file that must not exist yet, with the given permissions.
void WriteNewFile(const std::string& path, const std::string& data, mode_t mode) {
    // O_EXCL makes the open fail on an existing file or symbolic link, so nothing is overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw EError("Cannot create " + path + ": " + std::strerror(errno));
    // The mode given to open is cut by the umask; the key's mode must hold exactly.
    bool ok = ::fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure; otherwise the loop could go round forever.
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // ok stands last here and in the next line so that fsync and close run even after a failed
    // write, and the descriptor is not leaked.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) throw EError("Cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string PlayerConfigText(const std::string& host, uint16_t port, const TServerPublicKey& key) {
    return host + ":" + std::to_string(port) + "\n" + PublicKeyText(key) + "\n";
}

std::string InitDataFolder(const std::string& dir, const std::string& host, uint16_t port) {
    if (!MakeDirectories(dir)) throw EError("Cannot create the folder " + dir);
    std::string keyPath = JoinPath(dir, ServerKeyFile);
    if (FileExists(keyPath)) throw EError(dir + " holds a server already");
    if (::chmod(dir.c_str(), 0700) != 0)
        throw EError("Cannot make " + dir + " its owner's only: " + std::strerror(errno));
    TServerKeyPair key = GenerateServerKey();
    WriteNewFile(keyPath, PrivateKeyText(key) + "\n", 0600);
    std::string settings = JoinPath(dir, ServerConfigFile);
    // Settings already in the folder are kept as they are; the host and port given here then reach
    // only the players' file.
    if (!FileExists(settings)) {
        TServerConfig config;
        config.port = port;
        config.host = host;
        WriteNewFile(settings, ServerConfigText(config), 0600);
    }
    { TAccountStore store(JoinPath(dir, ServerDatabaseFile)); }
    std::string players = PlayerConfigText(host, port, key.publicKey);
    std::string playersPath = JoinPath(dir, PlayerConfigFile);
    ::unlink(playersPath.c_str());
    // WriteNewFile refuses a path that exists, so a players' file left from an earlier key had to
    // be removed first.
    WriteNewFile(playersPath, players, 0600);
    return players;
}

TServerKeyPair LoadServerKey(const std::string& dir) {
    std::string path = JoinPath(dir, ServerKeyFile);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw EError("No key file " + path + " (run --init)");
    // 077 picks out the permission bits of group and others: mode 0640 leaves 040 and warns, 0600
    // leaves 0.
    if (st.st_mode & 077) ServerLog("Warning: " + path + " may be read by others; chmod 600 it");
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) == 0 && (folder.st_mode & 077))
        ServerLog("Warning: the data folder " + dir + " may be read by others; chmod 700 it");
    std::optional<TServerKeyPair> key = ParsePrivateKeyText(ReadWholeFile(path));
    if (!key)
        throw EError("Damaged key file " + path +
                     " (a key of an older server: move it away and run --init for a new one)");
    return std::move(*key);
}

}  // namespace orv
