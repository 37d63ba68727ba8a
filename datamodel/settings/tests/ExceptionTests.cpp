#include <cstring>
#include <gtest/gtest.h>

#include "settings/Exceptions.h"
#include "settings/TemplateConfig.h"

TEST(Exceptions, TextsAndCopies)
{
    struct Row {
        const std::exception& e;
        const char* text;
    };
    const vexa::InvalidValue invalid;
    const vexa::ConstructionFailure construction;
    const vexa::ConvertPrintSettingToDevModeFailure conversion;
    const vexa::SettingConstructionFailure setting;
    const vexa::ConfigExceptions config;
    const vexa::TemplateConfig::InvalidTemplate invalidTemplate;
    const Row rows[] = {
        { invalid, "Invalid value" },
        { construction, "Construction failure" },
        { conversion, "Conversion from print settings failed" },
        { setting, "setting construction failure" },
        { config, "User config exceptions" },
        { invalidTemplate, "Invalid template" },
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.e.what(), r.text);
    const vexa::ConfigExceptions copy(config);
    EXPECT_STREQ(copy.what(), config.what());
    const vexa::TemplateConfig::InvalidTemplate templateCopy(invalidTemplate);
    EXPECT_STREQ(templateCopy.what(), "Invalid template");
}

TEST(Exceptions, Hierarchy)
{
    auto catches = [](auto thrower, auto probe) {
        try {
            thrower();
        } catch (const decltype(probe)&) {
            return true;
        } catch (...) {
        }
        return false;
    };
    EXPECT_TRUE(catches([] { throw vexa::TemplateConfig::InvalidTemplate(); },
        vexa::TemplateConfig::TemplateConfigException()));
    EXPECT_FALSE(catches([] { throw vexa::TemplateConfig::InvalidTemplate(); }, vexa::ConfigExceptions()));
    EXPECT_TRUE(catches([] { throw vexa::SettingConstructionFailure(); }, vexa::ConstructionFailure()));
    EXPECT_TRUE(catches([] { throw vexa::ConvertPrintSettingToDevModeFailure(); }, vexa::ConversionFailure()));
    EXPECT_FALSE(catches([] { throw vexa::InvalidValue(); }, vexa::ConstructionFailure()));
}
