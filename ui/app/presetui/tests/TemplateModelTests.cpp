// The template model over the template store of a shipped printer: the names the template
// button's list offers, in the order of their UTF-16 code units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PresetUiFixture.h"
#include "device/IUserConfig.h"
#include "device/TemplateConfig.h"
#include "presetui/TemplatePresenter.h"
#include "settings/IPrinterConfig.h"

namespace {

using preset_test::PresetUi;

// A name beyond U+FFFF (a surrogate pair in UTF-16) comes before one of U+E000 to U+FFFF.
TEST(TemplateModel, TheListTakesNamesInTheOrderOfTheirUtf16Units)
{
    PresetUi ui(L"QW7000");
    vexa::ITemplateConfig& store = ui.model().GetPrinterConfig()->GetUserConfig()->GetTemplateConfig();
    for (const wchar_t* name : { L"\uFF5E", L"\U0001F600", L"A" })
        store.Save(name, false);
    TemplateModel templates(&store, &ui.model());
    std::vector<std::wstring> names;
    for (const TemplateEntry& entry : templates.GetTemplatesByName())
        names.push_back(entry.GetName());
    EXPECT_EQ(names, (std::vector<std::wstring> { L"A", L"\U0001F600", L"\uFF5E" }));
}

} // namespace
