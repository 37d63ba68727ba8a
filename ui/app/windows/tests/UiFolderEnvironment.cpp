// The UI folder of the setting-window tests, made once for the program.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace {

// The UI folder is made before any test makes a platform root of its own, so that it does not
// lie inside (and go with) a test's temporary folder.
class UiFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { windows_test::UiFolderWithTexts(); }
};

[[maybe_unused]] ::testing::Environment* const g_uiFolder
    = ::testing::AddGlobalTestEnvironment(new UiFolderEnvironment);

} // namespace
