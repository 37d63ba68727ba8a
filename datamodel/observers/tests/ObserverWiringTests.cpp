// Which observers the wiring creates per printer model and how the handler holds them; a
// missing family; the handler going before the families (or being replaced) leaves no observer
// behind on a setting; the log lines of the observers and of the family accessors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ObserverTestSupport.h"
#include "device/DynamicDeviceConfig.h"
#include "device/PrinterConfig.h"
#include "dmtest/ChildLog.h"
#include "families/FinishingSettings.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IMediaSettings.h"
#include "families/MediaSettings.h"
#include "observers/FinishingPresetObservers.h"
#include "observers/ImageQualityObservers.h"
#include "observers/MediaObservers.h"
#include "observers/ObserverWiring.h"
#include "plat/Text.h"
#include "device/MediaTypeObserverFromMediaSource.h"

using namespace obstest;
using namespace vexa;
namespace fs = std::filesystem;

namespace {

using Labels = std::vector<std::string>;

// Turns the tested class name itself into the label, so the two cannot drift apart. The macro
// returns from the function that uses it and expects a variable called observer.
#define QEL_LABEL(Class)                                                                                      \
    if (dynamic_cast<Class*>(observer))                                                                        \
        return #Class;

// The class of a listed observer.
std::string Label(Base* observer)
{
    // The first match wins, so a class derived from another one in this list would have to stand
    // above its base. A new observer class needs a line here and in the expected lists below;
    // without it the observer shows up as "unknown" and the comparison fails.
    QEL_LABEL(MediaSourceObserverFromMediaSize)
    QEL_LABEL(MediaSourceObserverFromMediaType)
    QEL_LABEL(MediaSourceObserverFromDynamicMediaType)
    QEL_LABEL(MediaSourceObserverFromDynamicMediaSize)
    QEL_LABEL(MediaTypeObserverFromMediaSource)
    QEL_LABEL(MediaSizeObserverFromMediaSource)
    QEL_LABEL(DynamicMediaTypeObserverFromMediaSource)
    QEL_LABEL(DynamicMediaSizeObserverFromMediaSource)
    QEL_LABEL(MediaDepositObserverFromMediaType)
    QEL_LABEL(MediaDepositObserverFromMediaSize)
    QEL_LABEL(MediaDepositObserverFromDynamicMediaType)
    QEL_LABEL(MediaDepositObserverFromDynamicMediaSize)
    QEL_LABEL(MediaTypeObserverFromMediaDeposit)
    QEL_LABEL(MediaSizeObserverFromMediaDeposit)
    QEL_LABEL(DynamicMediaTypeObserverFromMediaDeposit)
    QEL_LABEL(DynamicMediaSizeObserverFromMediaDeposit)
    QEL_LABEL(FinishingPresetSettingObserverFromMediaDeposit)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldMethod)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldOption)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldDeposit)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldBinding)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldBindingEdgeSize)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldBindingEdgeForPunchSize)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldPacketWidth)
    QEL_LABEL(FinishingPresetSettingObserverFromFoldPacketLength)
    QEL_LABEL(MediaTypeObserverForPrintContent)
    QEL_LABEL(DynamicMediaTypeObserverForPrintContent)
    QEL_LABEL(PrintContentObserverForPrintQuality)
    QEL_LABEL(DynamicPrintContentObserverForPrintQuality)
    QEL_LABEL(PrintQualityObserverForResolution)
    QEL_LABEL(DynamicPrintQualityObserverForResolution)
    return "unknown";
}

#undef QEL_LABEL

// Keeps the handler's order, so the comparisons below check the order of the observers as well as
// their presence.
Labels LabelsOf(const std::vector<Base*>& observers)
{
    Labels labels;
    for (Base* observer : observers)
        labels.push_back(Label(observer));
    return labels;
}

// The order of the parts counts, since the result is compared element by element with the
// handler's list.
Labels Join(std::initializer_list<Labels> parts)
{
    Labels all;
    for (const Labels& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The thirteen observers expected on each model in the table below. Label also knows four classes
// that stand in none of these lists, the links between the media deposit and the printer's own
// medium and size; if the handler listed one, the failure would show it by name.
const Labels kMedia { "MediaSourceObserverFromMediaSize", "MediaSourceObserverFromMediaType",
    "MediaTypeObserverFromMediaSource", "MediaSizeObserverFromMediaSource", "MediaDepositObserverFromMediaType",
    "DynamicMediaTypeObserverFromMediaSource", "MediaSourceObserverFromDynamicMediaType",
    "DynamicMediaSizeObserverFromMediaSource", "MediaSourceObserverFromDynamicMediaSize",
    "MediaDepositObserverFromMediaSize", "MediaTypeObserverFromMediaDeposit", "MediaSizeObserverFromMediaDeposit",
    "FinishingPresetSettingObserverFromMediaDeposit" };
// Expected after the media group, and in the table below for the QW7000 only.
const Labels kFold { "FinishingPresetSettingObserverFromFoldMethod", "FinishingPresetSettingObserverFromFoldOption",
    "FinishingPresetSettingObserverFromFoldDeposit", "FinishingPresetSettingObserverFromFoldBinding",
    "FinishingPresetSettingObserverFromFoldBindingEdgeSize",
    "FinishingPresetSettingObserverFromFoldBindingEdgeForPunchSize",
    "FinishingPresetSettingObserverFromFoldPacketWidth", "FinishingPresetSettingObserverFromFoldPacketLength" };
// The links run from media type to print content, from there to quality and from quality to
// resolution.
const Labels kImage { "MediaTypeObserverForPrintContent", "PrintContentObserverForPrintQuality",
    "PrintQualityObserverForResolution" };
// The same three links for the media the printer reports. They are expected after the static ones,
// not in place of them.
const Labels kDynamicImage { "DynamicMediaTypeObserverForPrintContent", "DynamicPrintContentObserverForPrintQuality",
    "DynamicPrintQualityObserverForResolution" };

struct ListCase {
    std::wstring model;
    int printerState;
    Labels expected;
};

// Adds nothing to the fixture but gives the tests their suite name. RunLogChild passes
// "ObserverWiringTest.LogLines" as text, so renaming this class means changing that string too.
class ObserverWiringTest : public ObserverTest {
};

TEST_F(ObserverWiringTest, HandlersListPerModel)
{
    // The TC models appear with and without a state, which separates the dynamic links from the
    // rest: 13 + 3 = 16 observers for state 0, and 19 otherwise. The RMX1050 and RCX700 have a
    // state too and still get the media group alone, so a state by itself adds no links.
    const std::vector<ListCase> cases {
        { L"QW4000", 0, Join({ kMedia }) },
        // Fold details: the eight fold observers.
        { L"QW7000", 0, Join({ kMedia, kFold }) },
        { L"RMX1050", 2, Join({ kMedia }) },
        { L"RCX700", 1, Join({ kMedia }) },
        // The resolution's special value -1: the image chain; the dynamic links listed only when
        // the printer reported a state.
        { L"TC52", 0, Join({ kMedia, kImage }) },
        { L"TC52", 3, Join({ kMedia, kImage, kDynamicImage }) },
        { L"TC76", 0, Join({ kMedia, kImage }) },
        { L"TC76", 1, Join({ kMedia, kImage, kDynamicImage }) },
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.model) + " state " + std::to_string(c.printerState));
        // The model is opened first, because Dynamic() and MakeRoot() work on the configuration of
        // the printer last opened.
        OpenModel(c.model);
        // Set for every model, so the fold observers in the expected lists depend on the model and
        // not on this switch.
        Dynamic().setFoldAbility(true);
        SetPrinterState(c.printerState);
        std::unique_ptr<Root> root = MakeRoot();
        EXPECT_EQ(LabelsOf(root->Handler().GetObservers()), c.expected);
        root.reset();
    }
}

// A root that holds only some families.
class Partial : public DriverSettings {
public:
    // Derives from DriverSettings and not from Root, whose recorders need the media, finishing and
    // image families at once. With both flags false the collection stays empty and is wired all
    // the same.
    Partial(PrinterConfig& config, bool media, bool finishing)
    {
        const PlotDevMode dm = HeaderOnlyDevMode();
        if (media)
            GetCollection().add("mediaSettings", boost::shared_ptr<MediaSettings>(new MediaSettings(config, dm)));
        if (finishing)
            GetCollection().add(
                "finishingSettings", boost::shared_ptr<FinishingSettings>(new FinishingSettings(config, dm)));
        auto handler = std::make_unique<DependencyHandler>();
        // The wiring has to cope with whatever the collection holds; an exception leaving it here
        // would end the test that builds the object.
        wireSettingObservers(*handler, *this, config);
        SetDependencyHandler(std::move(handler));
        GetDependencyHandler()->UpdateAll();
    }
};

TEST_F(ObserverWiringTest, AMissingFamilyEndsOnlyTheGroupsThatNeedIt)
{
    PrinterConfig& config = OpenModel(L"TC52");
    // Gives the media source something to pass on: without a roll there would be no type and size
    // to expect further down.
    AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_PLAIN_PAPER, E::FORMAT_ID_ENUM_A1);
    // Without finishing and image family: only the media source's observers.
    Partial media(config, true, false);
    // Four of the thirteen media observers remain, in the same relative order as in kMedia.
    EXPECT_EQ(LabelsOf(media.GetDependencyHandler()->GetObservers()),
        (Labels { "MediaTypeObserverFromMediaSource", "MediaSizeObserverFromMediaSource",
            "DynamicMediaTypeObserverFromMediaSource", "DynamicMediaSizeObserverFromMediaSource" }));
    // Shows that the remaining observers work and are not merely listed: choosing roll 1 has to
    // bring in the plain paper and A1 loaded on it.
    media.GetMediaSettings()->getMediaSource()->setValue(E::MEDIA_SOURCE_ENUM_ROLL_1);
    EXPECT_EQ(media.GetMediaSettings()->getMediaType()->getComputedValue(), E::MEDIA_TYPE_ENUM_PLAIN_PAPER);
    EXPECT_EQ(media.GetMediaSettings()->getMediaSize()->getComputedValue(), E::FORMAT_ID_ENUM_A1);

    // Without the image family the media groups are complete and no image observer exists.
    Partial both(config, true, true);
    // A full TC52 root without a reported state lists 16 observers; the three of the image group
    // are missing here, which leaves 13.
    EXPECT_EQ(LabelsOf(both.GetDependencyHandler()->GetObservers()), Join({ kMedia }));

    // Nothing to observe: nothing created.
    Partial none(config, false, false);
    EXPECT_TRUE(none.GetDependencyHandler()->GetObservers().empty());
}

// Every value of every watched setting, one change at a time: each change is announced by its
// own setting only.
void ChangeEverythingAlone(Root& root)
{
    // Generic, so that it takes enum and pointer settings alike. The name has to be the one the
    // recorder was given in Root, since the journal entry is compared with it.
    auto each = [&root](const char* name, auto* setting) {
        // Walks over a copy of the allowed values, so the loop does not depend on the setting's
        // own list while values are being set.
        for (const auto value : std::vector(setting->getAllowedValues())) {
            root.journal.clear();
            try {
                setting->setValue(value);
            } catch (const InvalidValue&) {
                ADD_FAILURE() << name << " refused an allowed value";
            }
            // No entry at all is accepted, as when the value is already the current one. A second
            // entry means that something still reacts to the change. The assertion leaves only
            // this lambda, so the next settings are still tried.
            ASSERT_LE(root.journal.size(), 1u) << name;
            if (!root.journal.empty()) {
                // A search that may match only at position 0 is a test for the prefix, for example
                // "mediaSource=". The equals sign also rules out a restore, which is written with
                // "<".
                EXPECT_EQ(root.journal.front().rfind(std::string(name) + "=", 0), 0u) << root.journal.front();
            }
        }
    };
    IMediaSettings& media = root.Media();
    each("mediaSource", media.getMediaSource());
    each("mediaSize", media.getMediaSize());
    each("mediaType", media.getMediaType());
    each("dynamicMediaType", media.getDynamicMediaType());
    each("dynamicMediaSize", media.getDynamicMediaSize());
    each("mediaDeposit", root.Finishing().getMediaDeposit());
    // The finishing preset and the resolution are not changed here, but they have recorders. A
    // leftover link from the deposit, the fold method or the quality would therefore appear as a
    // second entry.
    if (IFoldDetails* fold = root.Finishing().getFoldDetails())
        each("foldMethod", &fold->getFoldMethod());
    each("printContent", root.Image().getPrintContent());
    each("qualityMode", root.Image().getQualityMode());
    // Takes the restore path once as well; its journal entry is not checked.
    root.Finishing().getMediaDeposit()->restorePrevious();
}

TEST_F(ObserverWiringTest, HandlerGoneFirstLeavesNoObserverOnTheSettings)
{
    // Between them the two models cover the fold observers and, with a state set, both image
    // chains.
    for (const std::wstring model : { L"QW7000", L"TC52" }) {
        SCOPED_TRACE(plat::ToUtf8(model));
        OpenModel(model);
        Dynamic().setFoldAbility(true);
        // Fills the catalogues, so the settings for the printer's own media and sizes have values
        // to go through as well.
        AddReportedMedia();
        // The roll is CUSTOM in both type and size and names its medium and size from the
        // catalogue just added, so that has to be there first.
        AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, E::FORMAT_ID_ENUM_CUSTOM, L"qjt-bond",
            L"qjt-roll-841");
        SetPrinterState(1);
        std::unique_ptr<Root> root = MakeRoot();
        // The handler (and every observer, listed or kept) goes while the families stay.
        root->SetDependencyHandler(nullptr);
        // The recorders belong to the root and not to the handler, so they still listen. An
        // observer left on a setting would be called after its destruction or would add a second
        // entry.
        ChangeEverythingAlone(*root);
        root.reset();
    }
}

TEST_F(ObserverWiringTest, ARewiredRootRipplesOnce)
{
    OpenModel(L"QW4000");
    AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_VELLUM_20lb, E::FORMAT_ID_ENUM_A1);
    std::unique_ptr<Root> root = MakeRoot();
    // Together with the wiring in MakeRoot this makes three handlers in turn, of which only the
    // last may still have observers on the settings.
    root->Wire();
    root->Wire();
    // One change gives exactly three entries, with the type before the size, just as their
    // observers are ordered in kMedia. What the three updates wrote before is cleared by RunSteps.
    RunSteps(*root,
        { { "roll 1", act::Source(E::MEDIA_SOURCE_ENUM_ROLL_1),
            { "mediaSource=ROLL_1", "mediaType=VELLUM_20lb", "mediaSize=A1" } } });
    // This covers the current handler only; that the earlier observers have left the settings is
    // shown by the journal above.
    EXPECT_EQ(LabelsOf(root->Handler().GetObservers()), Join({ kMedia }));
}

// Run as the document processor beside the logging library, the test writes the lines below;
// the lines of the wiring and the observers are kept.
std::string RunLogChild(const plat::test::TempRoot& root)
{
    // Matches whole lines, hence the open end. The optional group lets through both the plain
    // "<DataModel>" of the accessors and "<DataModel - ...>" with an observer's name; lines that
    // go on with another word are dropped.
    static const std::regex kept("^ <DataModel( - [A-Za-z]*Observer[A-Za-z]*)?> (DriverSettings|Exception|Failed).*");
    std::string text;
    // The setting in the second argument tells the test of that name that it is the child. The
    // marker "<child failed>" passes the filter on purpose, so a failed run upsets the comparison
    // instead of looking like missing lines.
    for (const std::string& line : dmtest::ChildLogLines(root, "QEL_OBSERVER_LOG_CHILD=1", "ObserverWiringTest.LogLines"))
        if (line == "<child failed>" || std::regex_match(line, kept))
            text += line + "\n";
    return text;
}

TEST_F(ObserverWiringTest, LogLines)
{
    // The test plays two parts. Without the variable it starts the child, compares its lines and
    // returns; with the variable it is the child and runs the code below. The variable also keeps
    // the child from starting another one.
    if (!std::getenv("QEL_OBSERVER_LOG_CHILD")) {
        plat::test::TempRoot root;
        // The lines follow the order of the code below: four from the accessors, one from the
        // medium that refuses the poster content, one from building the second root, and one from
        // setting the quality.
        EXPECT_EQ(RunLogChild(root),
            " <DataModel> DriverSettings: JobSettings not found in collection.\n"
            " <DataModel> DriverSettings: LayoutSettings not found in collection.\n"
            " <DataModel> DriverSettings: OriginalSettings not found in collection.\n"
            " <DataModel> DriverSettings: Image settings not found in collection.\n"
            " <DataModel - MediaTypeObserverForPrintContent> Exception from corrupt configuration occured. Media "
            "with invalid quality.\n"
            " <DataModel - MediaTypeObserverForPrintContent> Exception from corrupt configuration occured. Media "
            "with invalid quality.\n"
            " <DataModel - PrintQualityObserverForResolution> Failed setting an invalid resolution.\n");
        return;
    }
    // The accessors of a root without families: four lines, none for media and finishing.
    DriverSettings empty;
    // All six accessors have to throw, including the two that log nothing. The order of the calls
    // is the order of the expected lines.
    for (const auto& get : std::vector<std::function<void()>> { [&] { empty.GetJobSettings(); },
             [&] { empty.GetLayoutSettings(); }, [&] { empty.GetMediaSettings(); },
             [&] { empty.GetOriginalSettings(); }, [&] { empty.GetImageSettings(); },
             [&] { empty.GetFinishingSettings(); } })
        EXPECT_THROW(get(), ObjectNotFoundInCollection);

    // Not updated, a medium that refuses the current print content: the guarded fallback.
    OpenModel(L"TC52");
    std::unique_ptr<Root> root = MakeRoot(false);
    // Wired but not updated, so the observers are in place without having run. An update here
    // would add a line of its own, as the second root shows.
    root->Wire(false);
    // The content has to be set before the medium: the line is written when the new medium meets a
    // content it does not offer.
    root->Image().getPrintContent()->setValue(E::PRINT_CONTENT_ENUM_POSTER);
    root->Media().getMediaType()->setValue(E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER);
    // The root refers to the configuration of the open model, so it goes before the model is
    // opened again.
    root.reset();

    // Building a root updates the observers: the media type ANY (listed first through the media
    // deposit's observer) offers only AUTO, not the document's initial print content: the same
    // line. Then the printer's medium under CUSTOM: the static resolution observer finds no
    // resolution.
    OpenModel(L"TC52");
    // Media and state have to be in place before the root is built: the state decides whether the
    // dynamic links are listed, and front() further down needs at least one allowed medium.
    AddReportedMedia();
    SetPrinterState(1);
    root = MakeRoot();
    root->Media().getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    root->Media().getDynamicMediaType()->setValue(root->Media().getDynamicMediaType()->getAllowedValues().front());
    root->Image().getQualityMode()->setValue(E::PRINT_QUALITY_ENUM_STANDARD);
    // The resolution arrives although the static observer has logged its failure. In the reported
    // table 300 belongs to the bond alone; the board has only 1200 and 600.
    EXPECT_EQ(root->Image().getResolution()->getComputedValue(), E::RES_ENUM_RES_300dpi);
}

} // namespace
