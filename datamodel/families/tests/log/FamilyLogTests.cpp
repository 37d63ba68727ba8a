// The log lines of the six families, written through the logging library: the test program runs
// itself again under the document processor's name beside a copy of the logging library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "device/DynamicDeviceConfig.h"
#include "device/PrinterConfig.h"
#include "dmtest/ChildLog.h"
#include "families/DevModeConversions.h"
#include "families/FamilyExceptions.h"
#include "foundation/LogClient.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ModelTest.h"
#include "modeltest/ShippedModels.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

// The test program stands for the document processor, whose log lines go to the log file.
QEL_LOG_CLIENT_MODULE_ID(10)

namespace fs = std::filesystem;
using namespace vexa;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

constexpr const char* kChild = "QEL_FAMILY_LOG_CHILD";

// The text of the first value of the enumeration that the setting does not allow.
template <class Setting, class Enum>
std::wstring RefusedText(const Setting* setting, const wchar_t* (*toText)(Enum))
{
    const auto& allowed = setting->getAllowedValues();
    for (int v = 0; v < 512; ++v) {
        const Enum value = static_cast<Enum>(v);
        if (std::find(allowed.begin(), allowed.end(), value) != allowed.end())
            continue;
        try {
            return toText(value);
        } catch (const LtXmlLib20::CLtInvalidValueException&) {
        }
    }
    ADD_FAILURE() << "every value allowed";
    return {};
}

// Loads the family's own tree with `key` set to `text`, which the family refuses.
template <class Family>
void LoadRefused(Family& family, const wchar_t* key, const std::wstring& text)
{
    Tree tree = family.toTree();
    tree.put(key, text);
    EXPECT_THROW(family.fromTree(tree), ConstructionFailure) << plat::ToUtf8(key);
}

// What the child run does, on the parent's platform root.
void LogEverything()
{
    const modeltest::InstalledPrinter printer = modeltest::InstallModel(L"QW4000");
    const std::unique_ptr<PrinterConfig> config = modeltest::OpenConfig(printer.name);
    PlotDevMode header = modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
    header.dmPublic.dmCopies = 1;

    // A value that the setting refuses, then a text that names no value of its enumeration.
    JobSettings job(*config, header);
    LoadRefused(job, L"settings.copies", L"0");
    LoadRefused(job, L"settings.pageOrder", L"SIDEWAYS");
    // A number that does not convert reads as the current value, without a line.
    Tree words = job.toTree();
    words.put(L"settings.copies", L"abc");
    job.fromTree(words);
    // Destinations of the earlier enumeration: the upgrade line, then the value that the
    // printer refuses; a text of neither kind gives the line alone.
    LoadRefused(job, L"settings.destination", L"PIVTRAY_LOGIN_NAME");
    Tree somewhere = job.toTree();
    somewhere.put(L"settings.destination", L"SOMEWHERE");
    job.fromTree(somewhere);

    LayoutSettings layout(*config, header);
    LoadRefused(
        layout, L"settings.scaleStrategy", RefusedText(layout.getScaleStrategy(), &E::SCALE_STRATEGY_ENUMToString));
    LoadRefused(layout, L"settings.scaleStrategy", L"SIDEWAYS");

    MediaSettings media(*config, header);
    LoadRefused(media, L"settings.mediaType", RefusedText(media.getMediaType(), &E::MEDIA_TYPE_ENUMToString));
    LoadRefused(media, L"settings.mediaType", L"SIDEWAYS");

    OriginalSettings original(*config, header);
    LoadRefused(original, L"settings.pageSizeID", RefusedText(original.getPageSize(), &E::FORMAT_ID_ENUMToString));
    LoadRefused(original, L"settings.printArea", L"SIDEWAYS");

    ImageSettings image(*config, header);
    LoadRefused(image, L"settings.colorMode", RefusedText(image.getColorMode(), &E::COLOR_MODE_ENUMToString));
    LoadRefused(image, L"settings.colorMode", L"SIDEWAYS");

    FinishingSettings finishing(*config, header);
    LoadRefused(
        finishing, L"settings.mediaDeposit", RefusedText(finishing.getMediaDeposit(), &E::MEDIA_DEPOSIT_ENUMToString));
    LoadRefused(finishing, L"settings.mediaDeposit", L"SIDEWAYS");

    // A user name longer than the family's buffer: no logged user.
    {
        const std::string longName(300, 'u');
        const testing_support::ScopedEnv user("QEL_PLATFORM_USER", longName.c_str());
        EXPECT_THROW(JobSettings(*config, header), JobSettingsConstructionFailure);
    }

    // A command-protocol model counts the catalog media that name a type.
    {
        const modeltest::InstalledPrinter tc52 = modeltest::InstallModel(L"TC52");
        const std::unique_ptr<PrinterConfig> commandProtocol = modeltest::OpenConfig(tc52.name);
        DynamicDeviceConfig& dynamic = commandProtocol->deviceConfig().dynamicDeviceConfig();
        dynamic.addMedia(L"Paper 90", L"PAPER_90", true, false, {});
        dynamic.addMedia(L"Photo gloss", L"qjt-photo-gloss", true, false, {});
        const MediaSettings counted(*commandProtocol, header);
    }

    // Values the DEVMODE conversions do not know.
    EXPECT_THROW(convertDpiToResolution(123), ConvertPrintSettingToDevModeFailure);
    EXPECT_THROW(convertResolution(77, 0), ConvertPrintSettingToDevModeFailure);
    EXPECT_THROW(convertColorFeel(9), ConvertPrintSettingToDevModeFailure);
    EXPECT_THROW(convertRenderingIntent(7), ConvertPrintSettingToDevModeFailure);
    EXPECT_EQ(ConvertEnumQualityToMotorEnumQuality(99), 9);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(99), 4);

    // A document whose page-order default is not among its values: the DEVMODE's page order
    // without a text is kept, and the tree writer cannot write it.
    const modeltest::InstalledPrinter changed = modeltest::InstallChangedModel(L"QW4000",
        { { "<supportedValue>BACK_TO_FRONT</supportedValue>\n        <defaultValue>FRONT_TO_BACK</defaultValue>",
            "<defaultValue>BACK_TO_FRONT</defaultValue>" } });
    ASSERT_EQ(changed.error, plat::ERROR_SUCCESS);
    const std::unique_ptr<PrinterConfig> badDefault = modeltest::OpenConfig(changed.name);
    PlotDevMode unknownOrder = header;
    unknownOrder.pageOrder = 9;
    const JobSettings kept(*badDefault, unknownOrder);
    EXPECT_EQ(static_cast<int>(kept.getPageOrder()->getComputedValue()), 9);
    EXPECT_THROW(kept.toTree(), ConstructionFailure);
}

} // namespace

class FamilyLog : public modeltest::ModelTest { };

TEST_F(FamilyLog, LinesThroughTheLoggingLibrary)
{
    if (std::getenv(kChild)) {
        LogEverything();
        return;
    }
    plat::test::TempRoot root;
    // The families' lines and the settings' own; the printer configuration's are left out.
    static const std::regex conversions("^ <Data [Mm]odel( :: Converter :: [A-Za-z]+)?> .*");
    static const std::regex kept("^ <DataModel(: JobSettings upgrade template done: for the )?> ([A-Za-z]+Settings[: "
                                 "]|An invalid value|Unknown).*");
    std::string text;
    for (const std::string& line :
        dmtest::ChildLogLines(root, std::string(kChild) + "=1", "FamilyLog.LinesThroughTheLoggingLibrary"))
        if (line == "<child failed>" || std::regex_match(line, kept) || std::regex_match(line, conversions))
            text += line + "\n";
    EXPECT_EQ(text,
        " <DataModel> jobSettings: load of job settings cannot be done.1\n"
        " <DataModel> JobSettings \"Unknown enumeration value for dm::CEnumerations::PAGEORDER_ENUM [SIDEWAYS]\n"
        " <DataModel: JobSettings upgrade template done: for the > Unknown enumeration value for "
        "dm::CEnumerations::DESTINATION_ENUM [PIVTRAY_LOGIN_NAME]\n"
        " <DataModel> jobSettings: load of job settings cannot be done.1\n"
        " <DataModel: JobSettings upgrade template done: for the > Unknown enumeration value for "
        "dm::CEnumerations::DESTINATION_ENUM [SOMEWHERE]\n"
        " <DataModel> LayoutSettings: load of layout settings cannot be done.1\n"
        " <DataModel> LayoutSettings \"Unknown enumeration value for dm::CEnumerations::SCALE_STRATEGY_ENUM "
        "[SIDEWAYS]\n"
        " <DataModel> MediaSettings: load of media settings cannot be done.1\n"
        " <DataModel> MediaSettings \"Unknown enumeration value for dm::CEnumerations::MEDIA_TYPE_ENUM [SIDEWAYS]\n"
        " <DataModel> OriginalSettings: load of original settings cannot be done.1\n"
        " <DataModel> OriginalSettings \"Unknown enumeration value for dm::CEnumerations::PRINT_AREA_ENUM "
        "[SIDEWAYS]\n"
        " <DataModel> ImageSettings: load of image settings cannot be done.1\n"
        " <DataModel> ImageSettings \"Unknown enumeration value for dm::CEnumerations::COLOR_MODE_ENUM [SIDEWAYS]\n"
        " <DataModel> FinishingSettings: load of finishing settings cannot be done.1\n"
        " <DataModel> FinishingSettings \"Unknown enumeration value for dm::CEnumerations::MEDIA_DEPOSIT_ENUM "
        "[SIDEWAYS]\n"
        " <DataModel> JobSettings: the logged user cannot be retrieved.1\n"
        " <DataModel> MediaSettings: Adding dynamic media types to filtered static ones.1\n"
        // Nothing loaded: the DEVMODE's ANY_LOADED preset and the FROM_CATALOG default are not offered.
        " <DataModel> An invalid value has been set.1\n"
        " <Data model> An Insupported resolution value as input123\n"
        " <Data model> An unsupported resolution value as input77\n"
        " <Data model> A not supported color feel value as input9\n"
        " <Data model> An Insupported rendering intent value as input7\n"
        " <Data Model :: Converter :: ConvertEnumQualityToMotorEnumQuality> An unsupported quality mode value as "
        "input99\n"
        // The number logged is the quality used, not the code.
        " <Data Model :: Converter :: ConvertMotorEnumQualityToEnumQuality> An unsupported quality mode value as "
        "input4\n"
        " <DataModel> An invalid value has been set.1\n"
        " <DataModel> JobSettings \"Unknown enumeration value for dm::CEnumerations::PAGEORDER_ENUM [9]\n");
}
