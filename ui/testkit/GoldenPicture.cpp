/*
 * Judges a picture file against its golden; given a window, it first checks the layout and saves
 * the picture, then hands the file to the same comparison.
 */
#include "GoldenPicture.h"

#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"

#include <gtest/gtest.h>

namespace uitestkit {

bool ExpectGolden(const std::string& png, const std::string& golden, const GoldenOptions& options)
{
    return plat::test::CompareWithGolden(png, golden, options.tolerance) != plat::test::GoldenResult::Failed;
}

bool ExpectGolden(plat::HWND window, const std::string& png, const std::string& golden, const GoldenOptions& options)
{
    // Layout faults fail the test but leave the answer alone: a matching picture still returns
    // true.
    if (options.checkLayout)
        for (const std::string& fault : plat::ui::LayoutFaults(window))
            ADD_FAILURE() << png << ": " << fault;
    if (!plat::ui::SaveWindowPng(window, png)) {
        ADD_FAILURE() << "could not save the picture " << png;
        return false;
    }
    return ExpectGolden(png, golden, options);
}

} // namespace uitestkit
