#include "engine/core/ctl_text.h"

#include <charconv>
#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

constexpr const char* ByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign, digits, optionally "." and digits, optionally E, sign, digits.
bool IsRealText(const std::string& t) {
    size_t i = 0, n = t.size();
    auto digits = [&] {
        size_t start = i;
        while (i < n && IsDigit(t[i]))
            ++i;
        return i > start;
    };
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < n && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

bool ParseReal(const std::string& t, double* value) {
    if (!IsRealText(t)) return false;
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), *value);
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(*value);
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

[[noreturn]] void CannotWrite(const std::string& what) {
    throw EWarning("CTL2: the text form cannot hold " + what);
}

// A value name must survive the reader's split at the first blank and the trim
// of the line's start, and must not read as a comment or a directive. Other
// control characters inside it read back as they are.
void CheckValueName(const TNamedValue& v) {
    const std::string& n = v.name;
    bool ok = !n.empty() && static_cast<unsigned char>(n[0]) > 32 && n[0] != '#' && n[0] != ';';
    ok = ok && n.find_first_of(" \t\r\n") == std::string::npos;
    std::string upper = UpperCase(n);
    ok = ok && upper != "$ENDOFSECTION" && upper.compare(0, 8, "$SECTION") != 0 &&
         upper.compare(0, 8, "$INCLUDE") != 0;
    if (!ok) CannotWrite("the name of " + v.key);
}

// The text after a directive reads back as written when the blanks after the
// directive and the trim of the line's end leave it whole.
bool ReadsBackAfterDirective(const std::string& t) {
    return !t.empty() && !HasLineBreak(t) && t[0] != ' ' && t[0] != '\t' &&
           static_cast<unsigned char>(t.back()) > 32;
}

void CheckSectionName(const TNamedValue& s) {
    if (!ReadsBackAfterDirective(s.name)) CannotWrite("the name of section " + s.key);
}

// Items that the split would change are quoted (the quote doubled inside).
std::string ListItemText(const std::string& item) {
    bool quote = item.empty();
    for (unsigned char c : item)
        quote = quote || c <= 32 || c == ',' || c == '"';
    return quote ? QuoteText(item, true, '"') : item;
}

// Appends "(" and the items to line; lines that grow past 75 characters are
// moved to done and continued under the column after the parenthesis.
void AppendList(const std::vector<std::string>& items, bool wrap, std::string& line,
                std::string& done) {
    line += '(';
    const size_t column = line.size();
    if (items.empty()) {
        line += ')';
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (wrap && i > 0 && line.size() > 75) {
            done += line + "\n";
            line.assign(column, ' ');
        }
        while (line.size() % 8 != 1)
            line += ' ';
        line += ListItemText(items[i]);
        line += i + 1 == items.size() ? ')' : ',';
    }
}

void AppendValue(const TCtlValue& v, const std::string& key, bool wrap, std::string& line,
                 std::string& done) {
    switch (v.type) {
        case CtlBool:
            line += v.boolean ? "ON" : "OFF";
            break;
        case CtlInt:
            line += std::to_string(v.integer);
            break;
        case CtlReal:
            if (!std::isfinite(v.real)) CannotWrite("the real value of " + key);
            line += RealText(v.real);
            break;
        case CtlString:
            if (HasLineBreak(v.text)) CannotWrite("a line break in " + key);
            line += QuoteText(v.text, true, '"');
            break;
        case CtlList:
            for (const std::string& item : v.items) {
                if (HasLineBreak(item)) CannotWrite("a line break in " + key);
            }
            AppendList(v.items, wrap, line, done);
            break;
        default:
            break;
    }
}

bool SameValue(const TCtlValue& a, const TCtlValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case CtlBool:
            return a.boolean == b.boolean;
        case CtlInt:
            return a.integer == b.integer;
        case CtlReal:
            return a.real == b.real;
        case CtlString:
            return a.text == b.text;
        case CtlList:
            return a.items == b.items;
        default:
            return true;
    }
}

// The lines a value was read from, when it still holds what they say. A list
// that the file never closed ran on to its end: the lines written after it
// would join it when read back, so it is written anew, closed.
bool UnchangedSource(const TNamedValue& v, std::string& lines) {
    if (v.sourceLines.Empty()) return false;
    const std::string value = v.sourceValue.Get();
    if (!value.empty() && value[0] == '(' && value.back() != ')') return false;
    if (!SameValue(ParseValueText(value), ValueOf(v))) return false;
    lines = v.sourceLines.Get();
    return true;
}

void WriteChildren(const TCtlTree& node, int indent, std::string& out) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TCtlTree* child = node.Child(i);
        const TCtlNode* data = child->Data();
        if (auto* c = dynamic_cast<const TCommentLine*>(data)) {
            if (!c->source.empty() && TrimText(c->source) == c->text && !HasLineBreak(c->source)) {
                out += c->source + "\n";
            } else if (c->text.empty()) {
                out += "\n";
            } else if ((c->text[0] == '#' || c->text[0] == ';') && !HasLineBreak(c->text)) {
                out += pad + c->text + "\n";
            } else {
                // A comment from elsewhere that would not read back as one.
                std::string text = c->text;
                for (char& ch : text) {
                    if (ch == '\r' || ch == '\n') ch = ' ';
                }
                out += pad + "# " + text + "\n";
            }
        } else if (auto* inc = dynamic_cast<const TInclude*>(data)) {
            if (!ReadsBackAfterDirective(inc->fileName)) CannotWrite("an include name");
            out += pad + "$Include " + inc->fileName + "\n";
        } else if (auto* s = dynamic_cast<const TSection*>(data)) {
            CheckSectionName(*s);
            out += pad + "$Section " + s->name + "\n";
            WriteChildren(*child, indent + 2, out);
            out += pad + "$EndOfSection\n";
        } else if (auto* v = dynamic_cast<const TNamedValue*>(data)) {
            CheckValueName(*v);
            if (std::string lines; UnchangedSource(*v, lines)) {
                out += lines + "\n";
                continue;
            }
            std::string line = pad + v->name + "    ";
            while (line.size() % 8 != 0)
                line += ' ';
            AppendValue(ValueOf(*v), v->key, true, line, out);
            out += line + "\n";
        }
    }
}

std::string KeyOf(const TCtlTree& node) {
    auto* named = NodeAs<TNamedValue>(&node);
    return named ? named->key : "";
}

}  // namespace

bool ParseCtlInt(const std::string& t, int32_t* value) {
    size_t i = t.size() > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    size_t digits = t.size() - i;
    if (digits < 1 || digits > 10) return false;
    int64_t v = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (!IsDigit(t[k])) return false;
        v = v * 10 + (t[k] - '0');
    }
    if (t[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

TCtlValue ParseValueText(const std::string& t) {
    TCtlValue v;
    if (SameText(t, "ON") || SameText(t, "OFF")) {
        v.type = CtlBool;
        v.boolean = SameText(t, "ON");
    } else if (ParseCtlInt(t, &v.integer)) {
        v.type = CtlInt;
    } else if (ParseReal(t, &v.real)) {
        v.type = CtlReal;
    } else if (!t.empty() && t[0] == '(') {
        // The first and the last character go, whatever the last one is.
        v.type = CtlList;
        std::string inner = t.size() >= 2 ? t.substr(1, t.size() - 2) : "";
        for (TSplitItem& item : SplitTextItems(',', inner, '"')) {
            // A quoted item is kept exactly as it stood between its quotes.
            v.items.push_back(item.quoted ? item.text : UnquoteText(TrimText(item.text), '"'));
        }
    } else {
        v.type = CtlString;
        v.text = UnquoteText(t, '"');
    }
    return v;
}

std::string ValueText(const TCtlValue& value) {
    if (value.type == CtlReal && !std::isfinite(value.real)) {
        return std::isnan(value.real) ? "NaN" : value.real > 0 ? "Infinity" : "-Infinity";
    }
    // A listing keeps one value on one line: line breaks are shown as \r and \n.
    auto escaped = [](const std::string& s) {
        std::string out;
        for (char c : s)
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        return out;
    };
    TCtlValue shown = value;
    shown.text = escaped(value.text);
    for (std::string& item : shown.items)
        item = escaped(item);
    std::string line, done;
    AppendValue(shown, "", false, line, done);
    return line;
}

std::string RealText(double value) {
    char buf[64];
    if (std::fabs(value) < 1e9) {
        auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
        double back = 0;
        auto read = std::from_chars(buf, fixed.ptr, back);
        if (fixed.ec == std::errc() && read.ec == std::errc() && back == value &&
            std::signbit(back) == std::signbit(value)) {
            return std::string(buf, fixed.ptr);
        }
    }
    auto shortest = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, shortest.ptr);
    // A real must not read back as an integer.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

void ReadCtlText(const std::string& data, TCtlTree& file, const TCtlReadContext& context) {
    std::vector<std::string> lines, raw;
    // Editors on other systems often save a byte order mark; it is not part of the first line.
    const size_t first = data.compare(0, 3, ByteOrderMark) == 0 ? 3 : 0;
    // A line ends at LF, CR LF or a lone CR, so that no line keeps a line break
    // the writer would have to mangle. A final line end starts no further line,
    // and an empty file has no lines at all.
    for (size_t start = first; start < data.size();) {
        size_t end = data.find_first_of("\r\n", start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        lines.push_back(TrimText(line));
        raw.push_back(std::move(line));
        start = end + 1;
        if (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n') ++start;
    }

    std::vector<TCtlTree*> sections{&file};
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string lineNumber = std::to_string(i + 1);
        TCtlTree& current = *sections.back();
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            auto comment = std::make_unique<TCommentLine>(line);
            comment->source = raw[i];
            current.AddChild(std::move(comment));
            continue;
        }
        size_t blank = line.find_first_of(" \t");
        std::string name = line.substr(0, blank);
        std::string value;
        if (blank != std::string::npos) value = line.substr(line.find_first_not_of(" \t", blank));
        const std::string upper = UpperCase(name);

        if (upper == "$ENDOFSECTION") {
            if (sections.size() == 1) break;  // at file level it ends the file
            sections.pop_back();
        } else if (upper.compare(0, 8, "$SECTION") == 0) {
            if (value.empty()) {
                throw EWarning("CTL2: unnamed section in " + context.path + " line: " + lineNumber);
            }
            if (static_cast<int>(sections.size()) > MaxCtlDepth) {
                throw EError("CTL2: sections nested too deeply in " + context.path +
                             " line: " + lineNumber);
            }
            int index = current.AddChild(
                std::make_unique<TSection>(value, KeyOf(current) + "\\" + UpperCase(value)));
            sections.push_back(current.Child(index));
        } else if (upper.compare(0, 8, "$INCLUDE") == 0) {
            int handle = context.loadInclude(value);
            current.AddChild(std::make_unique<TInclude>(value, handle));
        } else {
            std::string source = raw[i];
            if (!value.empty() && value[0] == '(') {
                while (value.back() != ')' && i + 1 < lines.size()) {
                    value += lines[++i];
                    source += "\n" + raw[i];
                }
            }
            std::unique_ptr<TNamedValue> node =
                MakeValueNode(name, KeyOf(current) + "\\" + upper, ParseValueText(value));
            node->sourceLines.Set(source);
            node->sourceValue.Set(value);
            current.AddChild(std::move(node));
        }
    }
}

std::string WriteCtlText(const TCtlTree& file) {
    std::string out;
    WriteChildren(file, 0, out);
    // The reader drops one byte order mark at the start: a first name that
    // begins with the same bytes keeps them behind one more.
    if (out.compare(0, 3, ByteOrderMark) == 0) out.insert(0, ByteOrderMark);
    return out;
}

}  // namespace orv
