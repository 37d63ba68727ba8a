#include <cstring>
#include <gtest/gtest.h>

#include "settings/Exceptions.h"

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
    const Row rows[] = {
        { invalid, "Invalid value" },
        { construction, "Construction failure" },
        { conversion, "Conversion from print settings failed" },
        { setting, "setting construction failure" },
        { config, "User config exceptions" },
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.e.what(), r.text);
    const vexa::ConfigExceptions copy(config);
    EXPECT_STREQ(copy.what(), config.what());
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
    EXPECT_TRUE(catches([] { throw vexa::SettingConstructionFailure(); }, vexa::ConstructionFailure()));
    EXPECT_TRUE(catches([] { throw vexa::ConvertPrintSettingToDevModeFailure(); }, vexa::ConversionFailure()));
    EXPECT_FALSE(catches([] { throw vexa::InvalidValue(); }, vexa::ConstructionFailure()));
}

TEST(Exceptions, CollectionFailuresShareTheirBase)
{
    const vexa::ObjectNotFoundInCollection notFound;
    const vexa::NullObjectInCollection null;
    EXPECT_STREQ(notFound.what(), "Object Not Found In Collection");
    EXPECT_STREQ(null.what(), "Null Object In Collection");
    EXPECT_NE(dynamic_cast<const vexa::CollectionException*>(static_cast<const std::exception*>(&notFound)), nullptr);
    EXPECT_NE(dynamic_cast<const vexa::CollectionException*>(static_cast<const std::exception*>(&null)), nullptr);
}
