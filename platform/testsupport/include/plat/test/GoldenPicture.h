#pragma once
// Pictures compared with goldens of our own: ImageMagick's count of differing pixels
// (`compare -metric AE`) within a tolerance.
//   QEL_UPDATE_GOLDENS=1  writes each picture as its golden instead of comparing.
//   QEL_KEEP_PNG=DIR      keeps a copy of each picture in DIR, under its golden's file name.
#include <string>

namespace plat::test {

// QEL_UPDATE_GOLDENS=1 is set.
bool UpdatingGoldens();
// What ImageMagick's compare reports for two pictures: the count of differing pixels ("0" when
// they are equal), or its message when it cannot compare them.
std::string DifferingPixels(const std::string& a, const std::string& b);

enum class GoldenResult {
    Passed, // no more pixels differ than the tolerance
    Failed, // a failure of the calling test: pixels or the size differ, or the golden is missing
    Written, // QEL_UPDATE_GOLDENS=1: the picture is now the golden
};

// The picture file `png` against the golden file `golden` (a full path); under
// QEL_UPDATE_GOLDENS=1 the picture becomes the golden (a golden that cannot be written fails).
GoldenResult CompareWithGolden(const std::string& png, const std::string& golden, long tolerance = 0);

// CompareWithGolden, and a golden written marks the calling test skipped ("golden written"). The
// test runs on, so that a table of cases writes every row's golden.
GoldenResult ExpectGoldenPicture(const std::string& png, const std::string& golden, long tolerance = 0);

} // namespace plat::test
