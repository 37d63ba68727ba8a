/*
 * Builds the stamp text statement from a caption, two names and numeric style codes.
 * CStampStatement has PrepareText escape the caption, fill its placeholders and frame it in
 * quotes, then appends the font, rotation, position and shift words. Font codes go through Lookup,
 * which logs and throws on an unknown code, while an unknown position falls back to NoPosition
 * without an error. WrapText splits a long framed caption at places SafeCut accepts. The tables
 * are constant, so no state passes from one call to the next.
 */
#include <algorithm>
#include <stdexcept>

#include "docproc/Logger.h"
#include "tickets/QjtTranslators.h"

namespace qjt {

namespace {

// Lookup compares the code and not the array index, so entries may be reordered or have gaps.
struct Word {
    std::int32_t code;
    const wchar_t* word;
};

constexpr Word FontSizeWords[] = { { 0, L"10" }, { 1, L"11" }, { 2, L"12" }, { 3, L"13" }, { 4, L"14" }, { 5, L"15" },
    { 6, L"16" }, { 7, L"17" }, { 8, L"18" } };
constexpr Word FontNameWords[] = { { 0, L"arial" }, { 1, L"MS Gothic" }, { 2, L"simsun" }, { 3, L"gulim" },
    { 4, L"Arial_WGL" }, { 5, L"Heisei_Kaku_Gothic" }, { 6, L"Sung_Light_GB_18030" },
    { 7, L"Hangul_Round_Gothic_Medium" } };
constexpr Word FontColorWords[] = { { 0, L"black" }, { 1, L"gray" }, { 2, L"darkgray" }, { 3, L"lightgray" } };

// Position word, rotation, and the signs of the shift in margins (x, y).
struct Position {
    std::int32_t code;
    const wchar_t* word;
    const wchar_t* rotation;
    // ShiftPart multiplies the margin by these signs: "ur" has -1 and 1, so a margin of 10 gives
    // "shift -10 10 mm".
    int x;
    int y;
};

constexpr Position Positions[] = { { 0, L"ll", L"0", 1, -1 }, { 1, L"ul", L"0", 1, 1 }, { 2, L"lr", L"0", -1, -1 },
    { 3, L"ur", L"0", -1, 1 }, { 4, L"center", L"0", 0, 0 }, { 5, L"top", L"0", 0, 1 }, { 6, L"bottom", L"0", 0, -1 },
    { 7, L"left", L"90", 1, 0 }, { 8, L"right", L"270", -1, 0 } };
// The empty word makes PositionPart return nothing, and the zero signs give "shift 0 0 mm"
// whatever the margin is.
constexpr Position NoPosition { -1, L"", L"0", 0, 0 };

template <std::size_t N>
std::wstring Lookup(const Word (&table)[N], std::int32_t code, const wchar_t* message, const char* what)
{
    const auto it = std::find_if(std::begin(table), std::end(table), [code](const Word& w) { return w.code == code; });
    if (it != std::end(table))
        return it->word;
    // The cast turns a negative code into its unsigned counterpart, so -1 is passed on as
    // 4294967295.
    docproc::GetLogger().LogNumber(LogSource, message, static_cast<std::uint32_t>(code), 1);
    throw std::runtime_error(what);
}

const Position& FindPosition(std::int32_t code)
{
    const auto it
        = std::find_if(std::begin(Positions), std::end(Positions), [code](const Position& p) { return p.code == code; });
    // Both branches are const Position lvalues, so the reference is bound to a table entry or
    // NoPosition and not to a temporary.
    return it == std::end(Positions) ? NoPosition : *it;
}

// Replaces each placeholder, going on after the inserted value, so a value is never expanded.
void ReplaceAll(std::wstring& text, const std::wstring& placeholder, const std::wstring& value)
{
    // The placeholder must not be empty, as find would then match at every index and the loop
    // would not end.
    for (std::size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

// The document name's folder and file, split at the last "/".
std::wstring FileNamePart(const std::wstring& name)
{
    const auto slash = name.rfind(L'/');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

std::wstring FolderPart(const std::wstring& name)
{
    const auto slash = name.rfind(L'/');
    return (slash == std::wstring::npos || slash == 0) ? std::wstring() : name.substr(0, slash);
}

std::wstring PrepareText(const std::wstring& stampText, const std::wstring& paddedDocument,
    const std::wstring& paddedUser)
{
    std::wstring text;
    // The caption is escaped before names go in; the other way round, the backslashes of the names
    // would be doubled too. Percent signs are left alone, so the placeholders can still be found.
    for (const wchar_t c : stampText) {
        if (c == L'\\')
            text += L"\\\\";
        else if (c == L'"')
            text += L"\\\"";
        else
            text += c;
    }
    // Inserted names keep their backslashes; only what would end the quotes or the line is escaped.
    ReplaceAll(text, L"%User%", QuoteSafe(paddedUser, false, false));
    const std::wstring file = FileNamePart(paddedDocument);
    std::wstring folder = FolderPart(paddedDocument);
    // A name without a slash has no folder part, so %DocPath% and %DocFile% then both give the
    // whole name.
    if (folder.empty())
        folder = file;
    ReplaceAll(text, L"%DocPath%", QuoteSafe(folder, false, false));
    ReplaceAll(text, L"%DocFile%", QuoteSafe(file, false, false));
    ReplaceAll(text, L"%Time%", L" %Time ");
    ReplaceAll(text, L"%Date%", L" %Date ");
    // The framing adds nine characters, five in front and four behind, so a caption of 191
    // characters still stays within 200.
    std::wstring framed = L"\n + \"" + text + L"\"\n+ ";
    if (framed.size() > 200)
        framed = WrapText(framed);
    return framed;
}

} // namespace

std::wstring WrapText(const std::wstring& text)
{
    // The closing framing (quote, line feed, plus, blank) is never cut.
    const std::size_t closing = text.size() >= 4 ? text.size() - 4 : 0;
    std::wstring out;
    std::size_t start = 0;
    // With 500 characters closing is 496, so cuts fall at 200 and 400 and the last 100 characters
    // stay together, unless SafeCut moves a cut back.
    while (start + 200 < closing) {
        std::size_t cut = SafeCut(text, start + 200);
        // SafeCut is not told start, so this check is what guarantees that each pass moves
        // forward.
        if (cut <= start)
            cut = start + 200;
        out.append(text, start, cut - start);
        out += Continuation;
        start = cut;
    }
    out.append(text, start, std::wstring::npos);
    return out;
}

namespace {

std::wstring FontPart(std::int32_t fontSize, std::int32_t fontName, std::int32_t fontColor)
{
    const std::wstring size
        = Lookup(FontSizeWords, fontSize, L"An unsupported font size value as input", "unsupported font size value");
    const std::wstring name
        = Lookup(FontNameWords, fontName, L"An unsupported font name value as input", "unsupported font name value");
    const std::wstring color = Lookup(
        FontColorWords, fontColor, L"An unsupported font color value as input", "unsupported font color value");
    return L"fontname \"" + name + L"\" size " + size + L" pt color " + color;
}

std::wstring RotatePart(std::int32_t position) { return std::wstring(L"rotate ") + FindPosition(position).rotation; }

std::wstring PositionPart(std::int32_t position)
{
    const Position& p = FindPosition(position);
    return p.word[0] ? std::wstring(L"position ") + p.word : std::wstring();
}

std::wstring ShiftPart(std::int32_t margin, std::int32_t position)
{
    const Position& p = FindPosition(position);
    // Widening to 64 bits before multiplying keeps -1 times the smallest 32-bit margin from
    // overflowing.
    return L"shift " + FormatInteger(static_cast<std::int64_t>(p.x) * margin) + L" "
        + FormatInteger(static_cast<std::int64_t>(p.y) * margin) + L" mm";
}

} // namespace

// The codes and the margin are all std::int32_t, so the compiler can't catch a swap. Here
// fontColor comes before fontName, while FontPart takes the name first.
CStatement CStampStatement(const std::wstring& stampText, const std::wstring& documentName,
    const std::wstring& userName, std::int32_t fontSize, std::int32_t fontColor, std::int32_t position,
    std::int32_t fontName, std::int32_t margin)
{
    CStatement s(L"stamp text", L"");
    // The blank added at the end keeps a final backslash in the user or file name from touching
    // the closing quote.
    std::wstring value = PrepareText(stampText, L" " + documentName + L" ", L" " + userName + L" ");
    value += FontPart(fontSize, fontName, fontColor);
    value += L" fontstyle regular ";
    value += RotatePart(position) + L" " + PositionPart(position) + L" " + ShiftPart(margin, position);
    s.firstValue = value;
    return s;
}

} // namespace qjt
