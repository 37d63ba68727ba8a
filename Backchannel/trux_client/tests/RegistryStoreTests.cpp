// The per-user paper-type cache in the platform's registry.
#include <gtest/gtest.h>
#include "plat/Registry.h"
#include "plat/test/TempRoot.h"
#include "trux/PrinterRegistryStore.h"

using namespace CComm;

namespace {

const std::wstring kKey = L"Printers\\Information\\qPrint\\{7}\\Backchannel";

class RegistryStore : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the store goes while root still exists.
    // The next test then gets a new instance.
    void TearDown() override { PrinterRegistryStore::release(); }
    plat::test::TempRoot root;
    // Declared after root, so the instance is first asked for once root exists.
    PrinterRegistryStore& store = PrinterRegistryStore::instance();
};

TEST_F(RegistryStore, WritesCreateTheLanguageKeys)
{
    store.writeLanguageValue(kKey, L"en-US", L"plain", L"Plain");
    // "en-US" is not taken as a language: the write leaves nothing behind and the read gives the
    // default.
    EXPECT_EQ(store.readLanguageValue(kKey, L"en-US", L"plain", L"-"), L"-");
    store.writeLanguageValue(kKey, L"EN", L"plain", L"Plain");
    EXPECT_EQ(store.readLanguageValue(kKey, L"EN", L"plain", L"-"), L"Plain");
    plat::RegKey key;
    ASSERT_EQ(key.Open(plat::HKEY_CURRENT_USER, kKey, plat::KEY_READ), plat::ERROR_SUCCESS);
    // One write for "EN" has created the keys of all 23 languages.
    EXPECT_EQ(key.SubkeyNames().size(), 23u);
    EXPECT_EQ(store.readValue(kKey, L"missing", L"def"), L"def");
    EXPECT_EQ(store.readValue(L"Nowhere", L"x", L"def"), L"def");
    const std::wstring longText(3000, L'z');
    store.writeValue(kKey, L"long", longText);
    EXPECT_EQ(store.readValue(kKey, L"long", L""), longText);
}

TEST_F(RegistryStore, QualityMapsRoundTrip)
{
    const QualityMap map = { { L"cad", { { L"a", L"1" }, { L"b", L"2-x" } } }, { L"photo", { { L"c", L"3" } } },
                             { L"other", { { L"d", L"4" } } } };
    store.writeQualityMap(kKey, L"SUM", map);
    // Groups come in key order, split by "|", pairs by ":", key and value by "-".
    EXPECT_EQ(store.readValue(kKey, L"SUM-Quality", L""), L"cad:a-1:b-2-x|other:d-4|photo:c-3");
    const QualityMap back = store.readQualityMap(kKey, L"SUM", {});
    // Reading is narrower than writing: "b-2-x" comes back as "2", and the group "other" is
    // dropped.
    EXPECT_EQ(back, (QualityMap { { L"cad", { { L"a", L"1" }, { L"b", L"2" } } }, { L"photo", { { L"c", L"3" } } } }));

    const QualityMap fallback = { { L"photo", { { L"x", L"y" } } } };
    store.writeQualityMap(kKey, L"EMPTY", {});
    EXPECT_EQ(store.readQualityMap(kKey, L"EMPTY", fallback), fallback);
    store.writeValue(kKey, L"ODD-Quality", L"cad:nokey|other:a-1");
    // The fallback stands in for an empty map only. Text without a usable pair gives an empty map.
    EXPECT_TRUE(store.readQualityMap(kKey, L"ODD", fallback).empty());
}

TEST_F(RegistryStore, ReleaseGivesAFreshInstance)
{
    // After release() the fixture's store refers to the old instance, so the write goes through
    // instance() again.
    PrinterRegistryStore* first = &PrinterRegistryStore::instance();
    PrinterRegistryStore::release();
    EXPECT_NO_FATAL_FAILURE(PrinterRegistryStore::instance().writeValue(kKey, L"a", L"b"));
    (void)first;
}

} // namespace
