// The deliverable as its clients use it: loaded by path, GetClass, the module handle, a page
// computed across the library boundary, the failures caught by their types, Release.
#include "ModuleTestSupport.h"

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"

#include "plat/Loader.h"
#include "plat/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace abtest;

class AbLibrary : public ModuleTest {
};

TEST_F(AbLibrary, GetClassHandsOutAWorkingModule)
{
    const std::wstring path = plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2ab.so");
    plat::HMODULE library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library, nullptr);
    using GetClassFunction = ab::IABModule* (*)();
    auto getClass = reinterpret_cast<GetClassFunction>(plat::GetProcAddress(library, "GetClass"));
    ASSERT_NE(getClass, nullptr);
    ab::IABModule* module = getClass();
    ASSERT_NE(module, nullptr);
    module->SetModuleHandle(library);
    EXPECT_EQ(module->GetModuleHandle(), library);

    Scenario s = BuildScenario({ .name = "", .feeders = A0AndA1() });
    try {
        module->compute(s.page.get());
        ADD_FAILURE() << "no failure";
    } catch (const ab::ABInitializationFailure& e) {
        EXPECT_STREQ(e.what(), "Printer configuration not initialized.");
    }
    module->SetPrinterConfig(s.config.get());
    EXPECT_NO_THROW(module->compute(s.page.get()));
    // A1 across the A0 roll (as in the decision rows).
    EXPECT_EQ(s.page->Media().getMediaSize()->getComputedValue(), E::FORMAT_ID_ENUM_A0);
    EXPECT_EQ(s.page->Layout().getRotation()->getComputedValue(), E::ROTATION_ENUM_RO_90);

    // A page that fits no medium fails by the run failure's type.
    Scenario tray = BuildScenario({ .name = "", .model = L"RCX700", .feeders = { Tray(8, E::FORMAT_ID_ENUM_A4) },
        .page = { .format = E::FORMAT_ID_ENUM_A4 }, .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
        .mediaSize = E::FORMAT_ID_ENUM_A3 });
    module->SetPrinterConfig(tray.config.get());
    EXPECT_THROW(module->compute(tray.page.get()), ab::ABRunFailure);

    plat::HMODULE handle = module->GetModuleHandle();
    module->Release();
    EXPECT_NE(plat::FreeLibrary(handle), 0);
}

} // namespace
