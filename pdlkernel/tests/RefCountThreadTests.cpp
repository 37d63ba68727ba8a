#include "framework/CBA_BaseComponent.h"
#include "framework/RasterBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Counted : public CBA_BaseComponent {
public:
    explicit Counted(std::atomic<int>& finalised) : m_finalised(finalised) { }
    void FinalRelease() override
    {
        ++m_finalised;
        delete this;
    }

private:
    std::atomic<int>& m_finalised;
};

// Counts of both bases taken and dropped from several threads at once: no count is lost and the
// component goes exactly once, at the last release.
TEST(RefCountThreads, CountsUnderTheBaseLock)
{
    std::atomic<int> finalised { 0 };
    auto* first = new Counted(finalised);
    first->AddRef();
    PtrOf<IRasterBuffer> second;
    RasterBuffer::create(second, 0, 1, 1, 8, 1, 1, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                first->AddRef();
                PtrOf<IRasterBuffer> copy(second);
                first->Release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(finalised.load(), 0);
    EXPECT_EQ(first->AddRef(), 2);
    first->Release();
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(finalised.load(), 1);
    EXPECT_EQ(second->AddRef(), 2);
    second->Release();
}

} // namespace
