/*
 * Carries out the four `reg` commands on one key path each. Every command first checks how many
 * words it was given, then splits the path into a root and a subkey, and only then goes to the
 * registry. The two that read call OpenExistingStore before they open the key; the two that write
 * pass root and subkey straight to the registry call. Wrong words leave as UsageError, while the
 * result of a registry call goes through Check together with the words that name the key or value.
 */
#include <cstdio>
#include <optional>

#include "Commands.h"
#include "ValueText.h"
#include "plat/Registry.h"
#include "plat/Text.h"

namespace qelplat {

using namespace plat;

namespace {

struct RegPath {
    HKEY root { nullptr };
    std::wstring subKey;
};

struct RootRow {
    const char* name;
    bool machine;
};

constexpr RootRow Roots[] = {
    { "HKCU", false },
    { "HKEY_CURRENT_USER", false },
    { "HKLM", true },
    { "HKEY_LOCAL_MACHINE", true },
};

RegPath ParsePath(const std::string& text)
{
    std::wstring path = Wide(text);
    // Only the first backslash splits: "HKCU\A\B" gives the root "HKCU" and the subkey "A\B".
    // Without one `slash` is npos, so the root is the whole text and the subkey stays empty.
    std::size_t slash = path.find(L'\\');
    std::wstring root = path.substr(0, slash);
    for (const auto& row : Roots) {
        if (EqualsNoCase(root, Wide(row.name))) {
            RegPath result;
            result.root = row.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
            if (slash != std::wstring::npos)
                result.subKey = path.substr(slash + 1);
            // "HKCU\" is refused here, but a bare "HKCU" passes with an empty subkey. A caller
            // that cannot work on a root itself has to test for that, as RunRegDelete does.
            if (slash != std::wstring::npos && result.subKey.empty())
                throw UsageError("empty key name in " + text);
            return result;
        }
    }
    throw UsageError("a key path starts with HKCU\\ or HKLM\\: " + text);
}

} // namespace

namespace {

// A binary value that holds UTF-16LE text (an XML document, a name): the text, else nothing.
std::optional<std::wstring> BinaryText(const std::vector<BYTE>& data)
{
    // The data must be whole 16-bit units and at least two of them: 2, 3 or 5 bytes give nothing.
    if (data.size() < 4 || data.size() % 2 != 0)
        return std::nullopt;
    std::wstring text = FromUtf16LeBytes(data.data(), data.size());
    // Zeros at the end are terminators. Left in, they would count as control characters below and
    // the whole text would be refused.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    // Text of control characters or half pairs is no text; neither are bytes that only happen to
    // pair into characters: most of a stored text is plain ASCII.
    std::size_t ascii = 0;
    for (const wchar_t c : text) {
        if ((c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n') || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        ascii += c < 0x7F;
    }
    // Half the characters are enough: of 4 characters 2 ASCII ones pass (2 * 2 is not below 4), 1
    // does not.
    if (ascii * 2 < text.size())
        return std::nullopt;
    return text;
}

} // namespace

void PrintValues(const std::vector<RegValue>& values, bool whole)
{
    // Past this many bytes a binary value is shown by its start and its size, unless asked whole.
    constexpr std::size_t kShownBytes = 16;
    constexpr std::size_t kShownCharacters = 60;
    for (const auto& value : values) {
        std::string name = value.name.empty() ? "(Default)" : Narrow(value.name);
        std::string text;
        // With `whole` no text is looked for and no shortening branch is taken, so a binary value
        // reaches FormatValue and comes out as all its hex digits.
        const auto binaryText = value.type == REG_BINARY && !whole ? BinaryText(value.data) : std::nullopt;
        if (binaryText) {
            // Text first, on one line; the bytes with --verbose.
            std::wstring line;
            // A row is three fields parted by tabs and closed by a line end, so neither may occur
            // inside the shown text.
            for (const wchar_t c : *binaryText)
                line += c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c;
            const bool cut = line.size() > kShownCharacters;
            // The cut is made on wide characters before Narrow, so it cannot fall inside a UTF-8
            // sequence. The size counts the stored bytes, terminator included, not the characters
            // shown.
            text = "\"" + Narrow(line.substr(0, kShownCharacters)) + (cut ? "...\"" : "\"") + " (text, "
                + std::to_string(value.data.size()) + " bytes; --verbose shows them)";
        } else if (!whole && value.type == REG_BINARY && value.data.size() == 1) {
            // A one-byte code: its number first, the byte in brackets.
            text = std::to_string(value.data[0]) + " [" + Hex(value.data) + "]";
        } else if (!whole && value.type == REG_BINARY && value.data.size() > kShownBytes) {
            // More than 16 bytes are certain here, so `begin() + kShownBytes` stays in range.
            // Values of 2 to 16 bytes that are not text go to FormatValue instead.
            text = Hex(std::vector<BYTE>(value.data.begin(), value.data.begin() + kShownBytes)) + "... ("
                + std::to_string(value.data.size()) + " bytes; --verbose shows them all)";
        } else {
            text = FormatValue(value.type, value.data, true);
        }
        std::printf("%s\t%s\t%s\n", name.c_str(), TypeName(value.type).c_str(), text.c_str());
    }
}

int RunRegGet(const Args& args)
{
    if (args.positional.size() != 2)
        throw UsageError("reg get needs a key path and a value name");
    RegPath path = ParsePath(args.positional[0]);
    // The path is parsed before the store is looked for, so a mistyped root is reported as wrong
    // usage whether or not a store exists.
    OpenExistingStore();
    RegKey key;
    Check(key.Open(path.root, path.subKey, KEY_READ), "key " + args.positional[0]);
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    Check(key.QueryValue(Wide(args.positional[1]), &type, data), "value " + args.positional[1]);
    std::printf("%s\n", FormatValue(type, data, false).c_str());
    return ExitOk;
}

int RunRegSet(const Args& args)
{
    if (args.positional.size() < 2)
        throw UsageError("reg set needs a key path, a value name and a value");
    RegPath path = ParsePath(args.positional[0]);
    DWORD type = ParseType(args.Option("type").value_or("sz"));
    // Every word from the third on is part of the value. ParseValue takes several, or none, only
    // for multi_sz.
    auto data = ParseValue(type, std::vector<std::string>(args.positional.begin() + 2, args.positional.end()));
    std::wstring name = Wide(args.positional[1]);
    // Type and value are parsed by now, so a bad number or type name throws before anything is
    // written.
    Check(RegSetKeyValueW(path.root, path.subKey.c_str(), name.c_str(), type, data.data(),
              static_cast<DWORD>(data.size())),
        "set " + args.positional[1]);
    return ExitOk;
}

int RunRegDelete(const Args& args)
{
    if (args.positional.empty() || args.positional.size() > 2)
        throw UsageError("reg delete needs a key path and optionally a value name");
    RegPath path = ParsePath(args.positional[0]);
    if (args.positional.size() == 2) {
        std::wstring name = Wide(args.positional[1]);
        Check(RegDeleteKeyValueW(path.root, path.subKey.c_str(), name.c_str()), "delete " + args.positional[1]);
        return ExitOk;
    }
    // Tested only when a whole key is to go; with a value name the root itself is a possible
    // place. Without the test the call below would get the root with an empty subkey.
    if (path.subKey.empty())
        throw UsageError("a root key cannot be deleted");
    // A key that still has subkeys is not deleted: the call fails and Check reports it.
    Check(RegDeleteKeyW(path.root, path.subKey.c_str()), "delete key " + args.positional[0]);
    return ExitOk;
}

int RunRegList(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("reg list needs a key path");
    RegPath path = ParsePath(args.positional[0]);
    OpenExistingStore();
    RegKey key;
    Check(key.Open(path.root, path.subKey, KEY_READ), "key " + args.positional[0]);
    // The backslash after a subkey's name tells its line from the value rows that follow.
    for (const auto& name : key.SubkeyNames())
        std::printf("%s\\\n", Narrow(name).c_str());
    PrintValues(key.Values(), args.Flag("verbose"));
    return ExitOk;
}

} // namespace qelplat
