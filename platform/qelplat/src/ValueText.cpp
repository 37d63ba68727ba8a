/*
 * Converts registry values from command line words to stored bytes and back to readable text. Type
 * names and type numbers are looked up in one table, from either side. The conversions switch on
 * the type by themselves, so a type added to the table alone would be read as hex digits and shown
 * as hex. Bad words throw UsageError; a stored number whose size does not fit its type is shown as
 * hex instead.
 */
#include "ValueText.h"

#include <cctype>
#include <charconv>

#include "Cli.h"
#include "plat/Registry.h"
#include "plat/Text.h"

namespace qelplat {

using namespace plat;

namespace {

struct TypeRow {
    const char* name;
    DWORD type;
};

// The names must be lower case without "reg_": ParseType brings its input to that form before it
// compares, and TypeName builds the "REG_" form from it.
constexpr TypeRow Types[] = {
    { "sz", REG_SZ },
    { "expand_sz", REG_EXPAND_SZ },
    { "binary", REG_BINARY },
    { "dword", REG_DWORD },
    { "qword", REG_QWORD },
    { "multi_sz", REG_MULTI_SZ },
};

std::string Lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Reads decimal, or hex after "0x": "0x10" gives 16, while "010" gives 10, since a leading zero
// means nothing. The whole text must be digits, so "-1", "+1", " 5" and "12a" are refused.
unsigned long long ParseNumber(const std::string& text, unsigned long long max)
{
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The empty test catches "0x" with nothing behind it. A number past 64 bits is reported in
    // `ec`; 4294967296 still fits the 64 bits and fails for a dword only by `value > max`.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > max)
        throw UsageError("not a number in range: " + text);
    return value;
}

// Lowest byte first: 258 in 4 bytes becomes 02 01 00 00.
void AppendLe(std::vector<BYTE>& out, unsigned long long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Rebuilds the 16-bit units and cuts them at the zeros: the units a, 0, b, 0, 0 give "a" and "b".
// An odd last byte is left out.
std::vector<std::wstring> SplitMulti(const std::vector<BYTE>& data)
{
    std::vector<std::wstring> strings;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = units.find(u'\0', start);
        // A last string without its terminator runs to the end of the data and is kept.
        if (end == std::u16string::npos)
            end = units.size();
        if (end == start)
            break; // the empty string ends the list
        strings.push_back(FromUtf16(std::u16string_view(units).substr(start, end - start)));
        start = end + 1;
    }
    return strings;
}

} // namespace

DWORD ParseType(const std::string& name)
{
    std::string lower = Lower(name);
    if (lower.starts_with("reg_"))
        lower = lower.substr(4);
    for (const auto& row : Types)
        if (lower == row.name)
            return row.type;
    throw UsageError("unknown value type " + name + " (sz, expand_sz, binary, dword, qword, multi_sz)");
}

std::string TypeName(DWORD type)
{
    for (const auto& row : Types) {
        if (row.type == type) {
            std::string name = "REG_" + std::string(row.name);
            for (auto& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return name;
        }
    }
    if (type == REG_NONE)
        return "REG_NONE";
    return "type " + std::to_string(type);
}

std::vector<BYTE> ParseValue(DWORD type, const std::vector<std::string>& texts)
{
    // The cases below read texts[0] without a test of their own and rely on this one.
    if (type != REG_MULTI_SZ && texts.size() != 1)
        throw UsageError("one value expected");
    std::vector<BYTE> out;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return ToUtf16LeBytes(Wide(texts[0]), true);
    case REG_MULTI_SZ:
        for (const auto& text : texts) {
            // An empty string would be stored as a lone terminator, which SplitMulti takes for the
            // end of the list, losing the strings after it.
            if (text.empty())
                throw UsageError("a multi-string cannot hold an empty string");
            auto bytes = ToUtf16LeBytes(Wide(text), true);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        // One more zero unit closes the list: "a" and "b" become 61 00 00 00 62 00 00 00 00 00. An
        // empty list is these two bytes alone.
        out.push_back(0);
        out.push_back(0);
        return out;
    case REG_DWORD:
        AppendLe(out, ParseNumber(texts[0], 0xFFFFFFFFull), 4);
        return out;
    case REG_QWORD:
        AppendLe(out, ParseNumber(texts[0], ~0ull), 8);
        return out;
    default: {
        // Holds the high digit of a byte until its low digit comes, -1 when there is none: for
        // "3c" it is 3, then 0x3c is stored. Separators leave it alone, so "3 c" gives the same
        // byte.
        int pending = -1;
        for (char c : texts[0]) {
            if (c == ' ' || c == ':')
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw UsageError("not hex: " + texts[0]);
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (pending < 0) {
                pending = digit;
            } else {
                out.push_back(static_cast<BYTE>(pending << 4 | digit));
                pending = -1;
            }
        }
        // "123" stores 0x12 and leaves 3 pending, which is refused. An empty text leaves nothing
        // pending and gives a value of no bytes.
        if (pending >= 0)
            throw UsageError("odd number of hex digits: " + texts[0]);
        return out;
    }
    }
}

std::string Hex(const std::vector<BYTE>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string FormatValue(DWORD type, const std::vector<BYTE>& data, bool oneLine)
{
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return Narrow(FromUtf16LeBytes(data.data(), data.size()));
    case REG_MULTI_SZ: {
        std::string out;
        for (const auto& text : SplitMulti(data)) {
            // SplitMulti yields no empty strings, so `out` is empty only before the first one.
            if (!out.empty())
                out += oneLine ? ", " : "\n";
            out += Narrow(text);
        }
        return out;
    }
    case REG_DWORD:
        // The top byte is made unsigned before its shift, which makes the whole sum unsigned: FF
        // FF FF FF reads as 4294967295, not as -1.
        if (data.size() == 4)
            return std::to_string(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
        break;
    case REG_QWORD:
        if (data.size() == 8) {
            unsigned long long value = 0;
            for (int i = 7; i >= 0; --i)
                value = value << 8 | data[static_cast<std::size_t>(i)];
            return std::to_string(value);
        }
        break;
    }
    // Reached by binary values, by types without a case above, and by numbers of the wrong size,
    // such as a dword of 3 bytes.
    return Hex(data);
}

} // namespace qelplat
