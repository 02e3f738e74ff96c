/*
 * Carries out one command of a command-line tool that lists, reads, changes or converts control
 * files. RunCtlTool hands the arguments to Run, which answers help and version requests at once,
 * and otherwise takes out the --key option, checks the arguments and loads the file into a TLoaded
 * for the length of the command. Paths given by the user become full keys through TLoaded before
 * the key functions see them. Errors travel as exceptions up to RunCtlTool, which reports them and
 * returns 1; on the way the TLoaded releases its file.
 */
#include "tools/ctl/ctl_commands.h"

#include "engine/core/ctl_keys.h"
#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "orvandel/version.h"

namespace orv {
namespace {

// The command forms are repeated in the usage errors in Run, so a change of syntax has to be made
// in both places.
const char* Usage =
    "usage: orvandel-ctl COMMAND ... [--key TEXT]\n"
    "  dump FILE                       every section and value, one a line:\n"
    "                                  path, type and value as the text form writes it\n"
    "  get FILE KEY                    one value (a list: one item a line; a section:\n"
    "                                  the names in it)\n"
    "  set FILE KEY VALUE              sets KEY, typed as a line of the file would be\n"
    "                                  (80, ON, 1.5, \"text\", (a, b)), and saves FILE in its\n"
    "                                  own form\n"
    "  convert IN OUT --text|--binary  writes IN to OUT in the other form (included files\n"
    "                                  are left as they are)\n"
    "  --key TEXT                      the key of a binary file made with one\n"
    "  --help | --version              this text, or the program's version\n"
    "KEY is a path in the file (options\\vidmode) or a full key (game.ctl:\\options\\vidmode),\n"
    "in any case. Exit code 0 on success, 1 with one line on standard error otherwise.\n";

// A failure to report in one line.
struct TToolError {
    // Holds no program name and no line end; RunCtlTool adds both. The struct is not a
    // std::exception, so it needs its own catch there.
    std::string message;
};

const char* TypeName(int type) {
    switch (type) {
        case CtlBool:
            return "bool";
        case CtlInt:
            return "integer";
        case CtlReal:
            return "real";
        case CtlString:
            return "string";
        case CtlList:
            return "list";
        case CtlSection:
            return "section";
        default:
            return "none";
    }
}

// A loaded file, released at the end of the command.
class TLoaded {
public:
    // A load error becomes a TToolError. As the constructor then doesn't finish, the destructor
    // doesn't run and nothing is unloaded.
    TLoaded(const std::string& path, const std::string& key) : path_(path) {
        try {
            handle_ = LoadControlFile(path, key);
        } catch (const TBaseException& e) {
            throw TToolError{e.Text()};
        }
        info_ = ControlFileInfo(handle_);
    }
    ~TLoaded() { UnloadControlFile(handle_); }
    // A copy would unload the same handle a second time.
    TLoaded(const TLoaded&) = delete;
    TLoaded& operator=(const TLoaded&) = delete;

    int Handle() const { return handle_; }
    // The full key of a path in the file.
    std::string Key(const std::string& path) const {
        // A colon marks a full key, which passes unchanged. Otherwise the prefix goes in front:
        // with the prefix game.ctl:, options\vidmode becomes game.ctl:\options\vidmode.
        if (path.find(':') != std::string::npos) return path;
        return info_.prefix + "\\" + path;
    }
    // The full key of an existing key, or a one-line error.
    std::string ExistingKey(const std::string& path) const {
        std::string key = Key(path);
        // The message repeats the path as the user typed it, not the full key.
        if (!KeyExists(key)) throw TToolError{"no key " + path + " in " + path_};
        return key;
    }

private:
    std::string path_;
    int handle_ = -1;
    TCtlFileInfo info_;
};

std::string EntryLine(const std::string& path, int type, const std::string& value) {
    std::string line = path + "\t" + TypeName(type);
    // A section has no value of its own, so its line ends after the type, without a second tab.
    if (type != CtlSection) line += "\t" + value;
    return line;
}

// The file's own entries with paths relative to it, then those of its
// includes with full keys.
void Dump(int handle, const std::string& prefix, std::ostream& out) {
    for (const TCtlEntry& e : ControlFileEntries(handle)) {
        // The first call passes an empty prefix, which leaves the paths relative; the calls for
        // includes pass the include's own prefix.
        out << EntryLine(prefix.empty() ? e.path : prefix + "\\" + e.path, e.type, e.value) << "\n";
    }
    // Includes are followed recursively, so their own includes are listed too. Their handles come
    // from the file's info, and Dump doesn't unload them.
    for (int include : ControlFileInfo(handle).includes) {
        Dump(include, ControlFileInfo(include).prefix, out);
    }
}

void Get(const TLoaded& file, const std::string& path, std::ostream& out) {
    const std::string key = file.ExistingKey(path);
    switch (KeyType(key)) {
        case CtlString:
            out << KeyReadString(key) << "\n";
            break;
        case CtlList:
            // An empty list prints nothing, not even an empty line.
            for (const std::string& item : KeyReadList(key))
                out << item << "\n";
            break;
        case CtlSection:
            out << KeyNames(key) << "\n";
            break;
        // Booleans, integers and reals end up here and print in their text form.
        default:
            out << KeyValueText(key) << "\n";
            break;
    }
}

// Removes each --key and its text from args and returns the last text given, or an empty string
// when there is none.
std::string TakeKeyOption(std::vector<std::string>& args) {
    std::string key;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--key") continue;
        if (i + 1 >= args.size()) throw TToolError{"--key needs a text"};
        key = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        // The next argument has moved into slot i, so i must stay there after the loop's ++i. At i
        // = 0 the unsigned value wraps around and ++i brings it back to 0.
        --i;
    }
    return key;
}

// The count n includes the command itself: get FILE KEY needs 3.
void NeedArguments(const std::vector<std::string>& args, size_t n, const char* form) {
    if (args.size() != n) throw TToolError{std::string("usage: orvandel-ctl ") + form};
}

// Takes args by value, because TakeKeyOption erases from the list.
int Run(std::vector<std::string> args, std::ostream& out) {
    if (args.empty()) throw TToolError{"no command (see orvandel-ctl --help)"};
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        out << Usage;
        return 0;
    }
    if (args[0] == "--version") {
        out << VersionLine("orvandel-ctl");
        return 0;
    }
    // With the option taken out first, the argument counts below don't include it, wherever it
    // stood.
    const std::string key = TakeKeyOption(args);
    const std::string command = args[0];
    if (command == "dump") {
        NeedArguments(args, 2, "dump FILE");
        TLoaded file(args[1], key);
        Dump(file.Handle(), "", out);
    } else if (command == "get") {
        NeedArguments(args, 3, "get FILE KEY");
        TLoaded file(args[1], key);
        Get(file, args[2], out);
    } else if (command == "set") {
        NeedArguments(args, 4, "set FILE KEY VALUE");
        TLoaded file(args[1], key);
        // Uses Key and not ExistingKey, so a key that doesn't exist yet isn't refused here.
        const std::string full = file.Key(args[2]);
        int type = KeyWriteText(full, args[3]);
        SaveControlFile(file.Handle(), CtlAsLoaded);
        // Printed after the save, with the value read back from the store instead of the text that
        // was typed.
        out << EntryLine(args[2], type, KeyValueText(full)) << "\n";
    } else if (command == "convert") {
        std::vector<std::string> rest;
        // Stays at -1 until --text or --binary is seen, which the check below reports as a usage
        // error. If both are given, the later one counts.
        int form = -1;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--text")
                form = CtlText;
            else if (args[i] == "--binary")
                form = CtlBinary;
            else
                rest.push_back(args[i]);
        }
        if (rest.size() != 2 || form < 0) {
            throw TToolError{"usage: orvandel-ctl convert IN OUT --text|--binary [--key TEXT]"};
        }
        TLoaded file(rest[0], key);
        // The whole output is built before WriteFileAtomic is called, so an exception while
        // serializing leaves OUT untouched.
        WriteFileAtomic(rest[1],
                        SerializeControlFile(file.Handle(), static_cast<TCtlFormat>(form)));
    } else {
        throw TToolError{"unknown command " + command + " (see orvandel-ctl --help)"};
    }
    return 0;
}

}  // namespace

int RunCtlTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Run(args, out);
    } catch (const TToolError& e) {
        err << "orvandel-ctl: " << e.message << "\n";
    } catch (const std::exception& e) {
        err << "orvandel-ctl: " << ExceptionMessage(e) << "\n";
    }
    // Reached after either handler; a successful Run has already returned its 0.
    return 1;
}

}  // namespace orv
