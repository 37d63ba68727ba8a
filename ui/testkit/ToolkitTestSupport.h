#pragma once
// A platform root of its own, the default screen, a plain window class, and the toolkit's
// committed skin pack as its own resources.
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/UiDriver.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace qelan::test {

inline std::wstring SkinPackPath()
{
    return std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res";
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A visible top-level popup of the plain class at (x, y) with a client area of w x h.
    plat::HWND Plain(int x, int y, int w, int h);

    plat::test::TempRoot m_root;
};

// "#RRGGBB" of pixel (x, y) of an image file as ImageMagick reads it (alpha off).
std::string PixelOf(const std::string& path, int x, int y);
std::string Hex(plat::COLORREF c);

// Saves the picture of `window` as `png` and reports each layout fault of its tree (overlapping
// siblings, a text wider than its control) as a failure of the calling test.
bool SaveCheckedWindowPng(plat::HWND window, const std::string& png);
// The dump and picture of `window` equal the goldens NAME.txt and NAME.png of tests/golden;
// QEL_UPDATE_GOLDENS=1 writes them instead. The picture is kept in `dir`.
void ExpectGoldens(plat::HWND window, const std::string& dir, const std::string& name);
// The default screen with a monitor of `dpi`, the toolkit's scale and metrics following it.
void UseScreenDpi(int dpi);
// The picture file `png` equals the golden NAME.png (written instead under QEL_UPDATE_GOLDENS=1).
void ExpectPngGolden(const std::string& png, const std::string& name);
// The tree dump `dump` equals the golden NAME.txt (written instead under QEL_UPDATE_GOLDENS=1).
void ExpectTextGolden(const std::string& dump, const std::string& name);

} // namespace qelan::test
