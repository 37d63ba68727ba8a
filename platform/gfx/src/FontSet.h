#pragma once
// The calling thread's Pango objects over the pinned font set (Pango objects are per thread).
#include <pango/pango.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat::gfx::detail {

PangoFontMap* ThreadFontMap();
// A context with the fixed font options; owned by the thread.
PangoContext* ThreadContext();

// Text with its '&' prefixes taken out ("&&" is one '&'); `marked` gets the positions of the
// characters that followed a single '&'.
std::wstring StripPrefixes(std::wstring_view text, std::vector<std::size_t>& marked);
// Underlines the characters at `marked` of `shown` (UTF-8 byte ranges of Pango).
void UnderlineMarked(PangoAttrList* attrs, const std::wstring& shown, const std::vector<std::size_t>& marked);

} // namespace plat::gfx::detail
