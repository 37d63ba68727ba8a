/*
 * Reads an element's text, collapses its blanks in place, then checks length and pattern against
 * the collapsed text.
 */
#include "fenzsoap/CollapsedText.h"

#include <stdsoap2.h>

namespace fenzsoap {

namespace {

bool IsXmlBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

} // namespace

std::size_t CollapseWhitespace(wchar_t* text)
{
    wchar_t* out = text;
    bool pending = false;
    for (const wchar_t* in = text; *in; ++in) {
        if (IsXmlBlank(*in)) {
            // A run of blanks is only noted, and written as one space before the next visible
            // character, so runs at either end vanish: "  a \t b " becomes "a b", length 3.
            pending = out != text;
            continue;
        }
        if (pending)
            *out++ = L' ';
        pending = false;
        *out++ = *in;
    }
    *out = L'\0';
    return static_cast<std::size_t>(out - text);
}

wchar_t* ReadCollapsedText(struct soap* soap, int flag, long minlen, long maxlen, const char* pattern)
{
    (void)flag;
    // Flag 1: the text as sent (the runtime's reading of xsd:string, which keeps every blank).
    wchar_t* text = soap_wstring_in(soap, 1, 0, -1, nullptr);
    if (!text)
        return nullptr;
    const long length = static_cast<long>(CollapseWhitespace(text));
    // A negative maxlen or a minlen of 0 or less sets no bound.
    if ((maxlen >= 0 && length > maxlen) || (minlen > 0 && length < minlen)) {
        soap->error = SOAP_LENGTH;
        return nullptr;
    }
    if (pattern && soap->fwvalidate && (soap->error = soap->fwvalidate(soap, pattern, text)) != SOAP_OK)
        return nullptr;
    return text;
}

} // namespace fenzsoap
