#pragma once
// Number texts between the machine form (a point) and the form of the UI language, and the
// addresses of the printer's web pages.
#include <string>

// '.' for the language indexes 8, 9, 16, 17, 18 and 19; ',' for every other index.
wchar_t GetDecimalSeparator(int language);
// The first occurrence of the other separator replaced by the language's separator.
std::wstring LocalizeDecimalSeparator(const std::wstring& text, int language);
// The first ',' replaced by '.'.
std::wstring NormalizeDecimalSeparator(const std::wstring& text);
// Every character other than A-Z, a-z, 0-9, '-', '.', '_' and '~' as its UTF-8 bytes, each as
// '%' and two lowercase hexadecimal digits.
void PercentEncode(std::wstring& text);
// "http://" or "https://" and the host; an IPv6 address (any ':') in square brackets.
void BuildPrinterAddress(std::wstring& host, bool secure);
// The base address, "/home.jsp?openPT=" and the percent-encoded folder name.
void BuildPrinterHomePageAddress(std::wstring& host, const std::wstring& folder, bool secure);
