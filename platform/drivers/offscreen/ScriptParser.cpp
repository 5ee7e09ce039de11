/*
 * Turns script text into ScriptAction values, one line at a time. Parse splits the text into lines
 * and counts them from 1. ParseLine strips a trailing CR and skips blank and comment lines. It
 * then looks up the first word, ignoring case, in the verb table and hands the rest of the line to
 * that verb's reader. The reader fills the action and returns a problem text, or empty on success.
 * Each verb row carries its usage message and the allowed range of its numbers, so one reader can
 * serve several verbs. KeyOfCharacter and ParseKey map characters and key names to virtual keys.
 */
#include "platform/drivers/offscreen/ScriptParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <sstream>

#include "platform/TextHelper.h"
#include "platform/WinUser.h"

namespace {

// Splits off the first blank-separated word.
std::string NextWord(std::string& rest) {
    // The find calls return npos when nothing matches. Clamping to the size makes an all-blank
    // rest give an empty word and an empty remainder. The remainder keeps its leading blank: " 12
    // hello" gives "12" and leaves " hello".
    const size_t begin = std::min(rest.find_first_not_of(TextHelper::kBlanks), rest.size());
    const size_t end = std::min(rest.find_first_of(TextHelper::kBlanks, begin), rest.size());
    std::string word = rest.substr(begin, end - begin);
    rest = rest.substr(end);
    return word;
}

// Parses as long long so values beyond int fail the range check instead of wrapping; values beyond
// long long fail in from_chars. A leading '+' is skipped by hand because from_chars rejects it,
// while '-' is parsed by from_chars. Trailing characters, as in "12x", fail.
bool ParseInt(const std::string& word, int minimum, int maximum, int& value) {
    if (word.empty()) return false;
    long long v = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (*first == '+') ++first;
    const auto result = std::from_chars(first, last, v);
    if (result.ec != std::errc() || result.ptr != last) return false;
    if (v < minimum || v > maximum) return false;
    value = int(v);
    return true;
}

// Text arguments keep inner blanks; the one blank after the command word
// (and after the control id of `type`) separates them.
std::string TextAfterSeparator(const std::string& rest) {
    // Example: "type 5  a b " leaves "  a b " after the id, and the text becomes " a b ", with
    // only one separator removed.
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) return rest.substr(1);
    return rest;
}

// The blank-separated words of the arguments; a '#' that follows a blank
// ends them (text arguments take everything instead).
std::vector<std::string> Words(std::string rest) {
    // Starts at 1 because a '#' needs a blank before it. The '\0' test stops strchr from matching
    // the terminator of kBlanks, which it would otherwise find. Example: " 5 # note" keeps only
    // "5".
    for (size_t i = 1; i < rest.size(); ++i)
        if (rest[i] == '#' && rest[i - 1] != '\0' && std::strchr(TextHelper::kBlanks, rest[i - 1])) {
            rest.resize(i);
            break;
        }
    std::vector<std::string> words;
    for (std::string word = NextWord(rest); !word.empty(); word = NextWord(rest)) words.push_back(word);
    return words;
}

// Ranges checked by ParseInt: ids up to 65535, waits up to one day (86400000 ms), coordinates
// within plus or minus 32767.
constexpr int kMaxId = 65535;
constexpr int kMaxWaitMs = 24 * 60 * 60 * 1000;
constexpr int kMaxCoordinate = 32767;

struct Verb;
// Reads what follows the verb into the action; the problem, or empty.
typedef std::string (*ReadArguments)(const Verb& verb, const std::string& rest, ScriptAction& action);

// One row per command. minimum and maximum bound every number its reader parses, and rows whose
// reader parses no number carry 0, 0.
struct Verb {
    const char* name;
    ScriptAction::Kind kind;
    ReadArguments read;
    const char* usage;     // the problem with arguments that do not fit
    int minimum, maximum;  // of its numbers
};

// click ID, tab N, menu CMD, wait MS
std::string ReadNumber(const Verb& verb, const std::string& rest, ScriptAction& action) {
    const std::vector<std::string> words = Words(rest);
    // Exactly one word within range; both "wait 10 20" and a bare "wait" give the usage text.
    if (words.size() != 1 || !ParseInt(words[0], verb.minimum, verb.maximum, action.value)) return verb.usage;
    return std::string();
}

// type ID TEXT: the text keeps its inner and trailing blanks.
std::string ReadTypedText(const Verb& verb, const std::string& rest, ScriptAction& action) {
    std::string text = rest;
    // Only the id is checked and the text may be empty, so "type 5" yields an empty text.
    if (!ParseInt(NextWord(text), verb.minimum, verb.maximum, action.value)) return verb.usage;
    action.text = TextAfterSeparator(text);
    return std::string();
}

// snapshot FILE.png, dump FILE
std::string ReadFileName(const Verb& verb, const std::string& rest, ScriptAction& action) {
    // The rest is trimmed as a whole, so inner blanks stay in the file name and a '#' belongs to
    // the name rather than starting a comment.
    action.text = TextHelper::Trim(rest, TextHelper::kBlanks);
    return action.text.empty() ? verb.usage : std::string();
}

// choose-file PATH | choose-file cancel
std::string ReadFileChoice(const Verb& verb, const std::string& rest, ScriptAction& action) {
    const std::string text = TextHelper::Trim(rest, TextHelper::kBlanks);
    if (text.empty()) return verb.usage;
    // "cancel" in any case cancels and leaves text empty. Any other text, even one that merely
    // starts with cancel, is taken as a path.
    action.cancel = TextHelper::Lower(text) == "cancel";
    if (!action.cancel) action.text = text;
    return std::string();
}

// key NAME
std::string ReadKey(const Verb& verb, const std::string& rest, ScriptAction& action) {
    const std::vector<std::string> words = Words(rest);
    if (words.size() != 1) return verb.usage;
    unsigned key = 0;
    // Reports the key name rather than the usage, since the word count was right.
    if (!ScriptParser::ParseKey(words[0], key, action.text, action.modifiers)) return "unknown key " + words[0];
    action.value = int(key);
    return std::string();
}

// mouse move|down|up X Y
std::string ReadMouse(const Verb& verb, const std::string& rest, ScriptAction& action) {
    static const struct {
        const char* name;
        ScriptAction::MouseOp op;
    } kOps[] = {{"move", ScriptAction::MouseOp::Move},
                {"down", ScriptAction::MouseOp::Down},
                {"up", ScriptAction::MouseOp::Up}};
    const std::vector<std::string> words = Words(rest);
    // Exactly three words: the operation (any case) and two coordinates, each checked against the
    // verb's range.
    if (words.size() != 3) return verb.usage;
    const std::string op = TextHelper::Lower(words[0]);
    const auto* found = std::find_if(std::begin(kOps), std::end(kOps), [&](const auto& o) { return op == o.name; });
    if (found == std::end(kOps) || !ParseInt(words[1], verb.minimum, verb.maximum, action.x) ||
        !ParseInt(words[2], verb.minimum, verb.maximum, action.y))
        return verb.usage;
    action.mouse = found->op;
    return std::string();
}

// answer ok
std::string ReadAnswer(const Verb& verb, const std::string& rest, ScriptAction& action) {
    const std::vector<std::string> words = Words(rest);
    // Only ok is accepted, in any case, and it is stored in lower case.
    if (words.size() != 1 || TextHelper::Lower(words[0]) != "ok") return verb.usage;
    action.text = "ok";
    return std::string();
}

using Kind = ScriptAction::Kind;
// Lookup compares whole names, and they are distinct, so row order does not affect the result.
// click and type accept -1 as well as 0 to 65535.
const Verb kVerbs[] = {
    {"click", Kind::Click, ReadNumber, "click needs one control id", -1, kMaxId},
    {"type", Kind::Type, ReadTypedText, "type needs a control id and a text", -1, kMaxId},
    {"key", Kind::Key, ReadKey, "key needs one key name", 0, 0},
    {"tab", Kind::Tab, ReadNumber, "tab needs one tab number", 0, kMaxId},
    {"mouse", Kind::Mouse, ReadMouse, "mouse needs move, down or up and two coordinates", -kMaxCoordinate,
     kMaxCoordinate},
    {"choose-file", Kind::ChooseFile, ReadFileChoice, "choose-file needs a path or cancel", 0, 0},
    {"answer", Kind::Answer, ReadAnswer, "answer needs ok", 0, 0},
    {"menu", Kind::Menu, ReadNumber, "menu needs one command number", 0, kMaxId},
    {"wait", Kind::Wait, ReadNumber, "wait needs a number of milliseconds", 0, kMaxWaitMs},
    {"snapshot", Kind::Snapshot, ReadFileName, "snapshot needs a file name", 0, 0},
    {"dump", Kind::Dump, ReadFileName, "dump needs a file name", 0, 0},
};

}  // namespace

// Letters map to their upper-case code, with Shift only for capitals: 'a' and 'A' both give 65,
// and only 'A' sets shift. Digits map to themselves, and the space maps to VK_SPACE. Any other
// character, including tabs and bytes above 127, gives 0.
unsigned ScriptParser::KeyOfCharacter(char c, bool& shift) {
    shift = false;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return u - 'a' + 'A';
    if (u >= 'A' && u <= 'Z') {
        shift = true;
        return u;
    }
    if (u >= '0' && u <= '9') return u;
    // Each table pairs a character with the key code at the same position. The shifted table
    // begins with the shifted digits, so ')' gives '0' with Shift.
    static const char kPlain[] = ";=,-./`[\\]'";
    static const unsigned kPlainKeys[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
    for (size_t i = 0; kPlain[i]; ++i)
        if (kPlain[i] == c) return kPlainKeys[i];
    static const char kShifted[] = ")!@#$%^&*(:+<_>?~{|}\"";
    static const unsigned kShiftedKeys[] = {'0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9', 0xBA,
                                            0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
    for (size_t i = 0; kShifted[i]; ++i)
        if (kShifted[i] == c) {
            shift = true;
            return kShiftedKeys[i];
        }
    if (c == ' ') return VK_SPACE;
    return 0;
}

// Example: "Ctrl+Shift+h" loses both prefixes in two rounds, leaving "h". That maps to key 72
// without Shift, and because Ctrl is held its typed text becomes the single character 8.
bool ScriptParser::ParseKey(const std::string& nameIn, unsigned& key, std::string& typed, unsigned& modifiers) {
    std::string name = nameIn;
    modifiers = 0;
    typed.clear();
    // Modifiers first, in any order: "Ctrl+Shift+Tab".
    for (bool more = true; more;) {
        more = false;
        for (const auto& prefix : {std::make_pair("shift+", MK_SHIFT), std::make_pair("ctrl+", MK_CONTROL)}) {
            const size_t length = std::strlen(prefix.first);
            // The strict size test keeps a bare "Shift+" from being stripped to nothing; "Ctrl++"
            // still leaves "+".
            if (name.size() > length && TextHelper::Lower(name.substr(0, length)) == prefix.first) {
                modifiers |= unsigned(prefix.second);
                name = name.substr(length);
                more = true;
            }
        }
    }
    const bool control = (modifiers & MK_CONTROL) != 0;
    struct Named {
        const char* name;
        unsigned key;
        const char* typed;
    };
    static const Named kNamed[] = {
        {"down", VK_DOWN, ""},         {"up", VK_UP, ""},
        {"left", VK_LEFT, ""},         {"right", VK_RIGHT, ""},
        {"pagedown", VK_NEXT, ""},     {"pageup", VK_PRIOR, ""},
        {"home", VK_HOME, ""},         {"end", VK_END, ""},
        {"delete", VK_DELETE, ""},     {"enter", VK_RETURN, "\r"},
        {"escape", VK_ESCAPE, "\x1b"}, {"tab", VK_TAB, "\t"},
        {"space", VK_SPACE, " "},      {"backspace", VK_BACK, "\b"},
    };
    const std::string lower = TextHelper::Lower(name);
    // Named keys ignore Ctrl for their typed text, so Ctrl+Enter still types a carriage return.
    for (const Named& n : kNamed) {
        if (lower == n.name) {
            key = n.key;
            typed = n.typed;
            return true;
        }
    }
    // A single character that KeyOfCharacter does not know still succeeds, with key 0. Without
    // Ctrl its typed text is the character itself. A multi-byte character has a size above 1 and
    // fails.
    if (name.size() == 1) {
        bool shift = false;
        key = KeyOfCharacter(name[0], shift);
        if (shift) modifiers |= MK_SHIFT;
        // With Ctrl a letter types its control character, as the classic
        // translation does (Ctrl+H a backspace); other keys type nothing.
        const char letter = char(key);
        // The letter test uses the key rather than the character, so Ctrl+a and Ctrl+A both type
        // 1.
        typed = !control ? name : letter >= 'A' && letter <= 'Z' ? std::string(1, char(letter - 'A' + 1)) : "";
        return true;
    }
    return false;
}

bool ScriptParser::ParseLine(const std::string& lineIn, int lineNumber, ScriptAction& action, std::string& reason) {
    reason.clear();
    std::string line = lineIn;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = TextHelper::Trim(line, TextHelper::kBlanks);
    // Blank and comment lines return false with an empty reason, which Parse leaves unreported.
    if (trimmed.empty() || trimmed[0] == '#') return false;

    // The untrimmed line is enough here, because NextWord skips leading blanks itself.
    std::string rest = line;
    const std::string name = TextHelper::Lower(NextWord(rest));
    const Verb* verb =
        std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return name == v.name; });
    if (verb == std::end(kVerbs)) {
        reason = "unknown command " + name;
        return false;
    }
    // Reset first so fields from an earlier call never carry over into this action.
    action = ScriptAction();
    action.line = lineNumber;
    action.kind = verb->kind;
    reason = verb->read(*verb, rest, action);
    return reason.empty();
}

std::vector<ScriptAction> ScriptParser::Parse(const std::string& text, std::ostream& errors) {
    std::vector<ScriptAction> actions;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // getline splits on LF only; the CR of a CRLF file is removed by ParseLine. Every line read is
    // counted, blank and comment lines too, so a reported number is the line's position in the
    // file.
    while (std::getline(in, line)) {
        ++number;
        ScriptAction action;
        std::string reason;
        if (ParseLine(line, number, action, reason))
            actions.push_back(action);
        else if (!reason.empty())
            errors << "script line " << number << ": " << reason << "; skipped\n";
    }
    return actions;
}
