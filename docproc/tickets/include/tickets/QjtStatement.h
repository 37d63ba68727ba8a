#pragma once
// One line of the text job-ticket language: a keyword and at most two formatted values, composed
// into wide text. Every writer and translator of the text language builds its lines with it.
#include <cstdint>
#include <string>

namespace qjt {

inline constexpr const wchar_t* LogSource = L"Ticket generator";
// A double quote, a line feed, a plus sign, a blank and a double quote.
inline constexpr const wchar_t* Continuation = L"\"\n+ \"";
inline constexpr std::size_t MaxLineLength = 245;

class CStatement {
public:
    CStatement() = default;
    explicit CStatement(std::wstring keyword);
    CStatement(std::wstring keyword, std::wstring value);
    // Quoted value: quote + text + quote.
    CStatement(std::wstring keyword, const std::wstring& text, const std::wstring& quote);
    // Quoted value and plain value.
    CStatement(std::wstring keyword, const std::wstring& text, const std::wstring& quote, std::wstring value);
    // Two quoted values.
    CStatement(std::wstring keyword, const std::wstring& text1, const std::wstring& quote1,
        const std::wstring& text2, const std::wstring& quote2);

    static CStatement Integer(std::wstring keyword, std::int64_t n);
    static CStatement Length(std::wstring keyword, std::int32_t micrometres, const std::wstring& unit);
    static CStatement TwoLengths(std::wstring keyword, std::int32_t first, std::int32_t second, const std::wstring& unit);
    static CStatement SubLength(std::wstring keyword, const std::wstring& sub, std::int32_t micrometres,
        const std::wstring& unit);
    static CStatement TwoSubLengths(std::wstring keyword, const std::wstring& sub1, std::int32_t length1,
        const std::wstring& sub2, std::int32_t length2, const std::wstring& unit);
    static CStatement TwoNumbers(std::wstring keyword, double x, double y);

    const std::wstring& Compose(const wchar_t* terminator);
    // Composed with a line feed, long lines continued.
    const std::wstring& GetLine();
    const std::wstring& GetText();
    const std::wstring& GetLineCrLf();
    void Clear();

    std::wstring keyword;
    std::wstring firstValue;
    std::wstring secondValue;
    std::wstring text;
};

std::wstring FormatInteger(std::int64_t n);
// Micrometres as millimetres with at most one decimal, the hundredths cut off.
std::wstring FormatTenths(std::int32_t micrometres);
std::wstring FormatFixed(double x, int precision);

// Continues a line of more than 245 characters (terminator included) with quote, line feed,
// plus, blank, quote: the first piece holds 200 characters, every further one 201, and breaks
// go on until the rest fits. A break never separates a backslash from the character it escapes
// nor splits an entity; it then moves back before them.
std::wstring WrapLongLine(const std::wstring& line);
// Where a cut before index `cut` of `text` would split an escape pair or an entity, the index
// to cut before instead.
std::size_t SafeCut(const std::wstring& text, std::size_t cut);

// Backslash, percent sign and double quote get a backslash.
std::wstring EscapeQuotedText(const std::wstring& text);
// Text mode: as EscapeQuotedText, line breaks removed. Markup mode: quote and line breaks as
// character entities, < > & ' as entities.
std::wstring EscapeText(const std::wstring& text, bool markup);
// A name put between double quotes as it stands, except that it can neither end its quotes nor
// break its line: a double quote gets a backslash (and the backslashes before it are doubled, so
// the quote stays escaped), CR and LF are dropped; with `trailing` a backslash run at the end is
// doubled too, so it cannot escape the closing quote. `doubleAll` doubles every backslash first.
std::wstring QuoteSafe(const std::wstring& name, bool doubleAll, bool trailing);

} // namespace qjt
