#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devmode/DevMode.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace {

using ConvertOut = plat::BOOL (*)(const plat::DEVMODEW*, const plat::DEVMODEW*, plat::DEVMODEW*, int);

class DataModelLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring path = plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2dm.dll");
        m_library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_library, nullptr);
    }
    void TearDown() override
    {
        if (m_library)
            plat::FreeLibrary(m_library);
    }

    template <class F>
    F Export(const char* name)
    {
        return reinterpret_cast<F>(plat::GetProcAddress(m_library, name));
    }

    // A DEVMODE of the given sizes in a buffer of exactly that many bytes.
    static std::vector<std::uint8_t> DevMode(plat::WORD size, plat::WORD extra, std::uint8_t fill)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + extra, fill);
        const plat::WORD dmSpecVersion = 0x0401;
        std::memcpy(bytes.data() + 64, &dmSpecVersion, 2);
        std::memcpy(bytes.data() + 68, &size, 2);
        std::memcpy(bytes.data() + 70, &extra, 2);
        return bytes;
    }

    static const plat::DEVMODEW* Of(const std::vector<std::uint8_t>& bytes)
    {
        return reinterpret_cast<const plat::DEVMODEW*>(bytes.data());
    }

    plat::test::TempRoot m_root;
    plat::HMODULE m_library { nullptr };
};

TEST_F(DataModelLibrary, ConvertOutCopiesWithinTheDeclaredSizes)
{
    auto convert = Export<ConvertOut>("XWBConvertDevModeOut");
    ASSERT_NE(convert, nullptr);
    const auto in = DevMode(220, 3780, 0x11);
    std::vector<std::uint8_t> out(4000, 0);
    EXPECT_EQ(convert(Of(in), nullptr, reinterpret_cast<plat::DEVMODEW*>(out.data()), 0), 1);
    EXPECT_EQ(out, in);

    // With a smaller reference, out takes the smaller private part; nothing beyond it is written.
    const auto reference = DevMode(220, 100, 0x22);
    std::vector<std::uint8_t> small(320 + 16, 0x33);
    EXPECT_EQ(convert(Of(in), Of(reference), reinterpret_cast<plat::DEVMODEW*>(small.data()), 1), 1);
    for (std::size_t i = 320; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0x33) << i;

    EXPECT_EQ(convert(nullptr, nullptr, reinterpret_cast<plat::DEVMODEW*>(out.data()), 0), 0);
    EXPECT_EQ(convert(Of(in), nullptr, nullptr, 0), 0);
}

} // namespace
