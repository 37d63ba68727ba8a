// The class descriptors are built once, on first use, whichever threads ask for them at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dm/Binding.h"
#include "plat/Text.h"

using namespace LtXmlLib20;

namespace {

constexpr int kThreads = 8;

// Runs `work(i)` on kThreads threads that start together.
template <class Work>
void RunTogether(Work work)
{
    std::atomic<int> waiting { kThreads };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            work(i);
        });
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace

TEST(SharedDescriptors, ConcurrentFirstUsesGetTheSameTables)
{
    // One object per kind of class: a setting type, a group, a fixed list, a list item and a string setting.
    std::vector<CSmartPtr<CXmlObjectBase>> objects = {
        dm::CBackPanelOptionSetting::CreateInstance(L"backPanelOption").Ptr(),
        dm::CImage::CreateInstance(L"image").Ptr(),
        dm::COptionalFoldDeposits::CreateInstance(L"optionalFoldDeposits").Ptr(),
        dm::CVRTMediaTypeIDToMediaType::CreateInstance(L"VRTMediaTypeIDToMediaType").Ptr(),
        dm::CStringSetting::CreateInstance(L"s").Ptr(),
    };
    for (int round = 0; round < 3; ++round) {
        dm::CClassFactory::CleanMetaData();
        struct Seen {
            const LtXmlLib20Data::CParentElementInfo* info;
            LtXmlLib20Data::CElementInfo** elements;
            LtXmlLib20Data::CAttributeInfo** attributes;
        };
        std::vector<std::vector<Seen>> seen(kThreads, std::vector<Seen>(objects.size()));
        RunTogether([&](int t) {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                const auto& object = *dynamic_cast<CXmlGeneratedClass*>(objects[i].Ptr());
                seen[t][i] = { CGeneratedClassInspector::GetClassInfo(object),
                    CGeneratedClassInspector::GetClassElementInfo(object),
                    CGeneratedClassInspector::GetClassAttributeInfo(object) };
            }
        });
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto& object = *dynamic_cast<CXmlGeneratedClass*>(objects[i].Ptr());
            for (int t = 0; t < kThreads; ++t) {
                EXPECT_EQ(seen[t][i].info, CGeneratedClassInspector::GetClassInfo(object)) << i;
                EXPECT_EQ(seen[t][i].elements, CGeneratedClassInspector::GetClassElementInfo(object)) << i;
                EXPECT_EQ(seen[t][i].attributes, CGeneratedClassInspector::GetClassAttributeInfo(object)) << i;
            }
            EXPECT_EQ(seen[0][i].attributes[0], nullptr);
        }
    }
}

TEST(SharedDescriptors, DocumentsReadOnSeveralThreadsAtOnce)
{
    const std::wstring path = plat::FromUtf8(std::string(QEL_SOURCE_DIR) + "/data/printers/QW7000.xml");
    dm::CClassFactory::CleanMetaData();
    std::vector<std::wstring> written(kThreads);
    RunTogether([&](int t) {
        CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
        root->FromXmlFile(path);
        written[t] = root->ToXml();
    });
    ASSERT_FALSE(written[0].empty());
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(written[t], written[0]) << t;
}
