// The printer models' settings documents in data/printers: valid against the XSD,
// read and written back unchanged, plausible and covering the range of models.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DocumentLines.h"
#include "dm/Binding.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace LtXmlLib20;
using dm::CEnumerations;

namespace {

namespace fs = std::filesystem;

// The path is built from the QEL_SOURCE_DIR macro, so the tests read the documents in the source
// tree whatever directory they are started from.
const fs::path kPrinters = fs::path(QEL_SOURCE_DIR) / "data" / "printers";
const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/datamodel/schema/tests/printerSettings.xsd";

// Makes a path one shell word, so that spaces in it do not split the command line. Nothing inside
// is escaped, so the text itself must hold no single quote.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Collects the files directly in kPrinters whose extension is exactly ".xml"; subdirectories are
// not entered. A directory without such files gives an empty vector, so a test that loops over the
// result passes without checking anything unless it asserts on the size.
std::vector<fs::path> ShippedDocuments()
{
    std::vector<fs::path> out;
    for (const fs::directory_entry& e : fs::directory_iterator(kPrinters)) {
        if (e.path().extension() == ".xml")
            out.push_back(e.path());
    }
    // Directory iteration has no specified order. Sorting gives the same sequence on each run,
    // which keeps the failure traces and the document pairs comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each caller a fresh root, so nothing read from one document can reach a test of another.
// The second-read test uses this as its reference.
CSmartPtr<dm::CPrinterSettings> Load(const fs::path& path)
{
    CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    root->FromXmlFile(plat::FromUtf8(path.string()));
    return root;
}

// Copies a library list into a vector of plain values. The decay strips the reference and const
// that dereferencing the iterator yields, as a vector cannot hold such element types. The copy can
// be searched and compared after the list expression has ended.
template <class List> auto Values(const List& list)
{
    return std::vector<std::decay_t<decltype(*list.begin())>>(list.begin(), list.end());
}

// Linear search that works both on the library's lists and on vectors. An empty list contains
// nothing, so the result is then false.
template <class List, class V> bool Contains(const List& list, V value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

TEST(PrinterDocuments, ValidLoadedAndWrittenBackUnchanged)
{
    plat::test::TempRoot root;
    const std::vector<fs::path> docs = ShippedDocuments();
    // Without documents the loops below would have nothing to compare.
    ASSERT_FALSE(docs.empty());
    std::string all;
    for (const fs::path& doc : docs)
        all += " " + Quote(doc.string());
    // One run checks all documents together: xmllint returns non-zero as soon as one of them is
    // invalid, and --nonet keeps it from fetching anything over the network. Its messages are
    // discarded, so a failure here does not say which document is wrong.
    EXPECT_EQ(plat::test::RunShell("xmllint --noout --nonet --schema " + Quote(kXsd) + all + " 2>/dev/null"), 0);

    std::string written;
    for (const fs::path& doc : docs) {
        SCOPED_TRACE(doc.filename().string());
        CSmartPtr<dm::CPrinterSettings> settings = Load(doc);
        // The file is named after the model it describes.
        EXPECT_EQ(
            plat::ToUtf8(CEnumerations::PRINTER_MODEL_ENUMToString(settings->GetFixedSettings()->GetPrinterModel())),
            doc.stem().string());
        // The output keeps the document's file name but goes to the temporary directory, so the
        // source tree is not modified and the outputs do not overwrite each other.
        const std::string out = (root.tmp() / doc.filename()).string();
        settings->ToXmlFile(plat::FromUtf8(out));
        written += " " + Quote(out);
        // Canonical form evens out attribute order, quoting and the two spellings of an empty
        // element, but keeps the white space between elements. The writer must therefore reproduce
        // the indentation of the document too.
        const std::string original = plat::test::CaptureShell("xmllint --c14n " + Quote(doc.string()));
        // If xmllint failed for both files, two empty outputs would compare as equal; this stops
        // that from counting as a match.
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(plat::test::CaptureShell("xmllint --c14n " + Quote(out)), original);
    }
    // The written files are validated as a second batch, after the loop has produced them.
    EXPECT_EQ(plat::test::RunShell("xmllint --noout --nonet --schema " + Quote(kXsd) + written + " 2>/dev/null"), 0);
}

// A root that already holds one model's document and reads another keeps nothing of the first:
// optional children, optional values and list items of the first read are gone.
TEST(PrinterDocuments, ASecondReadIntoTheSameRootKeepsOnlyTheSecondDocument)
{
    const std::vector<fs::path> docs = ShippedDocuments();
    // A single document would leave no pair to try, and the test would pass without a second read.
    ASSERT_GE(docs.size(), 2u);
    // Ordered pairs are tried, because what could be left over depends on which document came
    // first. Three documents give six pairs: A then B is a different case from B then A.
    for (const fs::path& second : docs) {
        // The expected text comes from a root that has read only this document, so any remainder
        // of the first one shows up as a difference.
        const std::wstring alone = Load(second)->ToXml();
        for (const fs::path& first : docs) {
            if (first == second)
                continue;
            SCOPED_TRACE(first.filename().string() + " then " + second.filename().string());
            CSmartPtr<dm::CPrinterSettings> root = Load(first);
            root->FromXmlFile(plat::FromUtf8(second.string()));
            EXPECT_EQ(root->ToXml(), alone);
        }
    }
}

TEST(PrinterDocuments, CoverTheRangeOfModels)
{
    std::set<int> protocols;
    std::set<int> models;
    bool monoFolderAndStacker = false;
    bool colourRollsAndSheetTray = false;
    for (const fs::path& doc : ShippedDocuments()) {
        CSmartPtr<dm::CPrinterSettings> settings = Load(doc);
        CSmartPtr<dm::CFixedSettings> fixed = settings->GetFixedSettings();
        CSmartPtr<dm::CEditableSettings> editable = settings->GetEditableSettings();
        // insert reports false when the model is already in the set, so two files describing the
        // same model fail at the second one.
        EXPECT_TRUE(models.insert(fixed->GetPrinterModel()).second) << doc << ": a second document of the model";
        protocols.insert(fixed->GetBackchannelProtocol());
        const bool colour = Contains(
            *editable->GetImage()->GetColorMode()->GetSupportedValue(), CEnumerations::COLOR_MODE_ENUM_COLOR);
        const bool folder = Contains(*editable->GetFinishing()->GetMediaDeposit()->GetSupportedValue(),
            CEnumerations::MEDIA_DEPOSIT_ENUM_FOLDER);
        const bool stacker = Contains(
            *editable->GetFinishing()->GetFoldDeposit()->GetSupportedValue(), CEnumerations::FOLD_DEPOSIT_ENUM_STACKER);
        // The conditions must meet in one document; a folder in one and a stacker in another do
        // not count. The flag stays true once a document has set it.
        monoFolderAndStacker |= !colour && folder && stacker;
        // A colour model with two rolls and one tray satisfies this; two rolls without a tray, or
        // one roll with a tray, does not.
        colourRollsAndSheetTray |= colour && fixed->GetNumberOfRolls() >= 2 && fixed->GetNumberOfTrays() >= 1;
    }
    EXPECT_TRUE(monoFolderAndStacker);
    EXPECT_TRUE(colourRollsAndSheetTray);
    // Each of these protocols must occur in at least one document. NONE is not demanded here,
    // although documents may use it.
    for (auto protocol : { CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_VRT, CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_ZARN,
             CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_FENZ, CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_TRUX }) {
        EXPECT_TRUE(protocols.count(protocol))
            << plat::ToUtf8(CEnumerations::BACKCHANNEL_PROTOCOL_ENUMToString(protocol));
    }
}

// Every setting's default is one of its allowed values or within its range.
TEST(PrinterDocuments, DefaultsAreAllowedValues)
{
    for (const fs::path& doc : ShippedDocuments()) {
        // Works on the text of the document instead of the generated classes, so one loop covers
        // settings of every type by comparing strings, independently of how the classes read them.
        const dmtest::DocumentLines lines = dmtest::DocumentLines::FromFile(doc.string());
        int settings = 0;
        for (const dmtest::ElementSpan& e : lines.Elements()) {
            if (e.leaf)
                continue;
            std::vector<std::string> supported;
            std::map<std::string, std::string> values;
            for (const dmtest::ElementSpan& child : lines.Children(e.path)) {
                // supportedValue may repeat and is collected in order. The other leaf children go
                // into a map by name, where a repeated name would keep only its last text.
                if (child.name == "supportedValue")
                    supported.push_back(lines.LeafText(child));
                else if (child.leaf)
                    values[child.name] = lines.LeafText(child);
            }
            // A defaultValue child is what marks an element as a setting. Grouping elements have
            // none and are neither checked nor counted.
            if (!values.count("defaultValue"))
                continue;
            ++settings;
            std::string dflt = values["defaultValue"];
            if (dflt.empty() && e.name == "alignment")
                dflt = "CENTER"; // the schema default
            // A setting with a list is checked against the list, otherwise against its range. One
            // with neither is only counted.
            if (!supported.empty()) {
                EXPECT_TRUE(Contains(supported, dflt)) << doc.filename() << " " << e.path << ": " << dflt;
                // A set drops repeats: the values A, B, A give a set of two against a list of
                // three, which fails.
                EXPECT_EQ(std::set<std::string>(supported.begin(), supported.end()).size(), supported.size())
                    << doc.filename() << " " << e.path << " lists a value twice";
            } else if (values.count("minValue")) {
                // Both bounds are inclusive. If maxValue is missing, the map supplies an empty
                // string and std::stoi throws, which fails the test.
                const int lo = std::stoi(values["minValue"]);
                const int hi = std::stoi(values["maxValue"]);
                const int value = std::stoi(dflt);
                EXPECT_LE(lo, value) << doc.filename() << " " << e.path;
                EXPECT_LE(value, hi) << doc.filename() << " " << e.path;
            }
        }
        // The terms add up to 74, and the comparison adds one more when the document has the
        // optional bindingEdgeForPunch element, giving 75. The count catches settings that the
        // loop skipped, which would otherwise go unchecked without notice.
        EXPECT_EQ(
            settings, 3 + 6 + 12 + 4 + 21 + 16 + 12 + (lines.Text().find("bindingEdgeForPunch") != std::string::npos))
            << doc.filename();
    }
}

// Every media deposit a document offers has its finishing preset among the offered presets, or
// the document offers CUSTOM: the finishing preset follows the media deposit, and a deposit
// without a preset to follow would be refused.
TEST(PrinterDocuments, EveryMediaDepositHasAFinishingPreset)
{
    using D = CEnumerations;
    // Needs an entry for each media deposit that occurs in a document without CUSTOM; a deposit
    // missing here fails the test below. For example, a document offering FOLDER must also offer
    // FOLD_DELIVERED.
    const std::map<D::MEDIA_DEPOSIT_ENUM, D::FINISHING_PRESET_ENUM> presetOf {
        { D::MEDIA_DEPOSIT_ENUM_AUTO, D::FINISHING_PRESET_ENUM_AUTO },
        { D::MEDIA_DEPOSIT_ENUM_TDT, D::FINISHING_PRESET_ENUM_TOP_DELIVERED },
        { D::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED },
        { D::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT },
        { D::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT },
        { D::MEDIA_DEPOSIT_ENUM_IRT, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT },
        { D::MEDIA_DEPOSIT_ENUM_CDT, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT },
        { D::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER, D::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER },
        { D::MEDIA_DEPOSIT_ENUM_FOLDER, D::FINISHING_PRESET_ENUM_FOLD_DELIVERED },
        { D::MEDIA_DEPOSIT_ENUM_PRINTER_DEFAULT, D::FINISHING_PRESET_ENUM_PRINTER_DEFAULT },
        { D::MEDIA_DEPOSIT_ENUM_FDT, D::FINISHING_PRESET_ENUM_FRONT_DELIVERED },
    };
    for (const fs::path& doc : ShippedDocuments()) {
        SCOPED_TRACE(doc.filename().string());
        CSmartPtr<dm::CPrinterSettings> settings = Load(doc);
        auto finishing = settings->GetEditableSettings()->GetFinishing();
        const auto presets = Values(*finishing->GetFinishingPresetID()->GetSupportedValue());
        // Offering CUSTOM satisfies the rule for the whole document, so its deposits are not
        // looked up at all.
        if (Contains(presets, D::FINISHING_PRESET_ENUM_CUSTOM))
            continue;
        for (auto deposit : Values(*finishing->GetMediaDeposit()->GetSupportedValue())) {
            const auto preset = presetOf.find(deposit);
            // Must be an ASSERT, since the next line dereferences the iterator and the end
            // iterator may not be dereferenced. It leaves the test, so later documents are not
            // looked at.
            ASSERT_NE(preset, presetOf.end()) << deposit;
            EXPECT_TRUE(Contains(presets, preset->second)) << "media deposit " << deposit;
        }
    }
}

// The fixed settings agree with the editable ones: feeders, finishers, media and widths.
TEST(PrinterDocuments, FixedSettingsAgreeWithTheEditableSettings)
{
    for (const fs::path& doc : ShippedDocuments()) {
        SCOPED_TRACE(doc.filename().string());
        CSmartPtr<dm::CPrinterSettings> settings = Load(doc);
        CSmartPtr<dm::CFixedSettings> fixed = settings->GetFixedSettings();
        CSmartPtr<dm::CEditableSettings> editable = settings->GetEditableSettings();

        int rolls = 0;
        int trays = 0;
        // Counts by the order of the enumerators: ROLL_1 to ROLL_6 are rolls, and everything from
        // TRAY_1 upwards is a tray. The sources ROLL_1, ROLL_2 and TRAY_1 give two rolls and one
        // tray. An enumerator added after TRAY_1 would count as a tray.
        for (auto source : *editable->GetMedia()->GetMediaSource()->GetSupportedValue()) {
            rolls += source >= CEnumerations::MEDIA_SOURCE_ENUM_ROLL_1
                && source <= CEnumerations::MEDIA_SOURCE_ENUM_ROLL_6;
            trays += source >= CEnumerations::MEDIA_SOURCE_ENUM_TRAY_1;
        }
        EXPECT_EQ(rolls, fixed->GetNumberOfRolls());
        EXPECT_EQ(trays, fixed->GetNumberOfTrays());

        const auto deposits = Values(*editable->GetFinishing()->GetMediaDeposit()->GetSupportedValue());
        // The optional groups are null when the document leaves them out, so each is tested before
        // its list is read.
        if (fixed->GetOptionalFinishers()) {
            for (auto finisher : *fixed->GetOptionalFinishers()->GetOptionalFinisher())
                EXPECT_TRUE(Contains(deposits, finisher)) << finisher;
        }
        // The getter throws when the value is absent, so validity has to be asked first.
        if (fixed->IsValidFallbackFinisherOnFoldOff()) {
            EXPECT_TRUE(Contains(deposits, fixed->GetFallbackFinisherOnFoldOff()));
        }
        const auto foldDeposits = Values(*editable->GetFinishing()->GetFoldDeposit()->GetSupportedValue());
        if (fixed->GetOptionalFoldDeposits()) {
            for (auto deposit : *fixed->GetOptionalFoldDeposits()->GetOptionalFoldDeposit())
                EXPECT_TRUE(Contains(foldDeposits, deposit)) << deposit;
        }
        const auto bindings = Values(*editable->GetFinishing()->GetBinding()->GetSupportedValue());
        if (fixed->GetOptionalBindingElements()) {
            for (auto binding : *fixed->GetOptionalBindingElements()->GetOptionalBindingElement())
                EXPECT_TRUE(Contains(bindings, binding)) << binding;
        }
        // A folder belongs with a foldable width and fold settings; no folder, no fold settings.
        const bool folder = Contains(deposits, CEnumerations::MEDIA_DEPOSIT_ENUM_FOLDER);
        // This is an equivalence: a width without a folder fails just as a folder without a width
        // does.
        EXPECT_EQ(fixed->IsValidMaxFoldableWidthInInch(), folder);
        // NOT_APPLICABLE must be offered exactly when there is no folder, so a model with a folder
        // may not list it.
        EXPECT_EQ(Contains(foldDeposits, CEnumerations::FOLD_DEPOSIT_ENUM_NOT_APPLICABLE), !folder);
        if (folder) {
            EXPECT_LE(fixed->GetMaxFoldableWidthInInch(), fixed->GetMaxPrinterWidthInInch());
        }

        const auto media = Values(*editable->GetMedia()->GetMediaTypeID()->GetSupportedValue());
        // Both exclusion lists are checked alike: excluding a media type makes sense only if the
        // model offers it. An absent list adds nothing.
        std::vector<CEnumerations::MEDIA_TYPE_ENUM> excluded;
        if (fixed->GetNonFoldableMediaTypes()) {
            for (auto type : *fixed->GetNonFoldableMediaTypes()->GetNonFoldableMediaType())
                excluded.push_back(type);
        }
        if (fixed->GetNonTDTableMediaTypes()) {
            for (auto type : *fixed->GetNonTDTableMediaTypes()->GetNonTDTableMediaType())
                excluded.push_back(type);
        }
        for (auto type : excluded)
            EXPECT_TRUE(Contains(media, type)) << plat::ToUtf8(CEnumerations::MEDIA_TYPE_ENUMToString(type));
        // The controller's media ids come only with the controller's protocol.
        EXPECT_EQ(bool(fixed->GetVRTMediaTypeMapping()),
            fixed->GetBackchannelProtocol() == CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_VRT);
        if (fixed->GetVRTMediaTypeMapping()) {
            for (CSmartPtr<dm::CVRTMediaTypeIDToMediaType> pair :
                *fixed->GetVRTMediaTypeMapping()->GetVRTMediaTypeIDToMediaType())
                EXPECT_TRUE(Contains(media, pair->GetMediaTypeID()));
        }

        // An inch is 25400 microns, so a 36 inch printer accepts pages up to 914400 microns wide.
        const std::int32_t widthMicrons = fixed->GetMaxPrinterWidthInInch() * 25400;
        EXPECT_LE(editable->GetOriginal()->GetPageWidthInMicrons()->GetMaxValue(), widthMicrons);
        EXPECT_LE(editable->GetLayout()->GetCutLengthInMicrons()->GetMaxValue(),
            editable->GetOriginal()->GetPageLengthInMicrons()->GetMaxValue());
        // Each margin must be above zero and below one inch, both bounds excluded.
        for (std::int32_t margin : { fixed->GetTopMarginInMicrons(), fixed->GetBottomMarginInMicrons(),
                 fixed->GetLeftMarginInMicrons(), fixed->GetRightMarginInMicrons() }) {
            EXPECT_GT(margin, 0);
            EXPECT_LT(margin, 25400);
        }
        // Without a back channel nothing is sent over HTTPS.
        if (fixed->GetBackchannelProtocol() == CEnumerations::BACKCHANNEL_PROTOCOL_ENUM_NONE) {
            // Comparing whole vectors demands that NOT_APPLICABLE is the only value offered; one
            // more value beside it fails.
            EXPECT_EQ(Values(*editable->GetWorkflow()->GetBackchannelHTTPSMode()->GetSupportedValue()),
                std::vector<CEnumerations::YES_NO_NA_ENUM> { CEnumerations::YES_NO_NA_ENUM_NOT_APPLICABLE });
        }
    }
}
