/*
 * Converts between a program file's bytes and its lines, and loads, saves and deletes program
 * files in a folder. Reading drops a leading three-byte mark, splits on CR, LF or CRLF, and keeps
 * each line that reads as UTF-8 while converting any other line from CP1251. Writing converts
 * every line to CP1251 and ends each with CRLF. Load, save and delete first check the name with
 * IsProgramName. Save appends ".ini" to the name, while load and delete use it as given.
 */
#include "program/programfile.h"

#include <unistd.h>

#include "platform/cp1251.h"
#include "platform/posixfile.h"
#include "platform/programfolder.h"

namespace testprogram {
namespace {

// A line counts as UTF-8 unless NextCodePoint gives 0xFFFD over a span other than three bytes, so
// an empty line passes.
bool IsUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        // A real U+FFFD takes three bytes; a malformed sequence gives it for one.
        if (platform::NextCodePoint(text, pos) == 0xFFFD && pos - start != 3) return false;
    }
    return true;
}

// The choice is made per line, so a file that mixes encodings is converted line by line, and plain
// ASCII is copied unchanged.
std::string LineToUtf8(std::string_view bytes) {
    return IsUtf8(bytes) ? std::string(bytes) : platform::Cp1251ToUtf8(bytes);
}

}  // namespace

std::vector<std::string> ProgramLines(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty input gives no lines, and a trailing terminator adds no empty line: "a\n\n" gives "a"
    // and "".
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(LineToUtf8(bytes.substr(start, end - start)));
        // A last line without a terminator ends the loop here.
        if (end == bytes.size()) break;
        // A lone CR also ends a line, so "a\rb" gives two lines.
        const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::string ProgramFileBytes(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += platform::Utf8ToCp1251(line);
        // The last line gets CRLF too, and ProgramLines drops it again, so a save followed by a
        // load keeps the same lines.
        out += "\r\n";
    }
    return out;
}

bool IsProgramName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length keeps the NUL in the set, since a plain literal would stop at it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::vector<std::string>> LoadProgram(const std::string& folder,
                                                    std::string_view fileName) {
    if (!IsProgramName(fileName)) return std::nullopt;
    // A program is a few hundred lines; a file far beyond is not read.
    const platform::BoundedRead read = platform::ReadFileUpTo(
        platform::JoinPath(folder, std::string(fileName)), platform::kMaxTextFileBytes);
    // With no bytes from the bounded read, the load fails as a whole rather than giving partial
    // lines.
    if (!read.bytes) return std::nullopt;
    return ProgramLines(*read.bytes);
}

bool SaveProgram(const std::string& folder, std::string_view name,
                 const std::vector<std::string>& lines) {
    if (!IsProgramName(name)) return false;
    return platform::WriteFileAtomic(platform::JoinPath(folder, std::string(name) + ".ini"),
                                     ProgramFileBytes(lines));
}

bool DeleteProgram(const std::string& folder, std::string_view fileName) {
    if (!IsProgramName(fileName)) return false;
    // Any unlink failure, such as a missing file, gives false.
    return ::unlink(platform::JoinPath(folder, std::string(fileName)).c_str()) == 0;
}

}  // namespace testprogram
