// The first colour-management module without a complete colour-management library beside the
// program. Built twice: in a folder without the library, and (QEL_INCOMPLETE_COLOUR_LIBRARY) in
// one whose library lacks an operation.
#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "colour/windowsCMM.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "plat/Loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kWide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// Converts one 8-bit RGB line with a colour-conversion component through module `module`.
uint32_t convert(int module, const std::string& input, const std::string& output, std::vector<uint8_t>& pixels)
{
    PtrOf<CBA_IBase> base;
    EXPECT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), IProcessing::iid(), base), 1);
    PtrOf<IProcessing> processing = interfaceCast<IProcessing>(base);
    PtrOf<IParameterSet> parameters;
    queryAs(*processing, IParameterSet::iid(), parameters);
    const auto set = [&](const char* name, auto value) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        if constexpr (std::is_same_v<decltype(value), int>)
            p->SetInteger(0, value);
        else
            p->SetString(0, value.c_str());
        EXPECT_EQ(parameters->SetParameter(p), 1) << name;
    };
    set("outputType", std::string("RGB24"));
    set("CmmModule", module);
    set("InputProfile", input);
    set("OutputProfile", output);
    const int n = int(pixels.size() / 3);
    PtrOf<IRasterBuffer> in, out;
    RasterBuffer::create(in, ModeRgb, 1, 3, 8, n, n * 3, 1);
    std::memcpy(in->GetData(), pixels.data(), pixels.size());
    const uint32_t r = processing->process(in, out, {});
    if (r == 1 && out)
        pixels.assign(out->GetData(), out->GetData() + pixels.size());
    return r;
}

// Where the module looks for the library: beside the program.
std::filesystem::path libraryBesideProgram() { return plat::ModuleFilePath(nullptr)->parent_path() / "mscms.so"; }

} // namespace

#ifdef QEL_INCOMPLETE_COLOUR_LIBRARY

// The library is loaded but one operation is missing: nothing is bound, none of the six present
// operations is called (each would end the process), and the module fails quietly.
TEST(ColourLibraryBinding, LibraryWithoutOneOperation)
{
    ASSERT_TRUE(std::filesystem::exists(libraryBesideProgram()));
    EXPECT_EQ(bindColorManagement(), 0);
    EXPECT_NE(plat::GetModuleHandleW(L"mscms.dll"), nullptr);
    EXPECT_FALSE(requireColorManagement());

    testing::internal::CaptureStderr();
    for (const std::string& output : { kWide, std::string(kDeviceLinkProfile) }) {
        SCOPED_TRACE(output);
        std::vector<uint8_t> pixels { 255, 255, 0 };
        EXPECT_EQ(convert(1, kSrgb, output, pixels), 0u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The kit's module needs no library.
    std::vector<uint8_t> pixels { 255, 255, 0 };
    EXPECT_EQ(convert(3, kSrgb, kWide, pixels), 1u);
}

#else

// No library: the module fails quietly; once the library is there, the next call binds it.
TEST(ColourLibraryBinding, LibraryMissingThenInstalled)
{
    const std::filesystem::path library = libraryBesideProgram();
    ASSERT_FALSE(std::filesystem::exists(library));
    EXPECT_EQ(bindColorManagement(), 0);
    EXPECT_FALSE(requireColorManagement());

    testing::internal::CaptureStderr();
    std::vector<uint8_t> pixels { 255, 255, 0 }, given = pixels;
    EXPECT_EQ(convert(1, kSrgb, kWide, pixels), 0u);
    EXPECT_EQ(convert(1, kWide, kDeviceLinkProfile, pixels), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pixels, given);
    EXPECT_EQ(plat::GetModuleHandleW(L"mscms.dll"), nullptr);

    // The library appears (this folder is the suite's own): every operation binds again first.
    struct Removal {
        std::filesystem::path path;
        ~Removal() { std::filesystem::remove(path); }
    } removal { library };
    std::filesystem::create_symlink(std::filesystem::path(QEL_BIN_DIR) / "mscms.so", library);
    EXPECT_TRUE(requireColorManagement());
    EXPECT_NE(plat::GetModuleHandleW(L"mscms.dll"), nullptr);
    std::vector<uint8_t> wide = given;
    ASSERT_EQ(convert(1, kSrgb, kWide, wide), 1u);
    EXPECT_NE(wide, given); // sRGB yellow is not the wide space's full yellow
}

#endif
