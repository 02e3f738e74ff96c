/*
 * Looks up, reads, writes and lists files on a case-sensitive system for callers whose paths may
 * use another case or backslashes. Paths go through ResolvePath before the disk is used; it looks
 * at the folders anew on each call and keeps no cache. The lookups report failure as false, -1 or
 * an empty list, while ReadWholeFile and WriteFileAtomic throw EError naming the path as the
 * caller gave it.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// Matches the whole of s against p, folding ASCII letters only. A star recurses at each position
// of s: for "*.BMP" and "a.bmp" the rest ".BMP" fails at "a" and matches at ".".
bool WildMatch(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            while (p[1] == '*')
                ++p;
            if (!p[1]) return true;
            // The rest of the pattern now starts with a character other than a star, which must
            // use up one of s, so the empty end of s need not be tried.
            for (; *s; ++s) {
                if (WildMatch(p + 1, s)) return true;
            }
            return false;
        }
        if (!*s) return false;
        char a = *p, b = *s;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != '?' && a != b) return false;
    }
    return !*s;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::error_code ec;
    if (p.empty() || fs::exists(p, ec)) return p;

    bool absolute = p[0] == '/';
    std::string done = absolute ? "/" : "";
    size_t pos = absolute ? 1 : 0;
    // Cleared at the first part without a match, since nothing below a missing folder can be
    // found: if only "data" exists, "Data\Maps\a.map" gives "data/Maps/a.map".
    bool matching = true;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string part =
            p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
        if (part.empty()) continue;
        std::string candidate = done + part;
        if (matching && !fs::exists(candidate, ec) && part != "." && part != "..") {
            std::string folder = done.empty() ? "." : done;
            // Several names may differ only in case: take the first in sorted
            // order, so the choice does not depend on the folder's order.
            std::string best;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (SameText(name, part) && (best.empty() || name < best)) best = name;
            }
            if (!best.empty()) candidate = done + best;
            matching = !best.empty();
        }
        done = candidate;
        if (pos <= p.size()) done += "/";
    }
    if (done.size() > 1 && done.back() == '/' && p.back() != '/') done.pop_back();
    return done;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(path), ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(ResolvePath(path), ec);
}

int64_t FileSize64(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(ResolvePath(path), ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

std::string ReadWholeFile(const std::string& path) {
    const std::string resolved = ResolvePath(path);
    std::error_code ec;
    std::ifstream in(resolved, std::ios::binary);
    // A directory can be opened as a stream on Linux, so it is refused explicitly.
    if (!in || fs::is_directory(resolved, ec)) throw EError("Cannot open file " + path);
    // Read in large blocks: pictures and sounds are read whole, often megabytes.
    std::string data;
    char block[65536];
    // The last short block makes read fail yet still holds bytes, hence the gcount test: 70000
    // bytes arrive as 65536 and then 4464.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        data.append(block, static_cast<size_t>(in.gcount()));
        if (in.eof()) break;
    }
    if (in.bad()) throw EError("Cannot read file " + path);
    return data;
}

void WriteFileAtomic(const std::string& path, const std::string& data) {
    const std::string target = ResolvePath(path);
    auto fail = [&](int err) {
        throw EError("Cannot write file " + path + ": " + std::strerror(err));
    };
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    // The temporary file sits in the target's folder, so the rename cannot cross devices.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already in use, and the counter gives the next attempt a fresh one;
    // any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(errno);
    // The error is taken by value because close and unlink may change errno before the message is
    // built.
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(err);
    };
    // Without this a replaced file would drop to 0644 less the umask.
    if (replacing) ::fchmod(fd, old.st_mode & 07777);
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is treated as a full disk, otherwise the loop might never end.
        if (n <= 0) abandon(n < 0 ? errno : ENOSPC);
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0) abandon(errno);
    // The descriptor is not closed a second time after a failed close, so abandon is not used
    // here.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail(err);
    }
    // Make the rename itself durable.
    std::string folder = fs::path(target).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool MakeDirectories(const std::string& path) {
    std::error_code ec;
    std::string p = ResolvePath(path);
    fs::create_directories(p, ec);
    // create_directories returns false for a folder that already exists, so the result is tested
    // on disk instead.
    return fs::is_directory(p, ec);
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(ResolvePath(from), ResolvePath(to), fs::copy_options::skip_existing, ec) &&
           !ec;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    std::string dir = folder.empty() ? "." : ResolvePath(folder);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (WildMatch(pattern.c_str(), name.c_str())) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset, here and for HOME.
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return "";
}

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

}  // namespace orv
