/*
 * Reads version marks, a block of text lines embedded in a file, and answers the Windows version
 * queries from them. ReadBlock finds the text, first in an ELF note and otherwise by searching the
 * bytes. GetFileVersionInfoSizeW and GetFileVersionInfoW each read the file anew, the first to
 * report the size and the second to fill the caller's buffer. VerQueryValueW then works on that
 * buffer alone and splits the text into lines for each query. It writes its answer behind the
 * text, at the same place each time, so a caller must use or copy one answer before it asks for
 * the next.
 */
#include "plat/VersionInfo.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {
namespace {

constexpr LONG kNoMarks = 1813; // ERROR_RESOURCE_TYPE_NOT_FOUND
// 64 MiB. The whole file is held in memory while it is searched, and a larger one is treated as
// having no marks.
constexpr std::size_t kMaxFile = 64u << 20;
// Assembled at run time: the reader's own code must not hold a block start of its own.
const std::string kStart = std::string("QELVERSION") + "MARKS\n";
constexpr std::string_view kEnd = "\nEND\n";

template <class T> bool At(const std::string& bytes, std::uint64_t offset, T& value)
{
    // Written as a subtraction because offset comes from the file: offset + sizeof(T) could wrap
    // round for a huge value and pass.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    // Copied rather than read through a cast pointer, since an offset in the file need not be
    // aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

// The description of the first "Qel" note of type 1 in a 64-bit little-endian ELF file's note
// sections; every offset is checked against the file.
bool ReadNote(const std::string& bytes, std::string& desc)
{
    if (bytes.size() < 64 || bytes.compare(0, 4, "\x7F" "ELF") != 0 || bytes[4] != 2 || bytes[5] != 1)
        return false;
    std::uint64_t sectionOffset = 0;
    std::uint16_t entrySize = 0, count = 0;
    // The ELF header holds the position of the section table at 0x28, the size of an entry at 0x3A
    // and their number at 0x3C. A 64-bit section header takes 64 bytes, so a smaller entry size
    // can't be right.
    if (!At(bytes, 0x28, sectionOffset) || !At(bytes, 0x3A, entrySize) || !At(bytes, 0x3C, count) || entrySize < 64)
        return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t header = sectionOffset + std::uint64_t { i } * entrySize;
        std::uint32_t type = 0;
        std::uint64_t offset = 0, size = 0;
        if (!At(bytes, header + 4, type) || !At(bytes, header + 0x18, offset) || !At(bytes, header + 0x20, size))
            return false;
        // Once this has passed, offset + size can't overflow and stays within the file, which the
        // loop below relies on.
        if (type != 7 /* SHT_NOTE */ || offset > bytes.size() || size > bytes.size() - offset)
            continue;
        // A note starts with three 4-byte numbers, so fewer than 12 bytes left can't hold another.
        for (std::uint64_t pos = offset; pos + 12 <= offset + size;) {
            std::uint32_t nameSize = 0, descSize = 0, noteType = 0;
            At(bytes, pos, nameSize);
            At(bytes, pos + 4, descSize);
            At(bytes, pos + 8, noteType);
            // Name and description are each padded to a multiple of 4: a description of 13 bytes
            // takes 16. The sizes are widened to 64 bits first, so that rounding up a value near
            // the 32-bit limit doesn't wrap to a small one.
            const std::uint64_t name = pos + 12, body = name + (std::uint64_t { nameSize } + 3) / 4 * 4;
            const std::uint64_t next = body + (std::uint64_t { descSize } + 3) / 4 * 4;
            // A note that runs past its section ends the walk of this section only; later sections
            // are still tried.
            if (next > offset + size)
                break;
            // The name's size counts its zero byte, hence 4 and the explicit length, without which
            // the string would hold three characters.
            if (nameSize == 4 && bytes.compare(name, 4, std::string("Qel", 4)) == 0 && noteType == kVersionNoteType) {
                desc = bytes.substr(body, descSize);
                // Cuts the description at its first zero byte, so that padding counted in its size
                // doesn't hide the end mark that ReadBlock looks for.
                desc.resize(std::strlen(desc.c_str()));
                return true;
            }
            pos = next;
        }
    }
    return false;
}

// The block as stored for the query: the marks' text as UTF-8, then a zero byte; the query
// decodes it again (the wide texts it hands out live in a table behind the text).
bool ReadBlock(const wchar_t* path, std::string& block)
{
    // A null path is treated as an empty one, which can't be opened and ends as
    // ERROR_FILE_NOT_FOUND.
    std::ifstream in(ToUtf8(path ? path : L""), std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string bytes;
    bytes.reserve(1 << 20);
    char chunk[65536];
    // The last read usually comes up short and fails, yet has delivered bytes; gcount keeps them
    // from being lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxFile) {
            SetLastError(kNoMarks);
            return false;
        }
    }
    // The note of an ELF file; else the first block whose text is whole lines of printable
    // characters, starting with its translations.
    std::string note;
    if (ReadNote(bytes, note) && note.rfind(kStart, 0) == 0 && note.size() >= kEnd.size()
        && note.compare(note.size() - kEnd.size(), kEnd.size(), kEnd) == 0) {
        // Drops the end mark but keeps its leading newline, so the last line is terminated, as in
        // a block found by the search below.
        block = note.substr(0, note.size() - kEnd.size() + 1);
        return true;
    }
    for (auto start = bytes.find(kStart); start != std::string::npos; start = bytes.find(kStart, start + 1)) {
        const auto end = bytes.find(kEnd, start);
        // With no end mark after this start there is none after a later one either.
        if (end == std::string::npos)
            break;
        const std::string candidate = bytes.substr(start, end + 1 - start);
        // 12 is the length of "Translation=". A start mark that merely occurs among other data is
        // passed over by this test or the next, and the search resumes one byte further on.
        bool printable = candidate.compare(kStart.size(), 12, "Translation=") == 0;
        // Bytes from 0x80 up pass, so values may hold UTF-8 text beyond ASCII.
        for (unsigned char c : candidate)
            printable = printable && (c == '\n' || (c >= 0x20 && c != 0x7F));
        if (printable) {
            block = candidate;
            return true;
        }
    }
    SetLastError(kNoMarks);
    return false;
}

// Layout of the block handed to the caller: 4 bytes text length, the text, then room for the
// answers of VerQueryValueW (wide characters), so that pointers into the block stay valid.
constexpr std::size_t kAnswerRoom = 8192;

} // namespace

DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::string block;
    if (!ReadBlock(path, block))
        return 0;
    // Must agree with the check in GetFileVersionInfoW. A block of 100 bytes needs 4 + 100 + 1 +
    // 8192 = 8297.
    return static_cast<DWORD>(sizeof(std::uint32_t) + block.size() + 1 + kAnswerRoom);
}

BOOL GetFileVersionInfoW(const wchar_t* path, DWORD, DWORD size, void* data)
{
    std::string block;
    if (!data || !ReadBlock(path, block))
        return 0;
    // The file is read again here, so a block that has grown since the size was asked for is
    // refused instead of overrunning the buffer.
    if (size < sizeof(std::uint32_t) + block.size() + 1 + kAnswerRoom) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(data);
    const auto length = static_cast<std::uint32_t>(block.size());
    std::memcpy(bytes, &length, sizeof length);
    std::memcpy(bytes + sizeof length, block.data(), block.size());
    bytes[sizeof length + block.size()] = 0;
    return 1;
}

BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length)
        return 0;
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(block));
    std::uint32_t textLength = 0;
    std::memcpy(&textLength, bytes, sizeof textLength);
    // The stored length decides where the text ends, and with it where the answers begin.
    const std::string text(reinterpret_cast<const char*>(bytes + sizeof textLength), textLength);
    unsigned char* answer = bytes + sizeof textLength + textLength + 1;
    // Answers start at a 4-byte boundary.
    answer += (4 - reinterpret_cast<std::uintptr_t>(answer) % 4) % 4;
    const std::string query = ToUtf8(subBlock);

    std::vector<std::string> lines;
    // Skips the start mark. Since the block ends with a newline, the loop normally ends by pos
    // reaching the size, without an empty last line.
    for (std::size_t pos = kStart.size(); pos < text.size();) {
        const auto end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (query == "\\") {
        for (const auto& line : lines) {
            unsigned a = 0, b = 0, c = 0, d = 0;
            char tail = 0;
            if (line.rfind("Fixed=", 0) != 0
                || std::sscanf(line.c_str() + 6, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 0xFFFF
                || b > 0xFFFF || c > 0xFFFF || d > 0xFFFF)
                continue;
            VS_FIXEDFILEINFO fixed;
            fixed.dwFileVersionMS = fixed.dwProductVersionMS = (a << 16) | b;
            fixed.dwFileVersionLS = fixed.dwProductVersionLS = (c << 16) | d;
            std::memcpy(answer, &fixed, sizeof fixed);
            *buffer = answer;
            *length = sizeof fixed;
            return 1;
        }
        return 0;
    }
    if (query == "\\VarFileInfo\\Translation") {
        std::vector<WORD> pairs;
        for (const auto& line : lines)
            if (line.rfind("Translation=", 0) == 0 && line.size() == 20) {
                // A line of 20 characters leaves 8 for the number: "Translation=040904b0" gives
                // the pair 0x0409, 0x04B0. The pairs keep the order of the lines.
                const unsigned long value = std::stoul(line.substr(12), nullptr, 16);
                pairs.push_back(static_cast<WORD>(value >> 16));
                pairs.push_back(static_cast<WORD>(value & 0xFFFF));
            }
        if (pairs.empty() || pairs.size() * sizeof(WORD) > kAnswerRoom)
            return 0;
        std::memcpy(answer, pairs.data(), pairs.size() * sizeof(WORD));
        *buffer = answer;
        *length = static_cast<UINT>(pairs.size() * sizeof(WORD));
        return 1;
    }
    constexpr std::string_view prefix = "\\StringFileInfo\\";
    // After the prefix come 8 characters of translation, a backslash and at least one character of
    // name, so 10 is the least.
    if (query.rfind(prefix, 0) != 0 || query.size() < prefix.size() + 10 || query[prefix.size() + 8] != '\\')
        return 0;
    std::string translation = query.substr(prefix.size(), 8);
    for (auto& c : translation)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "\StringFileInfo\040904B0\FileVersion" looks for a line starting with
    // "040904b0/FileVersion=". Only the translation ignores case; the name must match exactly.
    const std::string key = translation + "/" + query.substr(prefix.size() + 9) + "=";
    for (const auto& line : lines) {
        std::string lower = line.substr(0, 8);
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The length is tested first because substr(8) would throw on a line shorter than that.
        if (line.size() < key.size() || lower + line.substr(8, key.size() - 8) != key)
            continue;
        const std::wstring value = FromUtf8(line.substr(key.size()));
        // With 4-byte wide characters the room holds 2048, so a value may have up to 2047 and its
        // terminator. The length reported for a text counts characters, terminator included,
        // whereas the two queries above report bytes.
        if ((value.size() + 1) * sizeof(wchar_t) > kAnswerRoom)
            return 0;
        std::memcpy(answer, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
        *buffer = answer;
        *length = static_cast<UINT>(value.size() + 1);
        return 1;
    }
    return 0;
}

} // namespace plat
