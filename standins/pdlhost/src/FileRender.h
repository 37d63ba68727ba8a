#pragma once
// qelpdlrender's file form: page files rendered by the PDL kernel to PNG, TIFF or PBM without a
// script of the user's (the host's script is made from the options).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/CommandLine.h"

namespace pdlhost {

// The options of the file form, as the command line names them.
inline constexpr const char* kFileOptions
    = "output= emulation= resolution= page-size= fit= scale= strip= threads= heap= trace=";

// Runs the file form: args.positional are the page files, --output names the pages.
int RenderFiles(const plat::Args& args);

// A preview of a 1-bit page (MSB first, rows of `stride` bytes, at least (width + 7) / 8, 1 = ink):
// each pixel the share of ink in its box, 255 white. The size is width x height scaled by `scale`,
// at least 1 x 1 (PreviewSizeOf; 0 x 0 for an empty page or a scale that is not above 0). The page
// is read as it is, one output row's counts at a time, and each row is handed to `row` (its width
// bytes, top-down) as it is made, never kept. False when `row` returned false (no further row is
// made).
struct PreviewSize {
    int width { 0 };
    int height { 0 };
};
PreviewSize PreviewSizeOf(int width, int lines, double scale);
bool ScaleDown(const std::vector<std::uint8_t>& bits, int width, int lines, double scale, std::size_t stride,
    const std::function<bool(const std::uint8_t*)>& row);

// "A0" ... "A4" (portrait) or "WxH", in millimetres; false when the text is neither.
bool ParsePageSize(const std::string& text, int& widthMm, int& lengthMm);

} // namespace pdlhost
