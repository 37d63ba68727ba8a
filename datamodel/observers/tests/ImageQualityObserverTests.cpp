// The image-quality observers on the two shipped models that choose their resolution (special
// value -1): print content, quality mode and resolution follow the medium, statically by media
// type and dynamically by the printer's medium; the other models keep the document's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ObserverTestSupport.h"
#include "device/DynamicDeviceConfig.h"
#include "device/PrinterConfig.h"
#include "device/PropertiesMapping.h"
#include "families/IImageSettings.h"
#include "families/IMediaSettings.h"
#include "observers/ImageQualityObservers.h"
#include "plat/Text.h"

using namespace obstest;
using namespace vexa;

namespace {

using Contents = std::vector<E::PRINT_CONTENT_ENUM>;
using Qualities = std::vector<E::PRINT_QUALITY_ENUM>;

struct ImageCase {
    std::string name;
    std::wstring model;
    int printerState { 0 };
    std::vector<Step> steps;
    // The printer reports its media by name (the media type then offers only ANY and CUSTOM).
    bool reported { false };
};

void PrintTo(const ImageCase& c, std::ostream* out)
{
    *out << c.name << " on " << plat::ToUtf8(c.model);
}

std::string CaseName(const ::testing::TestParamInfo<ImageCase>& info)
{
    return info.param.name + "_" + plat::ToUtf8(info.param.model);
}

std::vector<ImageCase> Cases()
{
    // Media type "ANY": only AUTO, the three default qualities, the resolution from the quality.
    const std::vector<Step> qualityAlone {
        { "fast", act::Quality(E::PRINT_QUALITY_ENUM_FAST), { "qualityMode=FAST", "resolution=RES_300dpi" } },
        { "high", act::Quality(E::PRINT_QUALITY_ENUM_HIGH), { "qualityMode=HIGH", "resolution=RES_600dpi" } },
    };
    return {
        { "QualitySetsTheResolution", L"TC52", 0, qualityAlone },
        { "QualitySetsTheResolution", L"TC76", 0, qualityAlone },
        { "StaticMediumLeadsTheChain", L"TC52", 0,
            {
                // Lines and photos: the photo model takes PHOTO.
                { "coated paper", act::Type(E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER),
                    { "mediaType=DUVAK_COATED_PAPER", "printContent=PHOTO" } },
                // The same contents: the print content stays, the qualities are recomputed.
                { "plain paper", act::Type(E::MEDIA_TYPE_ENUM_PLAIN_PAPER), { "mediaType=PLAIN_PAPER" } },
                { "fastest photo on plain paper", act::Quality(E::PRINT_QUALITY_ENUM_FASTEST),
                    { "qualityMode=FASTEST", "resolution=RES_300dpi" } },
                // Lines offer the fastest quality too, at the same 300 dpi.
                { "lines", act::Content(E::PRINT_CONTENT_ENUM_LINES_TEXT), { "printContent=LINES_TEXT" } },
                { "high lines", act::Quality(E::PRINT_QUALITY_ENUM_HIGH),
                    { "qualityMode=HIGH", "resolution=RES_600dpi" } },
                // Back to any medium: AUTO, a default quality, its resolution.
                { "any medium", act::Type(E::MEDIA_TYPE_ENUM_ANY), { "mediaType=ANY", "printContent=AUTO" } },
                { "fastest is gone",
                    act::Then(act::Type(E::MEDIA_TYPE_ENUM_PLAIN_PAPER), act::Quality(E::PRINT_QUALITY_ENUM_FASTEST)),
                    { "mediaType=PLAIN_PAPER", "printContent=PHOTO", "qualityMode=FASTEST", "resolution=RES_300dpi" } },
                { "any medium again", act::Type(E::MEDIA_TYPE_ENUM_ANY),
                    { "mediaType=ANY", "printContent=AUTO", "qualityMode=HIGH", "resolution=RES_600dpi" } },
                // No mapping for the medium: nothing changes.
                { "unmapped medium", act::Type(E::MEDIA_TYPE_ENUM_DUVAK_STANDARD_PLAIN_PAPER_2),
                    { "mediaType=DUVAK_STANDARD_PLAIN_PAPER_2" } },
            } },
        { "PrintersMediumLeadsTheChain", L"TC52", 1,
            {
                // The static observers find nothing for CUSTOM; the dynamic ones act first.
                { "custom type", act::Type(E::MEDIA_TYPE_ENUM_CUSTOM), { "mediaType=CUSTOM" } },
                { "bond", act::DynamicType(L"qjt-bond"), { "dynamicMediaType=qjt-bond", "printContent=PHOTO" } },
                { "normal photo", act::Quality(E::PRINT_QUALITY_ENUM_STANDARD),
                    { "qualityMode=STANDARD", "resolution=RES_300dpi" } },
                // The bond's lines come in draft only, at 300 dpi.
                { "lines", act::Content(E::PRINT_CONTENT_ENUM_LINES_TEXT),
                    { "printContent=LINES_TEXT", "qualityMode=FAST" } },
                // The board is not for the TDT either: the first other deposit. Its photos come in
                // fine quality only.
                { "board", act::DynamicType(L"qjt-board"),
                    { "dynamicMediaType=qjt-board", "mediaDeposit=PRINTER_DEFAULT", "finishingPreset=PRINTER_DEFAULT",
                        "printContent=PHOTO", "qualityMode=HIGH", "resolution=RES_600dpi" } },
                { "lines on the board", act::Content(E::PRINT_CONTENT_ENUM_LINES_TEXT), { "printContent=LINES_TEXT" } },
                { "TDT resets the board", act::Deposit(E::MEDIA_DEPOSIT_ENUM_TDT),
                    { "mediaDeposit=TDT", "finishingPreset=TOP_DELIVERED", "dynamicMediaType=null" },
                    { { L"mediaType", 0 }, { L"mediaDeposit", 0 } } },
                // Restored, the board brings the model's print content back; the static media type
                // shares the forced mark and goes back too.
                { "deposit restored", act::RestoreDeposit(),
                    { "mediaDeposit<PRINTER_DEFAULT", "dynamicMediaType<qjt-board", "printContent=PHOTO",
                        "mediaType<ANY" },
                    {}, true },
            },
            true },
        // The lines model prefers LINES_TEXT.
        { "PrintersMediumLeadsTheChain", L"TC76", 1,
            {
                { "bond", act::Then(act::Type(E::MEDIA_TYPE_ENUM_CUSTOM), act::DynamicType(L"qjt-bond")),
                    { "mediaType=CUSTOM", "dynamicMediaType=qjt-bond", "printContent=LINES_TEXT", "qualityMode=FAST",
                        "resolution=RES_300dpi" } },
            },
            true },
    };
}

class ImageQualityObserverChainTest : public ObserverTest, public ::testing::WithParamInterface<ImageCase> {
};

TEST_P(ImageQualityObserverChainTest, ChangesRippleInOrder)
{
    const ImageCase& c = GetParam();
    OpenModel(c.model);
    if (c.reported)
        AddReportedMedia();
    SetPrinterState(c.printerState);
    std::unique_ptr<Root> root = MakeRoot();
    RunSteps(*root, c.steps);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, ImageQualityObserverChainTest, ::testing::ValuesIn(Cases()), CaseName);

class ImageQualityObserverTest : public ObserverTest {
protected:
    template <class Class>
    static std::size_t CountOf(const std::vector<Base*>& observers)
    {
        return std::count_if(observers.begin(), observers.end(), [](Base* o) { return dynamic_cast<Class*>(o); });
    }
};

TEST_F(ImageQualityObserverTest, WithoutTheSpecialValueTheDocumentsListsStay)
{
    for (const std::wstring model : { L"QW4000", L"QW7000", L"RMX1050", L"RCX700" }) {
        SCOPED_TRACE(plat::ToUtf8(model));
        OpenModel(model);
        std::unique_ptr<Root> root = MakeRoot();
        IImageSettings& image = root->Image();
        const auto contents = image.getPrintContent()->getAllowedValues();
        const auto qualities = image.getQualityMode()->getAllowedValues();
        const auto observers = root->Handler().GetObservers();
        EXPECT_EQ(CountOf<ImageQualityDynamicSettingsHelper>(observers), 0u);
        root->journal.clear();
        for (const auto type : root->Media().getMediaType()->getAllowedValues())
            root->Media().getMediaType()->setValue(type);
        const auto& quality = root->Image().getQualityMode()->getAllowedValues();
        if (quality.size() > 1)
            root->Image().getQualityMode()->setValue(quality.back());
        for (const std::string& line : root->journal)
            EXPECT_TRUE(line.rfind("mediaType=", 0) == 0 || line.rfind("qualityMode=", 0) == 0) << line;
        EXPECT_EQ(image.getPrintContent()->getAllowedValues(), contents);
        EXPECT_EQ(image.getQualityMode()->getAllowedValues(), qualities);
        root.reset();
    }
}

TEST_F(ImageQualityObserverTest, UpdateAllDecidesWhetherAMediumKeepsThePrintContent)
{
    OpenModel(L"TC52");
    std::unique_ptr<Root> root = MakeRoot(false);
    IImageSettings& image = root->Image();
    root->Wire(false);
    // Not updated: lines stay, as the coated paper offers them.
    image.getPrintContent()->setValue(E::PRINT_CONTENT_ENUM_LINES_TEXT);
    root->Media().getMediaType()->setValue(E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER);
    EXPECT_EQ(image.getPrintContent()->getComputedValue(), E::PRINT_CONTENT_ENUM_LINES_TEXT);
    EXPECT_EQ(image.getPrintContent()->getAllowedValues(),
        (Contents { E::PRINT_CONTENT_ENUM_LINES_TEXT, E::PRINT_CONTENT_ENUM_PHOTO }));

    // Updated: every medium change takes the model's preferred content.
    root->Handler().UpdateAll();
    root->Media().getMediaType()->setValue(E::MEDIA_TYPE_ENUM_DUVAK_MATTE_COATED_PAPER_90GSM);
    EXPECT_EQ(image.getPrintContent()->getComputedValue(), E::PRINT_CONTENT_ENUM_PHOTO);
}

TEST_F(ImageQualityObserverTest, NotUpdatedMediumRefusingTheContentFallsBackToTheDefault)
{
    OpenModel(L"TC52");
    std::unique_ptr<Root> root = MakeRoot(false);
    IImageSettings& image = root->Image();
    root->Wire(false);
    image.getPrintContent()->setValue(E::PRINT_CONTENT_ENUM_POSTER);
    root->Media().getMediaType()->setValue(E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER);
    EXPECT_EQ(image.getPrintContent()->getComputedValue(), E::PRINT_CONTENT_ENUM_PHOTO);
    EXPECT_EQ(root->Media().getMediaType()->getComputedValue(), E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER);
}

TEST_F(ImageQualityObserverTest, StatusZeroLeavesTheDynamicObserversUnlistedButWorking)
{
    OpenModel(L"TC52");
    AddReportedMedia();
    for (const int state : { 0, 2 }) {
        SCOPED_TRACE(state);
        SetPrinterState(state);
        std::unique_ptr<Root> root = MakeRoot();
        const auto observers = root->Handler().GetObservers();
        const std::size_t listed = state ? 1 : 0;
        EXPECT_EQ(CountOf<MediaTypeObserverForPrintContent>(observers), 1u);
        EXPECT_EQ(CountOf<PrintContentObserverForPrintQuality>(observers), 1u);
        EXPECT_EQ(CountOf<PrintQualityObserverForResolution>(observers), 1u);
        EXPECT_EQ(CountOf<DynamicMediaTypeObserverForPrintContent>(observers), listed);
        EXPECT_EQ(CountOf<DynamicPrintContentObserverForPrintQuality>(observers), listed);
        EXPECT_EQ(CountOf<DynamicPrintQualityObserverForResolution>(observers), listed);
        // Only the two resolution observers report a state the user interface listens for.
        std::size_t reporting = 0;
        for (Base* observer : observers)
            reporting += observer->getState() == 1 ? 1 : 0;
        EXPECT_EQ(reporting, 1 + listed);

        // The bond offers lines and photos, not the current AUTO: an updated observer takes the
        // model's choice, one that never was updated refuses (and the change is undone).
        IImageSettings& image = root->Image();
        IMediaSettings& media = root->Media();
        media.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
        auto* bond = media.getDynamicMediaType()->getAllowedValues().front();
        ASSERT_STREQ(bond->getQjtName(), L"qjt-bond");
        if (state) {
            media.getDynamicMediaType()->setValue(bond);
            EXPECT_EQ(image.getPrintContent()->getComputedValue(), E::PRINT_CONTENT_ENUM_PHOTO);
        } else {
            EXPECT_THROW(media.getDynamicMediaType()->setValue(bond), InvalidValue);
            EXPECT_EQ(media.getDynamicMediaType()->getComputedValue(), nullptr);
            EXPECT_EQ(image.getPrintContent()->getComputedValue(), E::PRINT_CONTENT_ENUM_AUTO);
            EXPECT_EQ(image.getPrintContent()->getAllowedValues(), (Contents { E::PRINT_CONTENT_ENUM_AUTO }));
        }
        root.reset();
    }
}

} // namespace
