#pragma once
// Reader of the old custom paper file: a scrambled UTF-16LE text of
// <CustomPaper><PaperName>..</PaperName><WidthMm>..</WidthMm><LengthMm>..</LengthMm></CustomPaper>
// entries (sizes in tenths of a millimetre, despite the tag names). Nothing writes it any more.
#include "settings/CustomPageSize.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entries as custom page sizes, in file order; never throws. Reading ends, keeping
// what was read, at the first malformed entry.
std::vector<vexa::CustomPageSize> ReadLegacyCustomPaperFile(const std::wstring& path);

// The descrambled text, up to its first zero unit; empty when unreadable or empty.
std::wstring ReadScrambledTextFile(const std::wstring& path);

// XORs byte i with the key's byte i mod 1000; scrambles and descrambles alike.
void DescrambleBuffer(std::uint8_t* buffer, unsigned length);

// The texts of the elements with that tag, from "<tag" to the end of "</tag", in order.
std::vector<std::wstring> SplitTaggedElements(const std::wstring& text, const std::wstring& tag);

// The content of the first child with that tag; empty when there is none. Throws
// std::out_of_range when the opening tag runs straight into the next "<".
std::wstring GetTaggedContent(const std::wstring& element, const std::wstring& tag);

// The content read as a float (0 when it is no number), also stored in `value`.
float GetTaggedFloat(const std::wstring& element, const std::wstring& tag, float& value);
