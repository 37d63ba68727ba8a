#pragma once
// Pictures compared with goldens of our own: ImageMagick's count of differing pixels
// (`compare -metric AE`) within a tolerance (plat/test/GoldenPicture.h, with options and windows).
//   QEL_UPDATE_GOLDENS=1  writes each picture as its golden instead of comparing.
//   QEL_KEEP_PNG=DIR      keeps a copy of each picture in DIR, under its golden's file name.
#include "plat/WinUser.h"
#include "plat/test/GoldenPicture.h"

#include <string>

namespace uitestkit {

using plat::test::DifferingPixels;
using plat::test::UpdatingGoldens;

struct GoldenOptions {
    // Pixels that may differ.
    long tolerance { 0 };
    // Renders the window with a check of its layout (plat::ui::LayoutFaults).
    bool checkLayout { true };
};

// The picture file `png` equals the golden file `golden` (a full path), each differing pixel
// beyond the tolerance a failure of the calling test; under QEL_UPDATE_GOLDENS=1 it becomes the
// golden. Answers whether the picture passed (true when written as the golden).
bool ExpectGolden(const std::string& png, const std::string& golden, const GoldenOptions& options = {});
// The same for `window`, rendered first as `png`.
bool ExpectGolden(
    plat::HWND window, const std::string& png, const std::string& golden, const GoldenOptions& options = {});

} // namespace uitestkit
