#pragma once
// The pinned fonts: a private fontconfig set of the Tahoma and MS Sans Serif of fonts-wine,
// DejaVu and Droid Sans Fallback (Japanese, Korean, Chinese) only, with fixed hinting and
// antialiasing, so text looks the same on every machine whatever fonts it has installed.
#include <string>

namespace plat::gfx {

// The fontconfig configuration text of the set (fonts.conf syntax), for tools such as
// pango-view run under the same fonts (FONTCONFIG_FILE).
std::string PinnedFontConfig();
// Every face the set maps `family` to, first the one used; for tests.
std::string ResolveFamily(const std::string& family);

} // namespace plat::gfx
