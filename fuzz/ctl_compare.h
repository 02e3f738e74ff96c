// What the control-file targets compare: a tree described line by line, every
// node with its kind, name, key and exact value, and the reading and writing
// of both forms with a stand-in for included files.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/ctl_binary.h"
#include "engine/core/ctl_text.h"
#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv::fuzz {

inline std::unique_ptr<TCtlTree> NewCtlFile(TCtlFormat format) {
    return std::make_unique<TCtlTree>(true, true, new TCtlFile("f.ctl", "/fuzz/f.ctl", format, 0));
}

// Includes are not loaded: any name but an empty one is a file.
inline TCtlReadContext CtlContext() {
    return {"/fuzz/f.ctl", [](const std::string& name) -> int {
                if (name.empty()) throw EError("CTL2: Can't load control file: (empty name)");
                return 1;
            }};
}

// A comment as the text form gives it back: the writer keeps comment lines and
// turns other texts into one, and the reader trims every line.
inline std::string CommentAsWritten(const std::string& text) {
    if (text.empty()) return "";
    if ((text[0] == '#' || text[0] == ';') && text.find_first_of("\r\n") == std::string::npos)
        return TrimText(text);
    std::string t = text;
    for (char& c : t) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return TrimText("# " + t);
}

inline void DescribeCtl(const TCtlTree& node, bool commentsAsWritten, std::string& out) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TCtlNode* d = node.Child(i)->Data();
        if (auto* c = dynamic_cast<const TCommentLine*>(d)) {
            out += "comment <" + (commentsAsWritten ? CommentAsWritten(c->text) : c->text) + ">\n";
        } else if (auto* inc = dynamic_cast<const TInclude*>(d)) {
            out += "include <" + inc->fileName + ">\n";
        } else if (auto* s = dynamic_cast<const TSection*>(d)) {
            out += "section <" + s->name + "> " + s->key + "\n";
            DescribeCtl(*node.Child(i), commentsAsWritten, out);
            out += "end\n";
        } else if (auto* v = dynamic_cast<const TNamedValue*>(d)) {
            const TCtlValue x = ValueOf(*v);
            out += "value <" + v->name + "> " + v->key + " " + std::to_string(x.type) + " ";
            switch (x.type) {
                case CtlBool:
                    out += x.boolean ? "on" : "off";
                    break;
                case CtlInt:
                    out += std::to_string(x.integer);
                    break;
                case CtlReal: {
                    uint64_t bits;
                    std::memcpy(&bits, &x.real, sizeof bits);
                    out += std::to_string(bits);
                    break;
                }
                case CtlString:
                    out += "<" + x.text + ">";
                    break;
                case CtlList:
                    out += std::to_string(x.items.size());
                    for (const std::string& item : x.items)
                        out += " <" + item + ">";
                    break;
                default:
                    break;
            }
            out += "\n";
        }
    }
}

inline std::string DescribeCtl(const TCtlTree& tree, bool commentsAsWritten = false) {
    std::string out;
    DescribeCtl(tree, commentsAsWritten, out);
    return out;
}

// The tree of a text; none when the reader refuses it.
inline std::unique_ptr<TCtlTree> ReadCtlTextOrNone(const std::string& text) {
    auto tree = NewCtlFile(CtlText);
    try {
        ReadCtlText(text, *tree, CtlContext());
    } catch (const TBaseException&) {
        return nullptr;
    }
    return tree;
}

}  // namespace orv::fuzz
