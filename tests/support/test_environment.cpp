// Linked into every test program: gives each test process a scratch folder of
// its own under $ORV_TEST_TMP. CTest runs the cases of one program as parallel
// processes, so a folder shared by the whole program would let them race.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TProcessScratch {
    std::string folder;

    TProcessScratch() {
        const char* base = std::getenv("ORV_TEST_TMP");
        if (!base || !*base) return;
        folder = std::string(base) + "/p" + std::to_string(getpid());
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        setenv("ORV_TEST_TMP", folder.c_str(), 1);
    }

    ~TProcessScratch() {
        if (folder.empty() || std::getenv("ORV_KEEP_TEST_TMP")) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // Folders a test made read-only must be writable again to be removed.
        for (auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            // Never through a link: it may point into the source tree.
            if (!entry.is_symlink(ec)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        fs::remove_all(folder, ec);
    }
};

TProcessScratch scratch;

}  // namespace
