// The DEVMODE writer: page-size blocks, scale overrides, the image fields, and all-or-nothing writing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "device/DeviceExceptions.h"
#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/DevModeConversions.h"
#include "families/FamilyExceptions.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobDevMode.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"
#include "units/FormatService.h"

using namespace vexa;
using modeltest::SetAllowed;
using Tree = boost::property_tree::wptree;

// The public DEVMODE part counts in tenths of a millimetre and the private fields in micrometres,
// so the 841000 of A0 must appear as 8410 in dmPaperWidth and unchanged in pageWidth.
TEST(PageSizeFields, StandardFormatsInBothUnits)
{
    struct Row {
        int format;
        // The DEVMODE code plus 258: A0 gives 3 + 258 = 261 and A4 gives 7 + 258 = 265. Zero means
        // that the row leaves dmPaperSize unchecked.
        int paperNumber;
        int widthMicrons;
        int lengthMicrons;
        const wchar_t* name;
    };
    // A0 and A4 by the ISO 216 sizes; format 8 maps to the DEVMODE code 39.
    const Row rows[] = {
        { 3, 261, 841000, 1189000, L"A0 (841x1189 mm)" },
        { 7, 265, 210000, 297000, L"A4 (210x297 mm)" },
        { 17, 0, 863600, 1117600, L"E (34x44 in)" },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        writeStandardPageSize(dm, r.format);
        if (r.paperNumber != 0) {
            EXPECT_EQ(dm.dmPublic.dmPaperSize, r.paperNumber);
        }
        EXPECT_EQ(dm.dmPublic.dmPaperWidth, r.widthMicrons / 100);
        EXPECT_EQ(dm.dmPublic.dmPaperLength, r.lengthMicrons / 100);
        EXPECT_EQ(dm.pageWidth, r.widthMicrons);
        EXPECT_EQ(dm.pageLength, r.lengthMicrons);
        EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), r.name);
        EXPECT_EQ(readTextField(dm.formName), r.name);
        // Read back by its form name, the DEVMODE names the same format.
        EXPECT_EQ(FormatService::GetFormatByName(readTextField(dm.dmPublic.dmFormName).c_str()).GetId(), r.format);
    }
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    writeStandardPageSize(dm, 8);
    // The offset is added to the DEVMODE code, not to the format id: format 8 has code 39 and
    // gives 297, where 8 + 258 would be 266.
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 39 + 258);
    // Format 50 is a standard format without a DEVMODE code: it has no paper number to read back.
    for (int rejected : { 0, 1, 2, 81, 50 }) {
        // Both writers must refuse the same ids. The first four stand for any, any loaded, custom
        // and user-defined, none of which has fixed dimensions to write.
        EXPECT_THROW(writeStandardPageSize(dm, rejected), InvalidFormatID) << rejected;
        EXPECT_THROW(writeStandardScalingPageSize(dm, rejected), InvalidFormatID) << rejected;
    }
}

// The scaling block holds micrometres for every kind of size, so the scale-to-media-size
// override reads the same unit whatever wrote it (no factor of 100 on a round trip).
TEST(PageSizeFields, ScalingBlockIsInMicrometres)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    // A marker name. The standard writer fills the number, width and length but must leave
    // scalingFormName alone, while the named writer further down replaces it.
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
    // The size writers are not given an orientation, so it is set here. Portrait compares the
    // scaling width with the page width: 841000 / 841000 * 100 = 100. A scaling block in tenths of
    // a millimetre would give 1 instead.
    dm.scalingOrientation = 1;
    EXPECT_FLOAT_EQ(*scaleToMediaSize(dm, true), 100.0F);
    writeNamedScalingPageSize(dm, 0, L"A0 by hand", 841000, 1189000);
    EXPECT_FLOAT_EQ(*scaleToMediaSize(dm, true), 100.0F);
}

TEST(PageSizeFields, NamedSizesAndOutOfRangeValues)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    // Fractions are dropped, not rounded: 914400.7 is stored as 914400 and goes out as 9144
    // tenths. The length would be 150000 tenths, too much for a signed 16-bit field, while
    // pageLength still holds it in full.
    writeNamedPageSize(dm, 300, L"banner", 914400.7, 15000000);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 300);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 9144);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 32767); // clamped to the 16-bit field
    EXPECT_EQ(dm.pageWidth, 914400);
    EXPECT_EQ(dm.pageLength, 15000000);
    // A name longer than the field is cut, keeping its terminator.
    writeNamedPageSize(dm, 0, std::wstring(40, L'n'), 1, 1);
    // dmFormName has room for 32 characters, which leaves 31 beside the terminator.
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), std::wstring(31, L'n'));
}

// Both helpers return an empty optional when the page side they would divide by is not positive.
// The page size stays as HeaderOnlyDevMode gives it, and the first two checks count on that being
// zero.
TEST(ScaleOverride, ZeroDivisorsNeverDivide)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.scalingOrientation = 1;
    dm.scalingPaperWidth = 841000;
    EXPECT_FALSE(scaleToMediaSize(dm, true).has_value());
    EXPECT_FALSE(scaleToMediaWidth(dm, 914000, true).has_value());
    // A negative width is handled like zero; 841000 over -5 would otherwise come out as a negative
    // percentage.
    dm.pageWidth = -5;
    EXPECT_FALSE(scaleToMediaSize(dm, true).has_value());
}

// The media width is divided by one of the two page sides: 900000 / 300000 gives 300 percent and
// 900000 / 450000 gives 200. Landscape swaps the sides and so do some rotations, and two swaps
// cancel out, which is why landscape with rotation 3 is back at 300.
TEST(ScaleOverride, MediaWidthDivisorFollowsTheRotation)
{
    struct Row {
        int rotation;
        bool portrait;
        float percent; // media 900 mm over a 300 x 450 mm page
    };
    // By these rows rotations 1, 3, 4 and 8 swap the sides, while 0 and 2 do not. An unknown
    // number such as 9999 counts as no swap.
    const Row rows[] = {
        { 0, true, 300.0F }, { 0, false, 200.0F }, { 2, true, 300.0F }, { 1, true, 200.0F }, { 3, false, 300.0F },
        { 8, true, 200.0F }, { 4, false, 300.0F }, { 9999, true, 300.0F },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.pageWidth = 300000;
        dm.pageLength = 450000;
        dm.rotation = r.rotation;
        EXPECT_FLOAT_EQ(*scaleToMediaWidth(dm, 900000, r.portrait), r.percent) << r.rotation << r.portrait;
    }
    // The arguments are printer model numbers. 48 and 69 have the override but 51 between them
    // does not, so the test behind it cannot be a plain range.
    EXPECT_TRUE(hasScaleOverride(48));
    EXPECT_TRUE(hasScaleOverride(69));
    EXPECT_FALSE(hasScaleOverride(51));
    EXPECT_FALSE(hasScaleOverride(70));
}

namespace {

// A layout family that fails at its horizontal shift, after several fields are written.
class FailingLayout : public ILayoutSettings {
public:
    // Keeps a reference and owns nothing, so the wrapped family must outlive this object.
    explicit FailingLayout(LayoutSettings& real) : m_real(real) { }

// Defines both overloads of a getter. m_real is a reference and names a non-const object even
// inside a const method, so the cast to the const interface is what selects the const overload.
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
    // Both overloads throw, so the write fails whichever one the converter calls.
    IEnhancedNumericSetting<int>* getHorizontalShift() override { throw ObjectNotFoundInCollection(); }
    // Does nothing here: the test resets the wrapped family itself before it builds this wrapper.
    void resetToDefaults() override { }
    int getPrinterModel() const override { return m_real.getPrinterModel(); }

private:
    LayoutSettings& m_real;
};

class ConverterTest : public modeltest::ModelTest {
};

} // namespace

// Checks that writing is all or nothing for both overloads of toDevMode, the byte buffer and the
// typed structure. The fault comes in the middle of the layout fields, so a converter that wrote
// straight into the caller's memory would leave a half-changed DEVMODE behind.
TEST_F(ConverterTest, AFailureLeavesTheCallersDevModeAsItWas)
{
    PrinterConfig& config = OpenModel(L"TC52");
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    LayoutSettings layout(config, header);
    layout.resetToDefaults();
    FailingLayout failing(layout);

    std::vector<std::byte> bytes = modeltest::ToBytes(header);
    // The 0x77 pattern replaces the values from the header, so that a write that happened before
    // the exception cannot go unnoticed by producing the bytes that were already there.
    std::memset(bytes.data() + 268, 0x77, 40); // the layout fields written before the failure
    const std::vector<std::byte> before = bytes;
    EXPECT_THROW(Converter({ .layout = &failing }).toDevMode(bytes), ObjectNotFoundInCollection);
    EXPECT_EQ(bytes, before);

    PlotDevMode typed = header;
    // The same 40 bytes at the same offset, reached through the typed structure this time.
    std::memset(reinterpret_cast<unsigned char*>(&typed) + 268, 0x77, 40);
    const PlotDevMode typedBefore = typed;
    EXPECT_THROW(Converter({ .layout = &failing }).toDevMode(typed), ObjectNotFoundInCollection);
    EXPECT_EQ(std::memcmp(&typed, &typedBefore, sizeof typed), 0);

    // A DEVMODE the families may not read is refused untouched.
    std::vector<std::byte> shortBytes = modeltest::ToBytes(header, 1000);
    const auto shortBefore = shortBytes;
    // The working layout is passed here, not the failing one, so the exception can only come from
    // the DEVMODE itself.
    EXPECT_THROW(Converter({ .layout = &layout }).toDevMode(shortBytes), InvalidDevMode);
    EXPECT_EQ(shortBytes, shortBefore);
}

// With just a layout family given, the converter must leave the public part, the reserved bytes
// and the fields of other families alone. Reserved bytes matter because a caller gets them back as
// they were handed in.
TEST_F(ConverterTest, WritesOnlyTheFamilysFields)
{
    PrinterConfig& config = OpenModel(L"RMX1050");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    LayoutSettings layout(config, dm);
    layout.resetToDefaults();
    // The markers are set after the layout family is built and before the snapshot is taken, so
    // they play no part in what the family reads and are still covered by the comparison.
    std::memset(&dm.reserved436, 0x3C, sizeof dm.reserved436);
    dm.mediaDeposit = 7;
    const PlotDevMode before = dm;
    Converter({ .layout = &layout }).toDevMode(dm);
    EXPECT_EQ(std::memcmp(&dm.dmPublic, &before.dmPublic, sizeof dm.dmPublic), 0);
    EXPECT_EQ(std::memcmp(dm.reserved436, before.reserved436, sizeof dm.reserved436), 0);
    EXPECT_EQ(dm.mediaDeposit, 7u);
    EXPECT_EQ(dm.privateSize, devmode::kPrivateFieldsSize);
    // The field holds the DEVMODE number of the computed rotation, not the setting's own value, so
    // the expectation goes through the same mapping.
    EXPECT_EQ(dm.rotation, rotationToDevMode(layout.getRotation()->getComputedValue()));
}

namespace {

// The parameter is the name of a printer model, and a test of this suite runs once for each
// shipped model.
class AllFamiliesTest : public modeltest::ModelTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

// The three families share one DEVMODE: each reads back what it wrote, none disturbs another.
TEST_P(AllFamiliesTest, ShareOneDevMode)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    // 999 is the private resolution number of the automatic setting, as the image field test below
    // shows. A number without a matching setting would stop the image family from being built.
    header.resolutionInDpi = 999;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        Tree jobTree;
        Tree layoutTree;
        Tree imageTree;
        {
            // The writing families live in this block only. After it, the bytes and the saved
            // trees are what is left, so the families built next cannot share state with the ones
            // that wrote.
            JobSettings job(config, header);
            LayoutSettings layout(config, header);
            ImageSettings image(config, header);
            layout.resetToDefaults();
            SetAllowed(job.getPageOrder(), i);
            // The shifted indexes keep the settings out of step, so that different choices meet in
            // one DEVMODE as the rounds go on.
            SetAllowed(job.getCollate(), i + 1);
            SetAllowed(layout.getRotation(), i);
            SetAllowed(layout.getExplicitAlignment(), i + 2);
            SetAllowed(image.getColorMode(), i);
            SetAllowed(image.getQualityMode(), i + 1);
            SetAllowed(image.getStamp(), i);
            image.getStampText()->setValue(L"approved");
            // The families were built from header but are written into bytes, its serialised copy.
            // One call writes all three, which is where one family could overwrite the fields of
            // another.
            Converter({ .job = &job, .image = &image, .layout = &layout, .config = &config }).toDevMode(bytes);
            jobTree = job.toTree();
            layoutTree = layout.toTree();
            imageTree = image.toTree();
        }
        // Reading uses the constructors that take raw bytes, while the writing side used the typed
        // ones, so both ways in have to agree.
        const JobSettings job(config, std::span<const std::byte>(bytes));
        const LayoutSettings layout(config, std::span<const std::byte>(bytes));
        const ImageSettings image(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(job.toTree(), jobTree);
        EXPECT_EQ(layout.toTree(), layoutTree);
        EXPECT_EQ(image.toTree(), imageTree);
    }
    // Every family refuses a DEVMODE without the driver's private part.
    PlotDevMode foreign = header;
    // Clearing the signature leaves the size and the public part valid, so it is the signature
    // alone that makes the constructors refuse. Each family reports this with an exception type of
    // its own.
    foreign.signature = 0;
    const auto bytes = modeltest::ToBytes(foreign);
    EXPECT_THROW(JobSettings(config, std::span<const std::byte>(bytes)), JobSettingsConstructionFailure);
    EXPECT_THROW(LayoutSettings(config, std::span<const std::byte>(bytes)), LayoutSettingsConstructionFailure);
    EXPECT_THROW(ImageSettings(config, std::span<const std::byte>(bytes)), ImageSettingsConstructionFailure);
}

// The lambda names the test instances after their models. GoogleTest accepts only letters, digits
// and underscores there and wants the names unique, so a model name with a space or a hyphen would
// need converting first.
INSTANTIATE_TEST_SUITE_P(ShippedModels, AllFamiliesTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

namespace {

using E = dm::CEnumerations;

// Admits the groups 0 to 10, so that the filter does not take page sizes away from the settings
// under test. It has to be set on the user configuration before the families are built.
PageSizeFiltering AllGroups()
{
    PageSizeFiltering filter;
    for (int group = 0; group < 11; ++group)
        filter.SetAdmitted(group, true);
    return filter;
}

// The original family with page sizes of its own, which may hold any format.
class OriginalWithPageSizes : public IOriginalSettings {
public:
    // Page size and scaling page size are answered from the members below, and the other settings
    // are forwarded. A name or size set through this wrapper therefore lands in the wrapped
    // family, which must outlive it.
    explicit OriginalWithPageSizes(OriginalSettings& real) : m_real(real) { }

#define QEL_FORWARD(Type, Name)                                                                         \
    const Type* Name() const override { return static_cast<const IOriginalSettings&>(m_real).Name(); } \
    Type* Name() override { return m_real.Name(); }
    QEL_FORWARD(IDiscreteSetting<E::ORIENTATION_ENUM>, getPageOrientation)
    QEL_FORWARD(IDiscreteSetting<E::ORIENTATION_ENUM>, getScalingPageOrientation)
    QEL_FORWARD(IDiscreteSetting<E::PRINT_AREA_ENUM>, getPrintArea)
    QEL_FORWARD(IDiscreteSetting<bool>, getApplyMarginsInApplication)
    QEL_FORWARD(ICustomPageSize, getCustomPageSize)
    QEL_FORWARD(IUserDefinedPageSize, getUserDefinedPageSize)
    QEL_FORWARD(ICustomPageSize, getCustomScalingPageSize)
    QEL_FORWARD(IUserDefinedPageSize, getUserDefinedScalingPageSize)
    QEL_FORWARD(IDiscreteSetting<E::LEGEND_POSITION_ENUM>, getLegendPosition)
    QEL_FORWARD(IDiscreteSetting<E::YES_NO_NA_ENUM>, getPreserveBorder)
#undef QEL_FORWARD
    const IPageSize* getPageSize() const override { return &page; }
    // Points into this object, so the pointer is good only as long as the wrapper is.
    IPageSize* getPageSize() override { return &page; }
    const IPageSize* getScalingPageSize() const override { return &scaling; }
    IPageSize* getScalingPageSize() override { return &scaling; }
    void resetToDefaults() override { }
    // Left empty so that the fixed lists of allowed values below stay as they are.
    void refreshPageSizes() override { }

    // A4 by default; ANY, ANY_LOADED, CUSTOM, USER_DEFINED and A0 to A4 allowed.
    PageSize page { E::FORMAT_ID_ENUM(7), E::FORMAT_ID_ENUM(7), { 0, 1, 2, 81, 3, 4, 5, 6, 7 } };
    // A separate object with the same list, so the scaling page can hold another format than the
    // page itself.
    PageSize scaling { E::FORMAT_ID_ENUM(7), E::FORMAT_ID_ENUM(7), { 0, 1, 2, 81, 3, 4, 5, 6, 7 } };

private:
    OriginalSettings& m_real;
};

class OriginalConverterTest : public modeltest::ModelTest {
protected:
    // Opens a model with an unfiltered page-size list and one stored custom page size. Tests call
    // it before they build a family, because both changes are made to the user configuration that
    // the families work with.
    PrinterConfig& Open(const std::wstring& model)
    {
        PrinterConfig& config = OpenModel(model);
        config.GetUserConfig()->SetPageSizeFilter(AllGroups());
        // Add takes the sizes by pointer, hence the named variables. They are micrometres: 594 x
        // 841 mm, the size of A1, which lets a later test expect the same scale from the format
        // and from the custom entry.
        double width = 594000;
        double length = 841000;
        config.GetUserConfig()->GetCustomPageSizeConfig().Add(L"Like A1", &width, &length);
        return config;
    }
};

} // namespace

// Calls writeOriginalFields directly, without the converter, because the custom page-size store is
// a parameter of it and can then be left out. The rows cover standard, any, custom and
// user-defined pages, with page and scaling page set to the same kind.
TEST_F(OriginalConverterTest, PageSizeBlocksOfEveryKind)
{
    PrinterConfig& config = Open(L"QW7000");
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    OriginalSettings real(config, header);
    OriginalWithPageSizes original(real);
    const ICustomPageSize* stored = config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(L"Like A1");
    original.getUserDefinedPageSize()->SetName(L"Free page");
    // The fraction is there to be dropped: the last row expects 123456 in pageWidth and 1234 in
    // dmPaperWidth.
    original.getUserDefinedPageSize()->SetWidth(123456.7);
    original.getUserDefinedPageSize()->SetLength(2345678);
    original.getUserDefinedScalingPageSize()->SetName(L"Free scaling");
    original.getUserDefinedScalingPageSize()->SetWidth(300000);
    original.getUserDefinedScalingPageSize()->SetLength(400000);
    // Only the name is set. The 594000 x 841000 expected for this row comes from the store, which
    // is searched by that name.
    original.getCustomPageSize()->SetName(L"Like A1");
    original.getCustomScalingPageSize()->SetName(L"Like A1");

    struct Row {
        int format;
        int paperNumber;
        int width;
        int length;
        const wchar_t* name;
        int scalingPaperNumber;
        const wchar_t* scalingName;
    };
    // A custom page size is numbered by its place in the store, with the same offset of 258 that
    // the standard formats use. A user-defined one has no such place and is written as 0.
    const int customNumber = stored->GetIndex() + 258;
    const Row rows[] = {
        { 3, 261, 841000, 1189000, L"A0 (841x1189 mm)", 261, L"kept" },
        // ANY and ANY_LOADED are written as the default, A4.
        { 0, 265, 210000, 297000, L"A4 (210x297 mm)", 265, L"kept" },
        { 1, 265, 210000, 297000, L"A4 (210x297 mm)", 265, L"kept" },
        { 2, customNumber, 594000, 841000, L"Like A1", customNumber, L"Like A1" },
        { 81, 0, 123456, 2345678, L"Free page", 0, L"Free scaling" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        original.page.setValue(E::FORMAT_ID_ENUM(r.format));
        original.scaling.setValue(E::FORMAT_ID_ENUM(r.format));
        // A new copy for each row, so a block that is left unwritten cannot pass with the values
        // of the row before.
        PlotDevMode dm = header;
        // Shows which kinds own the scaling name: the standard formats leave the marker in place,
        // while custom and user-defined sizes replace it.
        writeTextField(dm.scalingFormName, L"kept");
        writeOriginalFields(original, &config.GetUserConfig()->GetCustomPageSizeConfig(), dm);
        EXPECT_EQ(dm.dmPublic.dmPaperSize, r.paperNumber);
        EXPECT_EQ(dm.pageWidth, r.width);
        EXPECT_EQ(dm.pageLength, r.length);
        EXPECT_EQ(dm.dmPublic.dmPaperWidth, r.width / 100);
        EXPECT_EQ(dm.dmPublic.dmPaperLength, r.length / 100);
        EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), r.name);
        EXPECT_EQ(readTextField(dm.formName), r.name);
        EXPECT_EQ(dm.scalingPaperSize, r.scalingPaperNumber);
        EXPECT_EQ(readTextField(dm.scalingFormName), r.scalingName);
    }

    // A custom page size the store lacks leaves its block as it was; the rest is written.
    original.getCustomPageSize()->SetName(L"Gone");
    original.getCustomScalingPageSize()->SetName(L"Gone");
    original.page.setValue(E::FORMAT_ID_ENUM_CUSTOM);
    original.scaling.setValue(E::FORMAT_ID_ENUM_CUSTOM);
    real.getPageOrientation()->setValue(E::ORIENTATION_ENUM_LANDSCAPE);
    real.getPrintArea()->setValue(E::PRINT_AREA_ENUM_INKED_AREA);
    PlotDevMode dm = header;
    // Six bytes cover the three 16-bit fields for paper size, length and width, which lie side by
    // side in a DEVMODE. The three blocks get different fill bytes, so a block copied over another
    // would show too.
    std::memset(&dm.dmPublic.dmPaperSize, 0x11, 6);
    // This and the next fill run on past the name into the fields behind it. The lengths depend on
    // the field order of PlotDevMode and must change along with it.
    std::memset(dm.formName, 0x22, sizeof dm.formName + 8);
    std::memset(dm.scalingFormName, 0x33, sizeof dm.scalingFormName + 12);
    const PlotDevMode before = dm;
    writeOriginalFields(original, &config.GetUserConfig()->GetCustomPageSizeConfig(), dm);
    EXPECT_EQ(std::memcmp(&dm.dmPublic.dmPaperSize, &before.dmPublic.dmPaperSize, 6), 0);
    EXPECT_EQ(std::memcmp(dm.formName, before.formName, sizeof dm.formName + 8), 0);
    EXPECT_EQ(std::memcmp(dm.scalingFormName, before.scalingFormName, sizeof dm.scalingFormName), 0);
    EXPECT_EQ(std::memcmp(&dm.scalingPaperSize, &before.scalingPaperSize, 10), 0);
    // Orientation 2 is landscape, and 0 in printAreaFullSize stands for the inked area. Together
    // they show that the missing page size did not end the write early.
    EXPECT_EQ(dm.dmPublic.dmOrientation, 2);
    EXPECT_EQ(dm.printAreaFullSize, 0u);
    // Without a store as well.
    writeOriginalFields(original, nullptr, dm);
    EXPECT_EQ(std::memcmp(&dm.dmPublic.dmPaperSize, &before.dmPublic.dmPaperSize, 6), 0);
}

// The scale overrides of the wide-format models read the scaling block in the unit it was
// written in, whether the scaling page size is a format or a custom page size.
TEST_F(OriginalConverterTest, ScaleOverridesOfTheWideFormatModels)
{
    PrinterConfig& config = Open(L"TC52");
    // The expectations below make sense only for a model with the override, so the test stops here
    // if this one loses it.
    ASSERT_TRUE(hasScaleOverride(config.GetPrinterModel()));
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    OriginalSettings original(config, header);
    LayoutSettings layout(config, header);
    MediaSettings media(config, header);
    layout.resetToDefaults();
    // An odd value that none of the size ratios gives, so it is clear whether a scale was replaced
    // or kept.
    layout.getScaleX()->setValue(55.0F);
    original.getPageSize()->setValue(E::FORMAT_ID_ENUM(3)); // A0
    original.getPageOrientation()->setValue(E::ORIENTATION_ENUM_PORTRAIT);
    original.getScalingPageOrientation()->setValue(E::ORIENTATION_ENUM_PORTRAIT);
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE);

    // Starts from an untouched header on every call, so no scale is carried over. The families are
    // passed as pointers, and a setting changed between two calls is seen by the next one.
    auto written = [&](const Converter::Families& families) {
        PlotDevMode dm = header;
        Converter(families).toDevMode(dm);
        return dm;
    };
    const Converter::Families all { .layout = &layout, .media = &media, .original = &original, .config = &config };
    // A1 width over A0 width: 594000 / 841000 * 100, about 70.63 percent.
    const float a1OverA0 = static_cast<float>(594000.0 / 841000.0 * 100.0);
    original.getScalingPageSize()->setValue(E::FORMAT_ID_ENUM(4)); // A1
    PlotDevMode dm = written(all);
    EXPECT_FLOAT_EQ(dm.xScalePercentage, a1OverA0);
    EXPECT_FLOAT_EQ(dm.yScalePercentage, a1OverA0);
    original.getScalingPageSize()->setValue(E::FORMAT_ID_ENUM_CUSTOM);
    original.getCustomScalingPageSize()->SetName(L"Like A1");
    dm = written(all);
    EXPECT_FLOAT_EQ(dm.xScalePercentage, a1OverA0);
    // Landscape scaling: the scaling length over the page width.
    original.getScalingPageOrientation()->setValue(E::ORIENTATION_ENUM_LANDSCAPE);
    // The A1 length of 841000 now stands over the A0 width of 841000, which makes 100 percent.
    EXPECT_FLOAT_EQ(written(all).xScalePercentage, static_cast<float>(841000.0 / 841000.0 * 100.0));

    // No media sizes listed: the media width is 0, and so are the scales.
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH);
    // What media is listed depends on the model's configuration, so this case is checked only when
    // there is nothing to take a width from.
    if (media.getMediaSize()->getComputedValue() == E::FORMAT_ID_ENUM_ANY
        && config.GetMediaSizesForMediaType(0, 0).empty()) {
        dm = written(all);
        EXPECT_EQ(dm.xScalePercentage, 0.0F);
        EXPECT_EQ(dm.yScalePercentage, 0.0F);
    }
    const auto& sizes = media.getMediaSize()->getAllowedValues();
    // Runs only if the model offers A1 as media. Its width of 594000 over the A0 page width gives
    // the same ratio as the A1 scaling page did.
    if (std::find(sizes.begin(), sizes.end(), E::FORMAT_ID_ENUM(4)) != sizes.end()) {
        media.getMediaSize()->setValue(E::FORMAT_ID_ENUM(4));
        EXPECT_FLOAT_EQ(written(all).xScalePercentage, a1OverA0);
    }
    // Without the media family the scales stay as the layout family has them.
    EXPECT_FLOAT_EQ(written({ .layout = &layout, .original = &original, .config = &config }).xScalePercentage, 55.0F);

    // Other strategies, and the other models, keep the layout family's scales.
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
    EXPECT_FLOAT_EQ(written(all).xScalePercentage, 55.0F);
    PrinterConfig& other = OpenModel(L"RMX1050");
    ASSERT_FALSE(hasScaleOverride(other.GetPrinterModel()));
    // This model is opened without the Open helper, so the filter has to be widened here as well.
    other.GetUserConfig()->SetPageSizeFilter(AllGroups());
    OriginalSettings otherOriginal(other, header);
    LayoutSettings otherLayout(other, header);
    otherLayout.resetToDefaults();
    otherLayout.getScaleX()->setValue(55.0F);
    // The strategy that replaced the scales on the first model. Here the model number alone must
    // keep the 55 percent in place.
    otherLayout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE);
    EXPECT_FLOAT_EQ(written({ .layout = &otherLayout, .original = &otherOriginal, .config = &other }).xScalePercentage,
        55.0F);
}

// The zero page comes in through a user-defined size, the kind that takes its dimensions straight
// from the caller. With no positive width to divide by, the converter must fall back to the layout
// family's scale.
TEST_F(OriginalConverterTest, ZeroPageSizesNeverDivide)
{
    PrinterConfig& config = Open(L"TC76");
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    OriginalSettings real(config, header);
    OriginalWithPageSizes original(real);
    LayoutSettings layout(config, header);
    layout.resetToDefaults();
    layout.getScaleX()->setValue(80.0F);
    original.page.setValue(E::FORMAT_ID_ENUM_USER_DEFINED);
    original.getUserDefinedPageSize()->SetWidth(0);
    original.getUserDefinedPageSize()->SetLength(0);
    // The media-size strategy meets the zero width itself. The media-width strategy is run without
    // a media family and so has no media width to work with either.
    for (auto strategy : { E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE, E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH }) {
        layout.getScaleStrategy()->setValue(strategy);
        PlotDevMode dm = header;
        Converter({ .layout = &layout, .original = &original, .config = &config }).toDevMode(dm);
        EXPECT_FLOAT_EQ(dm.xScalePercentage, 80.0F);
        // The vertical scale was not set by this test, so there is no number to compare with; a
        // division by zero would show as infinity or NaN.
        EXPECT_TRUE(std::isfinite(dm.yScalePercentage));
    }
}

namespace {

// Flattens a tree depth first into "path=value " pairs, so that a failed comparison prints
// readable settings. A settings node with a child a of value 1 gives ".settings= .settings.a=1 ".
// The order of the children counts, and the value of the root itself is not included.
std::string Text(const Tree& tree, const std::string& path = "")
{
    std::string text;
    for (const auto& [key, child] : tree) {
        const std::string at = path + "." + plat::ToUtf8(key);
        text += at + "=" + plat::ToUtf8(child.data()) + " ";
        text += Text(child, at);
    }
    return text;
}

class SixFamiliesTest : public modeltest::ModelTest, public ::testing::WithParamInterface<std::wstring> {
};

// Holds the six families by value for one printer configuration, so a test can build, write and
// compare them as a unit. One constructor reads the typed structure and the other raw bytes; an
// exception from any family means that no Six exists.
struct Six {
    Six(PrinterConfig& config, const PlotDevMode& dm)
        : job(config, dm)
        , layout(config, dm)
        , media(config, dm)
        , original(config, dm)
        , image(config, dm)
        , finishing(config, dm)
    {
    }
    Six(PrinterConfig& config, std::span<const std::byte> bytes)
        : job(config, bytes)
        , layout(config, bytes)
        , media(config, bytes)
        , original(config, bytes)
        , image(config, bytes)
        , finishing(config, bytes)
    {
    }
    // The result points into this object, so the Six must stay alive and in place while a
    // converter uses it.
    Converter::Families families(PrinterConfig& config) const
    {
        return { .job = &job, .image = &image, .layout = &layout, .media = &media, .original = &original,
            .finishing = &finishing, .config = &config };
    }
    // The order is fixed, because the tests compare by position and report the index: 0 job, 1
    // layout, 2 media, 3 original, 4 image, 5 finishing.
    std::vector<Tree> trees() const
    {
        return { job.toTree(), layout.toTree(), media.toTree(), original.toTree(), image.toTree(),
            finishing.toTree() };
    }

    JobSettings job;
    LayoutSettings layout;
    MediaSettings media;
    OriginalSettings original;
    ImageSettings image;
    FinishingSettings finishing;
};

} // namespace

// All six families in one DEVMODE: each reads back what it wrote.
TEST_P(SixFamiliesTest, ShareOneDevMode)
{
    PrinterConfig& config = OpenModel(GetParam());
    // Set before any family is built, as is the stored custom page size below, so the writing and
    // the rereading families work from the same lists.
    config.GetUserConfig()->SetPageSizeFilter(AllGroups());
    double width = 420000;
    double length = 1000000;
    config.GetUserConfig()->GetCustomPageSizeConfig().Add(L"Half roll", &width, &length);
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    header.resolutionInDpi = 999;
    // 265 is A4, 7 + 258, so both page-size blocks of the header start with a number that names a
    // format.
    header.dmPublic.dmPaperSize = 265;
    header.scalingPaperSize = 265;
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        std::vector<Tree> trees;
        {
            Six six(config, header);
            six.layout.resetToDefaults();
            SetAllowed(six.job.getPageOrder(), i);
            SetAllowed(six.job.getCollate(), i + 1);
            SetAllowed(six.layout.getRotation(), i);
            SetAllowed(six.image.getColorMode(), i);
            SetAllowed(six.image.getQualityMode(), i + 1);
            SetAllowed(six.finishing.getMediaDeposit(), i);
            SetAllowed(six.original.getPageSize(), i);
            SetAllowed(six.original.getPageOrientation(), i);
            // Three steps ahead of the page size, so that page and scaling page usually differ and
            // a mix-up of the two blocks shows.
            SetAllowed(six.original.getScalingPageSize(), i + 3);
            // The custom page sizes are the store's entry.
            const ICustomPageSize* stored
                = config.GetUserConfig()->GetCustomPageSizeConfig().GetCustomPageSize(L"Half roll");
            OriginalSettings& o = six.original;
            // Name, width, length and index are all copied. The rereading family can get its
            // custom page size only from the DEVMODE and the store, so the writing family has to
            // hold the entry in full for the trees to match.
            for (ICustomPageSize* custom : { o.getCustomPageSize(), o.getCustomScalingPageSize() }) {
                custom->SetName(stored->GetName());
                custom->SetWidth(stored->GetWidth());
                custom->SetLength(stored->GetLength());
                custom->SetIndex(stored->GetIndex());
            }
            SetAllowed(six.original.getPrintArea(), i);
            SetAllowed(six.original.getPreserveBorder(), i);
            Converter(six.families(config)).toDevMode(bytes);
            trees = six.trees();
        }
        const Six reread(config, std::span<const std::byte>(bytes));
        const std::vector<Tree> again = reread.trees();
        // Stops the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(again.size(), trees.size());
        for (std::size_t f = 0; f < trees.size(); ++f)
            EXPECT_EQ(Text(again[f]), Text(trees[f])) << "family " << f;
    }
}

// A DEVMODE written on one shipped model and read on another: every value the reading printer
// offers is kept, the others fall back within its rules, and what it writes back reads back alike.
TEST_P(SixFamiliesTest, ADevModeOfAnotherModelReadsWithinThisModelsRules)
{
    // Locals are destroyed in reverse order, so the configuration opened by this name goes before
    // the printer object does. The reader pair in the loop is declared in the same order.
    const modeltest::InstalledPrinter writer = modeltest::InstallModel(GetParam());
    const std::unique_ptr<PrinterConfig> from = modeltest::OpenConfig(writer.name);
    PlotDevMode header = modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
    header.dmPublic.dmCopies = 1;
    // The list includes the writing model itself, so one of the pairs is a plain round trip on a
    // single model.
    for (const std::wstring& model : modeltest::ShippedModels()) {
        SCOPED_TRACE(plat::ToUtf8(GetParam()) + " to " + plat::ToUtf8(model));
        const modeltest::InstalledPrinter reader = modeltest::InstallModel(model);
        const std::unique_ptr<PrinterConfig> to = modeltest::OpenConfig(reader.name);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            std::vector<std::byte> bytes = modeltest::ToBytes(header);
            {
                Six six(*from, header);
                SetAllowed(six.job.getPageOrder(), i);
                SetAllowed(six.job.getDestination(), i);
                SetAllowed(six.layout.getRotation(), i);
                SetAllowed(six.image.getColorMode(), i);
                SetAllowed(six.image.getQualityMode(), i + 1);
                SetAllowed(six.media.getMediaSource(), i);
                SetAllowed(six.finishing.getMediaDeposit(), i);
                SetAllowed(six.original.getPageSize(), i + 3);
                Converter(six.families(*from)).toDevMode(bytes);
            }
            // The second write goes over a copy of the first DEVMODE, as it would for a caller who
            // passes one on. What the reading families do not write stays as the first model left
            // it.
            std::vector<std::byte> again = bytes;
            std::vector<Tree> trees;
            {
                const Six read(*to, std::span<const std::byte>(bytes));
                // A value that the reading printer does not offer may come back as the default, so
                // this asks for an allowed value or the default and not for the value that was
                // written.
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.job.getPageOrder()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.job.getDestination()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.layout.getRotation()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.image.getColorMode()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.image.getQualityMode()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.media.getMediaSource()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.finishing.getMediaDeposit()));
                EXPECT_TRUE(modeltest::AllowedOrDefault(read.original.getPageSize()));
                // Written with the reader's own configuration. Values may change on the first
                // reading, but from here on they must be stable: the reread trees have to equal
                // these.
                Converter(read.families(*to)).toDevMode(again);
                trees = read.trees();
            }
            const Six reread(*to, std::span<const std::byte>(again));
            const std::vector<Tree> second = reread.trees();
            for (std::size_t f = 0; f < trees.size(); ++f)
                EXPECT_EQ(Text(second[f]), Text(trees[f])) << "family " << f;
        }
    }
}

// A family tree without values (no "settings" child) keeps every family as it is, without an error.
TEST_P(SixFamiliesTest, TreesWithoutValuesKeepEveryFamily)
{
    PrinterConfig& config = OpenModel(GetParam());
    config.GetUserConfig()->SetPageSizeFilter(AllGroups());
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    header.resolutionInDpi = 999;
    header.dmPublic.dmPaperSize = 265;
    header.scalingPaperSize = 265;
    // The copies and the choices below are set before the snapshot, to give a fromTree that resets
    // a family something to change.
    header.dmPublic.dmCopies = 2;
    Six six(config, header);
    six.layout.resetToDefaults();
    SetAllowed(six.job.getPageOrder(), 1);
    SetAllowed(six.layout.getRotation(), 1);
    SetAllowed(six.original.getPageSize(), 3);
    SetAllowed(six.original.getPrintArea(), 1);
    SetAllowed(six.image.getColorMode(), 1);
    const std::vector<Tree> before = six.trees();
    Tree other;
    // The dot separates levels in a property tree path, so this makes a node named unread with a
    // child named key. The tree is not empty, yet it has no settings child.
    other.put(L"unread.key", L"1");
    for (const Tree& empty : { Tree(), other }) {
        EXPECT_NO_THROW(six.job.fromTree(empty));
        EXPECT_NO_THROW(six.layout.fromTree(empty));
        EXPECT_NO_THROW(six.media.fromTree(empty));
        EXPECT_NO_THROW(six.original.fromTree(empty));
        EXPECT_NO_THROW(six.image.fromTree(empty));
        EXPECT_NO_THROW(six.finishing.fromTree(empty));
        // The families are not rebuilt between the two trees, so the second pass also shows that
        // the first one left nothing behind.
        const std::vector<Tree> after = six.trees();
        for (std::size_t f = 0; f < before.size(); ++f)
            EXPECT_EQ(Text(after[f]), Text(before[f])) << "family " << f;
    }
}

// Fuzzed DEVMODEs: whatever families can be built are written back without a fault, and the
// DEVMODE they write builds the same families again.
TEST_P(SixFamiliesTest, FuzzedDevModesWriteBackStable)
{
    PrinterConfig& config = OpenModel(GetParam());
    config.GetUserConfig()->SetPageSizeFilter(AllGroups());
    // The seed is fixed and the standard defines the sequence of this generator, so a failing
    // round comes back with the same bytes. Plain remainders are used because the library
    // distributions may differ between platforms.
    std::mt19937 random(4242);
    int written = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        auto* raw = reinterpret_cast<unsigned char*>(&dm);
        // Starts behind the name, version and size fields. In the 220 bytes of the public part
        // about one byte in eight is changed, behind it one in three. A quarter of the new bytes
        // can be anything and the rest lie between 0 and 11, so small enumeration values turn up
        // often.
        for (std::size_t at = offsetof(plat::DEVMODEW, dmOrientation); at < sizeof dm; ++at)
            if (at < 220 ? random() % 8 == 0 : random() % 3 == 0)
                raw[at] = static_cast<unsigned char>(random() % 4 == 0 ? random() : random() % 12);
        // Puts back what identifies the DEVMODE as the driver's own. The families refuse a wrong
        // signature, and without this step nearly every round would end at construction.
        dm.dmPublic.dmSize = devmode::kPublicSize;
        dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
        dm.signature = devmode::kSignature;
        dm.version = devmode::kPrivateVersion;
        dm.privateSize = devmode::kPrivateFieldsSize;
        const plat::SHORT dpis[] = { 999, 200, 300, 400, 600 };
        // A random number would hardly ever match a resolution setting, so one of the known ones
        // is chosen.
        dm.resolutionInDpi = dpis[random() % 5];
        // In about half of the rounds the number falls between 261 and 320, which is 258 plus a
        // code from 3 to 62. Otherwise the fuzzed bytes remain, so numbers that name no page size
        // are tried too.
        if (random() % 2)
            dm.dmPublic.dmPaperSize = static_cast<plat::SHORT>(261 + random() % 60);
        if (random() % 2)
            dm.scalingPaperSize = static_cast<plat::SHORT>(261 + random() % 60);
        // The optional lets the families be built inside the try block and used after it; an
        // exception leaves it empty and the round is skipped.
        std::optional<Six> six;
        try {
            six.emplace(config, dm);
        } catch (const ConstructionFailure&) {
            continue;
        } catch (const ConvertPrintSettingToDevModeFailure&) {
            continue; // a resolution without a setting value
        }
        PlotDevMode once = dm;
        try {
            Converter(six->families(config)).toDevMode(once);
        } catch (const ConvertPrintSettingToDevModeFailure&) {
            continue; // a colour feel or rendering intent without a DEVMODE number
        }
        ++written;
        // There is no try block here on purpose of the check: a DEVMODE that the converter wrote
        // must be readable, so an exception now fails the test.
        const Six reread(config, once);
        PlotDevMode twice = once;
        Converter(reread.families(config)).toDevMode(twice);
        // The second write starts from the first result, so equal bytes mean that reading and
        // writing again changes nothing in the whole structure, including the fields that no
        // family owns.
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    }
    // Without this the test would also pass if all 60 rounds had been skipped.
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, SixFamiliesTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

namespace {

// A linear search that returns false for an empty list. The setting and the value have separate
// template types, so it serves enumerations as well as bool.
template <class S, class T>
bool Allows(const S* setting, T value)
{
    const auto& allowed = setting->getAllowedValues();
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

} // namespace

// The image family's fields: the public resolution with the quality's fallback and the private one
// without, the colour details only in colour, and the thickening threshold only without full raster.
TEST_F(ConverterTest, ImageFieldsByColourResolutionAndThickening)
{
    using E = dm::CEnumerations;
    PrinterConfig& config = OpenModel(L"TC52");
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    header.resolutionInDpi = 999;
    ImageSettings image(config, header);
    // The tests below set these values, so they must be on offer; if the model's configuration
    // loses one, the test stops here with a clear reason.
    ASSERT_TRUE(Allows(image.getResolution(), E::RES_ENUM_RES_AUTO));
    ASSERT_TRUE(Allows(image.getColorMode(), E::COLOR_MODE_ENUM_GRAYSCALE));
    ASSERT_TRUE(Allows(image.getColorMode(), E::COLOR_MODE_ENUM_COLOR));

    // Takes the DEVMODE by value, so the caller's header stays unchanged. The 0x55 marks tell a
    // field that was skipped from one that was written.
    const auto written = [&](PlotDevMode dm) {
        dm.colorFeel = 0x55;
        dm.rgbInputProfile = 0x55;
        dm.renderingIntent = 0x55;
        Converter({ .image = &image }).toDevMode(dm);
        return dm;
    };
    // With the automatic resolution the quality decides the public number, 600 for enhanced and
    // 300 for fast economy, while the private field keeps 999. An explicit resolution goes into
    // both, whatever the quality: 600 dpi stays 600 with fast economy.
    const struct {
        E::RES_ENUM resolution;
        E::PRINT_QUALITY_ENUM quality;
        int publicDpi;
        int privateDpi;
    } resolutions[] = {
        { E::RES_ENUM_RES_AUTO, E::PRINT_QUALITY_ENUM_QUALITY_ENHANCED, 600, 999 },
        { E::RES_ENUM_RES_AUTO, E::PRINT_QUALITY_ENUM_ECONOMY_FAST, 300, 999 },
        { E::RES_ENUM_RES_600dpi, E::PRINT_QUALITY_ENUM_ECONOMY_FAST, 600, 600 },
        { E::RES_ENUM_RES_300dpi, E::PRINT_QUALITY_ENUM_QUALITY_ENHANCED, 300, 300 },
    };
    for (const auto& r : resolutions) {
        image.getResolution()->setValue(r.resolution);
        image.getQualityMode()->setValue(r.quality);
        const PlotDevMode dm = written(header);
        EXPECT_EQ(dm.dmPublic.dmPrintQuality, r.publicDpi) << r.resolution << "/" << r.quality;
        EXPECT_EQ(dm.dmPublic.dmYResolution, r.publicDpi) << r.resolution << "/" << r.quality;
        EXPECT_EQ(dm.resolutionInDpi, r.privateDpi) << r.resolution << "/" << r.quality;
    }

    image.getColorMode()->setValue(E::COLOR_MODE_ENUM_GRAYSCALE);
    PlotDevMode dm = written(header);
    // In the public part 1 means monochrome and 2 means colour. The three colour details must
    // still hold their marks, since a write in grayscale leaves them alone.
    EXPECT_EQ(dm.dmPublic.dmColor, 1);
    EXPECT_EQ(dm.colorMode, static_cast<plat::DWORD>(E::COLOR_MODE_ENUM_GRAYSCALE));
    EXPECT_EQ(dm.colorFeel, 0x55u);
    EXPECT_EQ(dm.rgbInputProfile, 0x55u);
    EXPECT_EQ(dm.renderingIntent, 0x55u);

    image.getColorMode()->setValue(E::COLOR_MODE_ENUM_COLOR);
    // Goes through the profiles that the model offers. Adobe RGB is written as 1 and every other
    // profile as 2, so several settings can share one number in the DEVMODE.
    for (const auto profile : image.getRgbProfile()->getAllowedValues()) {
        image.getRgbProfile()->setValue(profile);
        dm = written(header);
        EXPECT_EQ(dm.dmPublic.dmColor, 2);
        EXPECT_EQ(dm.colorFeel, static_cast<plat::DWORD>(image.getColorFeel()->getComputedValue()));
        EXPECT_EQ(dm.renderingIntent, static_cast<plat::DWORD>(image.getRenderingIntent()->getComputedValue()));
        EXPECT_EQ(dm.rgbInputProfile, profile == E::RGB_PROFILE_ENUM_ADOBE_RGB ? 1u : 2u) << profile;
    }

    for (const auto stamp : image.getStamp()->getAllowedValues()) {
        image.getStamp()->setValue(stamp);
        dm = written(header);
        EXPECT_EQ(dm.stamp, stamp ? 1u : 0u);
        // One setting feeds both fields, so the second copy carries the same stamp as the first.
        EXPECT_EQ(dm.stampSecondCopy, dm.stamp);
    }

    PrinterConfig& thickening = OpenModel(L"QW4000");
    // A threshold of 0 would look the same as the value written when thickening is off, and the
    // cases below could not be told apart.
    ASSERT_NE(thickening.getLinesThickeningThreshold(), 0u);
    ImageSettings lines(thickening, header);
    const struct {
        bool thicken;
        bool fullRaster;
        bool threshold;
    } cases[] = { { true, false, true }, { true, true, false }, { false, false, false } };
    for (const auto& c : cases) {
        ASSERT_TRUE(Allows(lines.getLineThickening(), c.thicken));
        ASSERT_TRUE(Allows(lines.getFullRasterMode(), c.fullRaster));
        lines.getLineThickening()->setValue(c.thicken);
        lines.getFullRasterMode()->setValue(c.fullRaster);
        PlotDevMode out = header;
        // Unlike the colour details, a threshold that does not apply is written as 0 and not left
        // alone, so the mark must be gone in all three cases.
        out.linesThickeningThreshold = 0x55;
        // The configuration is passed along because the threshold belongs to the printer and is
        // not a setting of the image family.
        Converter({ .image = &lines, .config = &thickening }).toDevMode(out);
        EXPECT_EQ(out.linesThickeningThreshold,
            c.threshold ? static_cast<plat::LONG>(thickening.getLinesThickeningThreshold()) : 0)
            << c.thicken << c.fullRaster;
    }
}
