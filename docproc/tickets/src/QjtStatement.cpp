/*
 * Holds a keyword with up to two values and turns them into one line of text, along with the
 * number formatting, escaping and line breaking this needs. The factory methods format their
 * numbers straight away and store strings; Compose joins them only when a getter is called. The
 * getters share the member text as their buffer, so each one returns a reference whose content a
 * later getter call can change. Escaping is separate: the constructors add quotes but leave the
 * content as it is, so callers must escape it first.
 */
#include "tickets/QjtStatement.h"

#include <cwchar>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "docproc/Logger.h"

namespace qjt {

CStatement::CStatement(std::wstring kw) : keyword(std::move(kw)) {}

CStatement::CStatement(std::wstring kw, std::wstring value) : keyword(std::move(kw)), firstValue(std::move(value)) {}

// With a non-empty quote, an empty t still yields a non-empty firstValue such as a pair of quotes,
// so Compose writes it.
CStatement::CStatement(std::wstring kw, const std::wstring& t, const std::wstring& quote)
    : keyword(std::move(kw)), firstValue(quote + t + quote)
{
}

CStatement::CStatement(std::wstring kw, const std::wstring& t, const std::wstring& quote, std::wstring value)
    : keyword(std::move(kw)), firstValue(quote + t + quote), secondValue(std::move(value))
{
}

CStatement::CStatement(std::wstring kw, const std::wstring& t1, const std::wstring& q1, const std::wstring& t2,
    const std::wstring& q2)
    : keyword(std::move(kw)), firstValue(q1 + t1 + q1), secondValue(q2 + t2 + q2)
{
}

CStatement CStatement::Integer(std::wstring kw, std::int64_t n)
{
    return CStatement(std::move(kw), FormatInteger(n));
}

CStatement CStatement::Length(std::wstring kw, std::int32_t v, const std::wstring& unit)
{
    return CStatement(std::move(kw), FormatTenths(v) + L" " + unit);
}

CStatement CStatement::TwoLengths(std::wstring kw, std::int32_t first, std::int32_t second, const std::wstring& unit)
{
    // The unit is written once, after the second number: 1500 and 2000 with "mm" give "1.5 2 mm".
    CStatement s(std::move(kw), FormatTenths(first));
    s.secondValue = FormatTenths(second) + L" " + unit;
    return s;
}

CStatement CStatement::SubLength(std::wstring kw, const std::wstring& sub, std::int32_t v, const std::wstring& unit)
{
    // The sub word becomes part of the keyword, which leaves secondValue free.
    return CStatement(kw + L" " + sub, FormatTenths(v) + L" " + unit);
}

CStatement CStatement::TwoSubLengths(std::wstring kw, const std::wstring& sub1, std::int32_t length1,
    const std::wstring& sub2, std::int32_t length2, const std::wstring& unit)
{
    CStatement s(std::move(kw), sub1 + L" " + FormatTenths(length1) + L" " + unit);
    s.secondValue = sub2 + L" " + FormatTenths(length2) + L" " + unit;
    return s;
}

CStatement CStatement::TwoNumbers(std::wstring kw, double x, double y)
{
    CStatement s(std::move(kw), FormatFixed(x, 1));
    s.secondValue = FormatFixed(y, 1);
    return s;
}

const std::wstring& CStatement::Compose(const wchar_t* terminator)
{
    // Without a keyword, text is returned as it stands, with no terminator added.
    if (keyword.empty())
        return text;
    text = keyword;
    // secondValue counts only when firstValue is set; a second value on its own is dropped.
    if (!firstValue.empty()) {
        text += L' ';
        text += firstValue;
        if (!secondValue.empty()) {
            text += L' ';
            text += secondValue;
        }
    }
    text += terminator;
    return text;
}

const std::wstring& CStatement::GetLine()
{
    // The line feed is added before wrapping, so it counts towards the line length. GetText and
    // GetLineCrLf do not wrap.
    Compose(L"\n");
    text = WrapLongLine(text);
    return text;
}

const std::wstring& CStatement::GetText()
{
    return Compose(L"");
}

const std::wstring& CStatement::GetLineCrLf()
{
    return Compose(L"\r\n");
}

void CStatement::Clear()
{
    // text is not cleared, and since the keyword is now empty, Compose goes on returning the last
    // composed text.
    keyword.clear();
    firstValue.clear();
    secondValue.clear();
}

std::wstring FormatInteger(std::int64_t n)
{
    try {
        return std::to_wstring(n);
    } catch (const std::exception&) {
        docproc::GetLogger().Log(LogSource, L"Error, when translate the input value", 1);
        throw;
    }
}

std::wstring FormatTenths(std::int32_t v)
{
    // Digits past the first decimal are cut off, not rounded: 1999 gives whole 1 and tenth 9, so
    // "1.9". The remainder stays below 1000 in size, so multiplying by 10 can't overflow.
    const std::int32_t whole = v / 1000;
    const std::int32_t tenth = ((v - whole * 1000) * 10) / 1000;
    std::wstring result;
    // A whole part of 0 carries no sign, so it is added here: -250 gives "-0.2". For -50 the tenth
    // is 0 too and the result is plain "0".
    if (v < 0 && whole == 0 && tenth != 0)
        result = L"-";
    result += FormatInteger(whole);
    if (tenth != 0)
        result += L"." + FormatInteger(tenth < 0 ? -tenth : tenth);
    return result;
}

std::wstring FormatFixed(double x, int precision)
{
    try {
        std::wostringstream out;
        // The classic locale keeps the decimal point a "." whatever the global locale is. Unlike
        // FormatTenths this rounds and keeps a zero decimal: with precision 1, 2.26 gives "2.3"
        // and 2 gives "2.0".
        out.imbue(std::locale::classic());
        out << std::fixed << std::setprecision(precision) << x;
        return out.str();
    } catch (const std::exception&) {
        docproc::GetLogger().Log(LogSource, L"Error, when translate the float value", 1);
        throw;
    }
}

// Moves a cut back so that it does not split an escape pair or an entity. The result may be 0 when
// the text begins with one, so callers compare it with their own start.
std::size_t SafeCut(const std::wstring& text, std::size_t cut)
{
    if (cut == 0 || cut >= text.size())
        return cut;
    // Escape pairs: a backslash takes the character after it, scanning from the start of its run.
    std::size_t run = 0;
    while (run < cut && text[cut - 1 - run] == L'\\')
        ++run;
    // An odd run means its last backslash belongs to the character at the cut; an even run
    // consists of whole pairs.
    if (run % 2 == 1)
        return cut - 1;
    // Entities: "&name;" or "&#x..;" written by the markup escaping, at most 6 characters long.
    for (std::size_t back = 1; back <= 5 && back <= cut; ++back) {
        const wchar_t c = text[cut - back];
        // A semicolon met first means that an entity before it has already ended.
        if (c == L';')
            break;
        if (c == L'&') {
            const auto end = text.find(L';', cut);
            // In "ab&quot;c" a cut at 5 finds "&" at 2 and ";" at 7, so the cut moves back to 2.
            if (end != std::wstring::npos && end - (cut - back) <= 6)
                return cut - back;
            break;
        }
    }
    return cut;
}

std::wstring WrapLongLine(const std::wstring& line)
{
    if (line.size() <= MaxLineLength)
        return line;
    // Every break steps on by 201 characters and the continuation's 5; the breaks go on while the
    // input line is more than 245 characters longer than that step count, so a line of 451
    // characters gets one break and keeps 251 after it.
    const std::size_t step = 201 + std::wcslen(Continuation);
    std::wstring out;
    std::size_t start = 0;
    std::size_t piece = 200;
    std::size_t k = 0;
    do {
        std::size_t cut = SafeCut(line, start + piece);
        if (cut <= start)
            cut = start + piece;
        out.append(line, start, cut - start);
        out += Continuation;
        start = cut;
        piece = 201;
        // k grows by a fixed step even when SafeCut moved the cut back, so the number of breaks
        // depends only on the line's length.
        k += step;
    } while (line.size() > k && line.size() - k > MaxLineLength);
    out.append(line, start, std::wstring::npos);
    return out;
}

namespace {

// A null replacement keeps the character, while an empty string removes it: plain text loses its
// line feeds, markup turns them into an entity.
struct Replacement {
    wchar_t from;
    const wchar_t* text;
    const wchar_t* markup;
};

// Row order matters, because EscapeQuotedText applies just the first three rows: backslash,
// percent and quote.
constexpr Replacement EscapeTable[] = {
    { L'\\', L"\\\\", L"\\\\" },
    { L'%', L"\\%", L"\\%" },
    { L'"', L"\\\"", L"&quot;" },
    { L'\r', L"", L"&#xD;" },
    { L'\n', L"", L"&#xA;" },
    { L'>', nullptr, L"&gt;" },
    { L'<', nullptr, L"&lt;" },
    { L'&', nullptr, L"&amp;" },
    { L'\'', nullptr, L"&apos;" },
};

std::wstring Escape(const std::wstring& text, bool useMarkup, std::size_t rows)
{
    std::wstring out;
    out.reserve(text.size());
    // Only the input is scanned, so the "&" of an entity just written is not escaped again.
    for (const wchar_t c : text) {
        const wchar_t* replacement = nullptr;
        for (std::size_t i = 0; i < rows; ++i)
            if (EscapeTable[i].from == c)
                replacement = useMarkup ? EscapeTable[i].markup : EscapeTable[i].text;
        if (replacement)
            out += replacement;
        else
            out += c;
    }
    return out;
}

} // namespace

std::wstring EscapeQuotedText(const std::wstring& text)
{
    return Escape(text, false, 3);
}

std::wstring EscapeText(const std::wstring& text, bool markup)
{
    return Escape(text, markup, std::size(EscapeTable));
}

std::wstring QuoteSafe(const std::wstring& name, bool doubleAll, bool trailing)
{
    std::wstring out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c == L'\r' || c == L'\n')
            continue;
        if (c == L'"') {
            out += L"\\\"";
            continue;
        }
        if (c != L'\\') {
            out += c;
            continue;
        }
        std::size_t end = i;
        while (end < name.size() && name[end] == L'\\')
            ++end;
        // Line breaks are skipped in looking ahead because they are dropped from the output, which
        // brings a quote behind them right up to the backslashes.
        std::size_t next = end;
        while (next < name.size() && (name[next] == L'\r' || name[next] == L'\n'))
            ++next;
        const bool beforeQuote = next < name.size() && name[next] == L'"';
        const bool atEnd = next == name.size();
        const std::size_t run = end - i;
        // A backslash before a quote must be doubled: the two characters become three backslashes
        // and a quote, where a single one would pair with the quote's own escape and leave the
        // quote bare. Other runs, as in "C:\dir", keep their length unless doubleAll or trailing
        // applies.
        out.append((doubleAll || beforeQuote || (trailing && atEnd)) ? 2 * run : run, L'\\');
        // The loop's own increment then lands on end, the first character after the run.
        i = end - 1;
    }
    return out;
}

} // namespace qjt
