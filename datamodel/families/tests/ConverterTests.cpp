// The DEVMODE writer: page-size blocks, scale overrides, and all-or-nothing writing.
#include <gtest/gtest.h>

#include <cstring>

#include "FamilyTestSupport.h"
#include "device/DeviceExceptions.h"
#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/DevModeConversions.h"
#include "families/FamilyExceptions.h"
#include "families/ImageSettings.h"
#include "families/JobDevMode.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "plat/Text.h"
#include "units/FormatService.h"

using namespace vexa;
using Tree = boost::property_tree::wptree;

TEST(PageSizeFields, StandardFormatsInBothUnits)
{
    struct Row {
        int format;
        int paperNumber;
        int widthMicrons;
        int lengthMicrons;
        const wchar_t* name;
    };
    // A0 and A4 by the ISO 216 sizes; format 8 maps to the DEVMODE code 39.
    const Row rows[] = {
        { 3, 261, 841000, 1189000, L"A0" },
        { 7, 265, 210000, 297000, L"A4" },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = famtest::HeaderOnlyDevMode();
        writeStandardPageSize(dm, r.format);
        EXPECT_EQ(dm.dmPublic.dmPaperSize, r.paperNumber);
        EXPECT_EQ(dm.dmPublic.dmPaperWidth, r.widthMicrons / 100);
        EXPECT_EQ(dm.dmPublic.dmPaperLength, r.lengthMicrons / 100);
        EXPECT_EQ(dm.pageWidth, r.widthMicrons);
        EXPECT_EQ(dm.pageLength, r.lengthMicrons);
        EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), r.name);
        EXPECT_EQ(readTextField(dm.formName), r.name);
    }
    PlotDevMode dm = famtest::HeaderOnlyDevMode();
    writeStandardPageSize(dm, 8);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 39 + 258);
    for (int rejected : { 0, 1, 2, 81 })
        EXPECT_THROW(writeStandardPageSize(dm, rejected), InvalidFormatID) << rejected;
}

// The scaling block holds micrometres for every kind of size, so the scale-to-media-size
// override reads the same unit whatever wrote it (no factor of 100 on a round trip).
TEST(PageSizeFields, ScalingBlockIsInMicrometres)
{
    PlotDevMode dm = famtest::HeaderOnlyDevMode();
    writeTextField(dm.scalingFormName, L"kept");
    writeStandardScalingPageSize(dm, 3);
    EXPECT_EQ(dm.scalingPaperSize, 261);
    EXPECT_EQ(dm.scalingPaperWidth, 841000);
    EXPECT_EQ(dm.scalingPaperLength, 1189000);
    EXPECT_EQ(readTextField(dm.scalingFormName), L"kept");

    writeNamedScalingPageSize(dm, 0, L"poster", 500000, 700000);
    EXPECT_EQ(dm.scalingPaperSize, 0);
    EXPECT_EQ(dm.scalingPaperWidth, 500000);
    EXPECT_EQ(dm.scalingPaperLength, 700000);
    EXPECT_EQ(readTextField(dm.scalingFormName), L"poster");

    // A0 page, A0 scaling page in portrait: 100 percent whichever writer filled the block.
    writeStandardPageSize(dm, 3);
    writeStandardScalingPageSize(dm, 3);
    dm.scalingOrientation = 1;
    EXPECT_FLOAT_EQ(*scaleToMediaSize(dm, true), 100.0F);
    writeNamedScalingPageSize(dm, 0, L"A0 by hand", 841000, 1189000);
    EXPECT_FLOAT_EQ(*scaleToMediaSize(dm, true), 100.0F);
}

TEST(PageSizeFields, NamedSizesAndOutOfRangeValues)
{
    PlotDevMode dm = famtest::HeaderOnlyDevMode();
    writeNamedPageSize(dm, 300, L"banner", 914400.7, 15000000);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 300);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 9144);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 32767); // clamped to the 16-bit field
    EXPECT_EQ(dm.pageWidth, 914400);
    EXPECT_EQ(dm.pageLength, 15000000);
    // A name longer than the field is cut, keeping its terminator.
    writeNamedPageSize(dm, 0, std::wstring(40, L'n'), 1, 1);
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), std::wstring(31, L'n'));
}

TEST(ScaleOverride, ZeroDivisorsNeverDivide)
{
    PlotDevMode dm = famtest::HeaderOnlyDevMode();
    dm.scalingOrientation = 1;
    dm.scalingPaperWidth = 841000;
    EXPECT_FALSE(scaleToMediaSize(dm, true).has_value());
    EXPECT_FALSE(scaleToMediaWidth(dm, 914000, true).has_value());
    dm.pageWidth = -5;
    EXPECT_FALSE(scaleToMediaSize(dm, true).has_value());
}

TEST(ScaleOverride, MediaWidthDivisorFollowsTheRotation)
{
    struct Row {
        int rotation;
        bool portrait;
        float percent; // media 900 mm over a 300 x 450 mm page
    };
    const Row rows[] = {
        { 0, true, 300.0F }, { 0, false, 200.0F }, { 2, true, 300.0F }, { 1, true, 200.0F }, { 3, false, 300.0F },
        { 8, true, 200.0F }, { 4, false, 300.0F }, { 9999, true, 300.0F },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = famtest::HeaderOnlyDevMode();
        dm.pageWidth = 300000;
        dm.pageLength = 450000;
        dm.rotation = r.rotation;
        EXPECT_FLOAT_EQ(*scaleToMediaWidth(dm, 900000, r.portrait), r.percent) << r.rotation << r.portrait;
    }
    EXPECT_TRUE(hasScaleOverride(48));
    EXPECT_TRUE(hasScaleOverride(69));
    EXPECT_FALSE(hasScaleOverride(51));
    EXPECT_FALSE(hasScaleOverride(70));
}

namespace {

// A layout family that fails at its horizontal shift, after several fields are written.
class FailingLayout : public ILayoutSettings {
public:
    explicit FailingLayout(LayoutSettings& real) : m_real(real) { }

#define QEL_FORWARD(Type, Name)                                                                      \
    const Type* Name() const override { return static_cast<const ILayoutSettings&>(m_real).Name(); } \
    Type* Name() override { return m_real.Name(); }
    QEL_FORWARD(IRotation, getRotation)
    QEL_FORWARD(INumericSetting<float>, getScaleX)
    QEL_FORWARD(IEnhancedNumericSetting<float>, getScaleY)
    QEL_FORWARD(IDiscreteSetting<E::ALIGNMENT_ENUM>, getExplicitAlignment)
    QEL_FORWARD(IDiscreteSetting<bool>, getAlignmentEnabled)
    QEL_FORWARD(ICut, getCut)
    QEL_FORWARD(IEnhancedNumericSetting<int>, getLeadingEdge)
    QEL_FORWARD(IDiscreteSetting<bool>, getLeadingEdgeEnabled)
    QEL_FORWARD(IEnhancedNumericSetting<int>, getTrailingEdge)
    QEL_FORWARD(IDiscreteSetting<bool>, getTrailingEdgeEnabled)
    QEL_FORWARD(IDiscreteSetting<bool>, getShiftEnabled)
    QEL_FORWARD(IEnhancedNumericSetting<int>, getVerticalShift)
    QEL_FORWARD(IDiscreteSetting<E::SCALE_STRATEGY_ENUM>, getScaleStrategy)
    QEL_FORWARD(IPresetSetting<E::LAYOUT_PRESET_ENUM>, getLayoutPreset)
    QEL_FORWARD(IDiscreteSetting<bool>, getExtra180rotation)
    QEL_FORWARD(IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>, getAutomaticRotationBehavior)
#undef QEL_FORWARD
    const IEnhancedNumericSetting<int>* getHorizontalShift() const override { throw ObjectNotFoundInCollection(); }
    IEnhancedNumericSetting<int>* getHorizontalShift() override { throw ObjectNotFoundInCollection(); }
    void resetToDefaults() override { }
    int getPrinterModel() const override { return m_real.getPrinterModel(); }

private:
    LayoutSettings& m_real;
};

class ConverterTest : public famtest::FamilyTest {
};

} // namespace

TEST_F(ConverterTest, AFailureLeavesTheCallersDevModeAsItWas)
{
    PrinterConfig& config = OpenModel(L"TC52");
    const PlotDevMode header = famtest::HeaderOnlyDevMode();
    LayoutSettings layout(config, header);
    layout.resetToDefaults();
    FailingLayout failing(layout);

    std::vector<std::byte> bytes = famtest::ToBytes(header);
    std::memset(bytes.data() + 268, 0x77, 40); // the layout fields written before the failure
    const std::vector<std::byte> before = bytes;
    EXPECT_THROW(Converter({ .layout = &failing }).toDevMode(bytes), ObjectNotFoundInCollection);
    EXPECT_EQ(bytes, before);

    PlotDevMode typed = header;
    std::memset(reinterpret_cast<unsigned char*>(&typed) + 268, 0x77, 40);
    const PlotDevMode typedBefore = typed;
    EXPECT_THROW(Converter({ .layout = &failing }).toDevMode(typed), ObjectNotFoundInCollection);
    EXPECT_EQ(std::memcmp(&typed, &typedBefore, sizeof typed), 0);

    // A DEVMODE the families may not read is refused untouched.
    std::vector<std::byte> shortBytes = famtest::ToBytes(header, 1000);
    const auto shortBefore = shortBytes;
    EXPECT_THROW(Converter({ .layout = &layout }).toDevMode(shortBytes), InvalidDevMode);
    EXPECT_EQ(shortBytes, shortBefore);
}

TEST_F(ConverterTest, WritesOnlyTheFamilysFields)
{
    PrinterConfig& config = OpenModel(L"RMX1050");
    PlotDevMode dm = famtest::HeaderOnlyDevMode();
    LayoutSettings layout(config, dm);
    layout.resetToDefaults();
    std::memset(&dm.reserved436, 0x3C, sizeof dm.reserved436);
    dm.mediaDeposit = 7;
    const PlotDevMode before = dm;
    Converter({ .layout = &layout }).toDevMode(dm);
    EXPECT_EQ(std::memcmp(&dm.dmPublic, &before.dmPublic, sizeof dm.dmPublic), 0);
    EXPECT_EQ(std::memcmp(dm.reserved436, before.reserved436, sizeof dm.reserved436), 0);
    EXPECT_EQ(dm.mediaDeposit, 7u);
    EXPECT_EQ(dm.privateSize, devmode::kPrivateFieldsSize);
    EXPECT_EQ(dm.rotation, rotationToDevMode(layout.getRotation()->getComputedValue()));
}

namespace {

class AllFamiliesTest : public famtest::FamilyTest, public ::testing::WithParamInterface<std::wstring> {
};

template <class S>
void Cycle(S* setting, std::size_t i)
{
    const auto& allowed = setting->getAllowedValues();
    if (!allowed.empty())
        setting->setValue(allowed[i % allowed.size()]);
}

} // namespace

// The three families share one DEVMODE: each reads back what it wrote, none disturbs another.
TEST_P(AllFamiliesTest, ShareOneDevMode)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode header = famtest::HeaderOnlyDevMode();
    header.resolutionInDpi = 999;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::byte> bytes = famtest::ToBytes(header);
        Tree jobTree;
        Tree layoutTree;
        Tree imageTree;
        {
            JobSettings job(config, header);
            LayoutSettings layout(config, header);
            ImageSettings image(config, header);
            layout.resetToDefaults();
            Cycle(job.getPageOrder(), i);
            Cycle(job.getCollate(), i + 1);
            Cycle(layout.getRotation(), i);
            Cycle(layout.getExplicitAlignment(), i + 2);
            Cycle(image.getColorMode(), i);
            Cycle(image.getQualityMode(), i + 1);
            Cycle(image.getStamp(), i);
            image.getStampText()->setValue(L"approved");
            Converter({ .job = &job, .image = &image, .layout = &layout, .config = &config }).toDevMode(bytes);
            jobTree = job.toTree();
            layoutTree = layout.toTree();
            imageTree = image.toTree();
        }
        const JobSettings job(config, std::span<const std::byte>(bytes));
        const LayoutSettings layout(config, std::span<const std::byte>(bytes));
        const ImageSettings image(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(job.toTree(), jobTree);
        EXPECT_EQ(layout.toTree(), layoutTree);
        EXPECT_EQ(image.toTree(), imageTree);
    }
    // Every family refuses a DEVMODE without the driver's private part.
    PlotDevMode foreign = header;
    foreign.signature = 0;
    const auto bytes = famtest::ToBytes(foreign);
    EXPECT_THROW(JobSettings(config, std::span<const std::byte>(bytes)), JobSettingsConstructionFailure);
    EXPECT_THROW(LayoutSettings(config, std::span<const std::byte>(bytes)), LayoutSettingsConstructionFailure);
    EXPECT_THROW(ImageSettings(config, std::span<const std::byte>(bytes)), ImageSettingsConstructionFailure);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, AllFamiliesTest, ::testing::ValuesIn(famtest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });
