#include "toolkit/windows/TextRun.h"

#include <cwctype>

namespace qelan {
namespace {

void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to)
{
    for (std::size_t at = s.find(from); at != std::wstring::npos; at = s.find(from))
        s.replace(at, from.size(), to);
}

std::wstring Upper(const std::wstring& s)
{
    std::wstring u = s;
    for (wchar_t& c : u)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return u;
}

} // namespace

std::vector<TextRun> ParseFormattedText(const std::wstring& input)
{
    std::wstring s = input;
    ReplaceAll(s, L"\n", L"<BR>");
    ReplaceAll(s, L"<BR/>", L"<BR>");
    ReplaceAll(s, L"\\<", L"\x02");
    ReplaceAll(s, L"\\>", L"\x03");

    std::vector<std::wstring> tokens;
    std::wstring current;
    for (wchar_t c : s) {
        if (c == L'<' || c == L'>') {
            if (!current.empty())
                tokens.push_back(std::move(current));
            current.clear();
            tokens.emplace_back(1, c);
        } else {
            current += c;
        }
    }
    if (!current.empty())
        tokens.push_back(std::move(current));

    std::vector<TextRun> runs;
    bool inTag = false;
    int flags = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::wstring& token = tokens[i];
        std::wstring name = inTag ? Upper(token) : std::wstring();
        if (token == L"<") {
            inTag = true;
        } else if (token == L">") {
            inTag = false;
        } else if (inTag && name == L"B") {
            flags |= TextRun::kBold;
        } else if (inTag && name == L"/B") {
            flags &= ~TextRun::kBold;
        } else if (inTag && (name == L"BR" || name == L"BR/")) {
            if ((flags & TextRun::kNewLine) || i == 1)
                runs.push_back(TextRun { L"", flags });
            flags |= TextRun::kNewLine;
        } else if (inTag && name == L"/BR") {
        } else {
            std::wstring text = token;
            for (wchar_t& c : text)
                if (c == L'\x02')
                    c = L'<';
                else if (c == L'\x03')
                    c = L'>';
            runs.push_back(TextRun { text, flags });
            flags &= ~TextRun::kNewLine;
        }
    }
    return runs;
}

} // namespace qelan
