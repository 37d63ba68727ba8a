// The deliverable bin/qelkpx2dm.so, entered through its exports only, on printers of every shipped
// model installed on a platform root of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devmode/DevMode.h"
#include "dm/CEnumerations.h"
#include "families/IJobSettings.h"
#include "foundation/LogClient.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "model/Caps.h"
#include "model/DataModel.h"
#include "model/DevModeValidation.h"
#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "plat/test/TestPrinter.h"
#include "registry/TaggedRegistryValue.h"
#include "roots/IPrintSettings.h"
#include "units/FormatService.h"
#include "units/PageSizeFiltering.h"

// The static libraries the test reads the store with log as the data-model library would.
QEL_LOG_CLIENT_MODULE_ID(16)

namespace {

namespace fs = std::filesystem;
using E = dm::CEnumerations;
using ConvertOut = plat::BOOL (*)(const plat::DEVMODEW*, const plat::DEVMODEW*, plat::DEVMODEW*, int);
using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using Validate = plat::DWORD (*)(plat::HANDLE, const plat::DEVMODEW*, plat::DEVMODEW*, vexa::PrintableArea*);
using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);
using GetClassFromHandleFn = vexa::IDataModel* (*)(plat::HANDLE);

const wchar_t* const kModels[] = { L"QW4000", L"QW7000", L"RCX700", L"RMX1050", L"TC52", L"TC76" };

fs::path ModelDocument(const std::wstring& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
}

// xmllint's answer for an XPath over the model's document, one value a line.
std::vector<std::string> Query(const fs::path& document, const std::string& path)
{
    const std::string text
        = plat::test::CaptureShell("xmllint --xpath \"" + path + "\" '" + document.string() + "' 2>/dev/null");
    std::vector<std::string> values;
    std::string current;
    for (const char c : text + "\n") {
        if (c == '\n') {
            while (!current.empty() && std::isspace(static_cast<unsigned char>(current.back())))
                current.pop_back();
            if (!current.empty())
                values.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return values;
}

std::vector<std::string> Supported(const fs::path& document, const std::string& element)
{
    return Query(document, "//*[local-name()='" + element + "']/*[local-name()='supportedValue']/text()");
}

std::string Value(const fs::path& document, const std::string& element, const std::string& child)
{
    const auto values = Query(document, "//*[local-name()='" + element + "']/*[local-name()='" + child + "']/text()");
    return values.empty() ? std::string() : values.front();
}

class DataModelLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
        const std::wstring path = plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2dm.dll");
        m_library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_library, nullptr);
        m_convertOut = Export<ConvertOut>("XWBConvertDevModeOut");
        m_convert = Export<Convert>("XWBConvertDevMode");
        m_validate = Export<Validate>("ValidateDevMode");
        m_getClass = Export<GetClassFn>("GetClass");
        m_getClassFromHandle = Export<GetClassFromHandleFn>("GetClassFromHandle");
        ASSERT_TRUE(m_convertOut && m_convert && m_validate && m_getClass && m_getClassFromHandle);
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
    static plat::DEVMODEW* Of(std::vector<std::uint8_t>& bytes)
    {
        return reinterpret_cast<plat::DEVMODEW*>(bytes.data());
    }

    static PlotDevMode Fields(const std::vector<std::uint8_t>& bytes)
    {
        PlotDevMode dm;
        std::memcpy(&dm, bytes.data(), sizeof dm);
        return dm;
    }

    // The printer's default DEVMODE through mode 4 of the conversion export.
    std::vector<std::uint8_t> DefaultDevMode(const std::wstring& printer)
    {
        std::vector<std::uint8_t> out(devmode::kTotalSize, 0);
        plat::LONG needed = static_cast<plat::LONG>(out.size());
        EXPECT_EQ(m_convert(printer.c_str(), nullptr, Of(out), &needed, 4), 1);
        EXPECT_EQ(needed, 4000);
        return out;
    }

    // A handle the test's process opened names the same printer inside the library.
    bool HandlesReachTheLibrary(plat::HANDLE printer)
    {
        std::vector<std::uint8_t> out(devmode::kTotalSize, 0);
        m_validate(printer, nullptr, Of(out), nullptr);
        return Fields(out).dmPublic.dmPaperSize != 0;
    }

    static void AdmitAllFormats(const std::wstring& printer)
    {
        TaggedRegistryValue value(vexa::PageSizeFilterValueName);
        for (const auto group : vexa::PageSizeFilterGroupNames)
            value.SetBool(std::wstring(group).c_str(), 1);
        WriteTaggedValue(printer.c_str(), nullptr, value);
    }

    plat::test::TempRoot m_root;
    plat::HMODULE m_library { nullptr };
    ConvertOut m_convertOut { nullptr };
    Convert m_convert { nullptr };
    Validate m_validate { nullptr };
    GetClassFn m_getClass { nullptr };
    GetClassFromHandleFn m_getClassFromHandle { nullptr };
};

// The data-model object, released through its interface.
struct ObjectDeleter {
    void operator()(vexa::IDataModel* object) const
    {
        if (object)
            object->Release();
    }
};
using Object = std::unique_ptr<vexa::IDataModel, ObjectDeleter>;

TEST_F(DataModelLibrary, ConvertOutCopiesWithinTheDeclaredSizes)
{
    const auto in = DevMode(220, 3780, 0x11);
    std::vector<std::uint8_t> out(4000, 0);
    EXPECT_EQ(m_convertOut(Of(in), nullptr, Of(out), 0), 1);
    EXPECT_EQ(out, in);

    // With a smaller reference, out takes the smaller private part; nothing beyond it is written.
    const auto reference = DevMode(220, 100, 0x22);
    std::vector<std::uint8_t> small(320 + 16, 0x33);
    EXPECT_EQ(m_convertOut(Of(in), Of(reference), Of(small), 1), 1);
    for (std::size_t i = 320; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0x33) << i;

    EXPECT_EQ(m_convertOut(nullptr, nullptr, Of(out), 0), 0);
    EXPECT_EQ(m_convertOut(Of(in), nullptr, nullptr, 0), 0);
}

TEST_F(DataModelLibrary, ConversionModes)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"TC52"));

    // Too small for the default: the size needed, nothing written beyond the stamped header.
    std::vector<std::uint8_t> tiny(100, 0x77);
    plat::LONG needed = 100;
    plat::SetLastError(0);
    EXPECT_EQ(m_convert(printer.c_str(), nullptr, Of(tiny), &needed, 4), 0);
    EXPECT_EQ(needed, 4000);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER));
    for (std::size_t i = 0; i < tiny.size(); ++i) {
        if (i < 66 || i >= 72) {
            EXPECT_EQ(tiny[i], 0x77) << i;
        }
    }

    needed = 0;
    EXPECT_EQ(m_convert(printer.c_str(), nullptr, nullptr, &needed, 2), 0);
    EXPECT_EQ(needed, 3968);
    EXPECT_EQ(m_convert(printer.c_str(), nullptr, nullptr, nullptr, 4), 0);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_PARAMETER));
    std::vector<std::uint8_t> out(4000, 0);
    needed = 4000;
    EXPECT_EQ(m_convert(printer.c_str(), nullptr, Of(out), &needed, 3), 0);

    // A printer that cannot be opened.
    needed = 4000;
    EXPECT_EQ(m_convert(L"no such printer", nullptr, Of(out), &needed, 4), 0);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_DATA));
    needed = 4000;
    EXPECT_EQ(m_convert(nullptr, nullptr, Of(out), &needed, 4), 0);

    // Mode 1 merges the default into a buffer of the driver's sizes.
    const auto defaults = DefaultDevMode(printer);
    std::vector<std::uint8_t> converted(4000, 0);
    needed = 4000;
    EXPECT_EQ(m_convert(printer.c_str(), Of(defaults), Of(converted), &needed, 1), 1);
    EXPECT_EQ(std::memcmp(converted.data(), defaults.data(), devmode::kCopySize), 0);
    needed = 3999;
    EXPECT_EQ(m_convert(printer.c_str(), Of(defaults), Of(converted), &needed, 1), 0);
}

// A default DEVMODE without a page to offer: no exception leaves the export.
TEST_F(DataModelLibrary, DefaultWithoutAPage)
{
    std::ifstream in(ModelDocument(L"TC52"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t element = text.find("<pageSizeID>");
    const std::size_t begin = text.find("<defaultValue>", element) + std::strlen("<defaultValue>");
    text.replace(begin, text.find("</defaultValue>", begin) - begin, "CUSTOM");
    const fs::path variant = m_root.tmp() / "custom-default.xml";
    std::ofstream(variant) << text;
    const std::wstring printer = plat::test::InstallTestPrinter(variant);
    TaggedRegistryValue filter(vexa::PageSizeFilterValueName);
    for (const auto group : vexa::PageSizeFilterGroupNames)
        filter.SetBool(std::wstring(group).c_str(), group == L"PSF_PHOTO" ? 1 : 0);
    WriteTaggedValue(printer.c_str(), nullptr, filter);

    std::vector<std::uint8_t> out(devmode::kTotalSize, 0);
    plat::LONG needed = 4000;
    plat::SetLastError(0);
    EXPECT_EQ(m_convert(printer.c_str(), nullptr, Of(out), &needed, 4), 0);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_DATA));
}

class EveryModel : public DataModelLibrary, public ::testing::WithParamInterface<const wchar_t*> {
};

// The default validates; a DEVMODE written back by print settings after a changed setting
// validates and keeps the change.
TEST_P(EveryModel, DefaultAndChangedDevModesValidate)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(GetParam()));
    const auto defaults = DefaultDevMode(printer);
    const PlotDevMode fields = Fields(defaults);
    EXPECT_EQ(fields.signature, devmode::kSignature);
    EXPECT_NE(fields.dmPublic.dmPaperSize, 0);
    EXPECT_EQ(fields.dmPublic.dmCopies, std::stoi(Value(ModelDocument(GetParam()), "copies", "defaultValue")));

    Object object(m_getClass(printer.c_str()));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->CreatePrinterConfig(false, false, false, false), nullptr);
    vexa::IPrintSettings* settings = object->CreatePrintSettings(Of(defaults));
    ASSERT_NE(settings, nullptr);
    auto* copies = settings->GetJobSettings()->getCopies();
    const int changed = std::min(copies->getMaximum(), 7);
    copies->setValue(changed);
    std::vector<std::uint8_t> written = defaults;
    settings->ToDevMode(std::as_writable_bytes(std::span(written)));
    EXPECT_EQ(Fields(written).dmPublic.dmCopies, changed);

    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
    ASSERT_TRUE(HandlesReachTheLibrary(handle.get())) << "the test's printer handle is unknown inside the library";
    std::vector<std::uint8_t> output(devmode::kTotalSize, 0);
    EXPECT_EQ(m_validate(handle.get(), Of(defaults), Of(output), nullptr), 0u);
    EXPECT_EQ(std::memcmp(output.data(), defaults.data(), devmode::kCopySize), 0);
    EXPECT_EQ(m_validate(handle.get(), Of(written), Of(output), nullptr), 0u);
    EXPECT_EQ(Fields(output).dmPublic.dmCopies, changed);
}

// Every capability answers, and agrees with the settings document (read with xmllint).
TEST_P(EveryModel, CapabilitiesAgreeWithTheDocument)
{
    const fs::path document = ModelDocument(GetParam());
    const std::wstring printer = plat::test::InstallTestPrinter(document);
    AdmitAllFormats(printer);
    Object object(m_getClass(printer.c_str()));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->CreatePrinterConfig(false, false, false, false), nullptr);

    const auto colorModes = Supported(document, "colorMode");
    EXPECT_EQ(object->CreateCaps()->HasColor(),
        std::find(colorModes.begin(), colorModes.end(), "COLOR") != colorModes.end());

    // "RES_300dpi" prints at 300 dots per inch; the automatic resolution has no number.
    std::vector<int> resolutions;
    for (const std::string& text : Supported(document, "resolutionInDpi")) {
        std::string digits;
        for (const char c : text)
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits += c;
        if (!digits.empty())
            resolutions.push_back(std::stoi(digits));
    }
    EXPECT_EQ(object->CreateCaps()->GetResolutions(), resolutions);
    const int maxCopies = std::stoi(Value(document, "copies", "maxValue"));
    EXPECT_EQ(object->CreateCaps()->GetMaxCopies(), static_cast<unsigned>(maxCopies));

    // Formats: the supported page sizes but CUSTOM and USER_DEFINED, in document order.
    std::vector<std::wstring> names;
    std::vector<FormatSize> sizes;
    for (const std::string& text : Supported(document, "pageSizeID")) {
        if (text == "CUSTOM" || text == "USER_DEFINED")
            continue;
        const StandardFormat& format
            = FormatService::GetFormat(E::FORMAT_ID_ENUMFromString(plat::FromUtf8(text).c_str()));
        names.push_back(format.GetPortraitText());
        sizes.push_back({ format.GetSizeInMicrons().width / 100, format.GetSizeInMicrons().length / 100 });
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(object->CreateCaps()->GetPaperNames(), names);
    EXPECT_EQ(object->CreateCaps()->GetPaperNumbers().size(), names.size());
    const auto& answered = object->CreateCaps()->GetPaperSizes(DelvoStrategy());
    ASSERT_EQ(answered.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_DOUBLE_EQ(answered[i].width, sizes[i].width) << i;
        EXPECT_DOUBLE_EQ(answered[i].length, sizes[i].length) << i;
    }
    auto pick = [&](auto better, double FormatSize::*member) {
        double value = sizes.front().*member;
        for (const auto& size : sizes)
            value = better(value, size.*member);
        return static_cast<int>(value);
    };
    int width = 0;
    int length = 0;
    object->CreateCaps()->GetMaxPaperSize(width, length);
    EXPECT_EQ(width, pick([](double a, double b) { return std::max(a, b); }, &FormatSize::width));
    EXPECT_EQ(length, pick([](double a, double b) { return std::max(a, b); }, &FormatSize::length));
    object->CreateCaps()->GetMinPaperSize(width, length);
    EXPECT_EQ(width, pick([](double a, double b) { return std::min(a, b); }, &FormatSize::width));
    EXPECT_EQ(length, pick([](double a, double b) { return std::min(a, b); }, &FormatSize::length));

    // Orientations and bins, as the print settings offer them.
    vexa::IPrintSettings* settings = object->CreatePrintSettings(Of(DefaultDevMode(printer)));
    ASSERT_NE(settings, nullptr);
    std::vector<std::wstring> orientations;
    for (const auto value : settings->GetOriginalSettings()->getPageOrientation()->getAllowedValues())
        orientations.push_back(E::ORIENTATION_ENUMToString(value));
    std::vector<std::wstring> documentOrientations;
    for (const std::string& text : Supported(document, "orientation"))
        documentOrientations.push_back(plat::FromUtf8(text));
    EXPECT_EQ(orientations, documentOrientations);
    const auto documentSources = Supported(document, "mediaSource");
    for (const auto source : settings->GetMediaSettings()->getMediaSource()->getAllowedValues()) {
        const std::string text = plat::ToUtf8(E::MEDIA_SOURCE_ENUMToString(source));
        EXPECT_NE(std::find(documentSources.begin(), documentSources.end(), text), documentSources.end()) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Library, EveryModel, ::testing::ValuesIn(kModels),
    [](const auto& info) { return plat::ToUtf8(info.param); });

TEST_F(DataModelLibrary, ObjectFactoriesInTheirOrder)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"QW7000"));
    EXPECT_EQ(m_getClass(nullptr), nullptr);

    Object object(m_getClass(printer.c_str()));
    ASSERT_NE(object, nullptr);
    int marker = 0;
    object->SetUserData(&marker);
    EXPECT_EQ(object->GetUserData(), &marker);

    // Without a printer configuration: the capabilities answer with a plain construction
    // failure, the print settings with PrinterConfigNeeded itself.
    try {
        object->CreateCaps();
        ADD_FAILURE() << "CreateCaps without a printer configuration";
    } catch (const vexa::PrinterConfigNeeded&) {
        ADD_FAILURE() << "PrinterConfigNeeded from CreateCaps";
    } catch (const vexa::ConstructionFailure&) {
    }
    const auto defaults = DefaultDevMode(printer);
    EXPECT_THROW(object->CreatePrintSettings(Of(defaults)), vexa::PrinterConfigNeeded);
    EXPECT_THROW(object->CreateDocumentSettings(L"job", L"/nowhere", L"doc"), vexa::ConstructionFailure);

    ASSERT_NE(object->CreatePrinterConfig(false, false, false, false), nullptr);
    vexa::IPrintSettings* first = object->CreatePrintSettings(Of(defaults));
    ASSERT_NE(first, nullptr);
    vexa::IPrintSettings* second = object->CreatePrintSettings(Of(defaults));
    ASSERT_NE(second, nullptr);
    std::vector<std::uint8_t> written = defaults;
    second->ToDevMode(std::as_writable_bytes(std::span(written)));
    EXPECT_EQ(Fields(written).signature, devmode::kSignature);

    // Short and foreign DEVMODEs are refused with the construction failure, never read beyond.
    const auto publicOnly = DevMode(220, 0, 0);
    EXPECT_THROW(object->CreatePrintSettings(Of(publicOnly)), vexa::ConstructionFailure);
    EXPECT_THROW(object->CreatePrintSettings(nullptr), vexa::ConstructionFailure);
    const auto shortPrivate = DevMode(220, 100, 0);
    EXPECT_THROW(object->CreatePrintSettings(Of(shortPrivate)), vexa::ConstructionFailure);

    // A document whose job files are missing: a construction failure.
    EXPECT_THROW(object->CreateDocumentSettings(L"job", m_root.tmp().wstring().c_str(), L"doc"),
        vexa::ConstructionFailure);

}

// An object only for a printer there is: an unknown name, a handle that is not an open printer's
// answer none, as other failures do.
TEST_F(DataModelLibrary, FactoriesAnswerNoneWithoutAPrinter)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"QW7000"));
    plat::PrinterHandle open;
    ASSERT_EQ(open.Open(printer), plat::ERROR_SUCCESS);
    plat::PrinterHandle closed;
    ASSERT_EQ(closed.Open(printer), plat::ERROR_SUCCESS);
    const plat::HANDLE stale = closed.get();
    closed.Close();
    const struct {
        const char* what;
        std::function<vexa::IDataModel*()> make;
        bool object;
    } rows[] = {
        { "installed printer", [&] { return m_getClass(printer.c_str()); }, true },
        { "null name", [&] { return m_getClass(nullptr); }, false },
        { "unknown printer", [&] { return m_getClass(L"no such printer"); }, false },
        { "empty name", [&] { return m_getClass(L""); }, false },
        { "open handle", [&] { return m_getClassFromHandle(open.get()); }, true },
        { "null handle", [&] { return m_getClassFromHandle(nullptr); }, false },
        { "closed handle", [&] { return m_getClassFromHandle(stale); }, false },
        { "made-up handle", [&] { return m_getClassFromHandle(reinterpret_cast<plat::HANDLE>(0x7777)); }, false },
    };
    for (const auto& row : rows) {
        Object object(row.make());
        EXPECT_EQ(object != nullptr, row.object) << row.what;
    }
}

// The log lines of a factory called too early, in the data model's log file.
TEST(DataModelLibraryLog, FactoriesBeforeThePrinterConfiguration)
{
    // The logging library reads its level and folder once: this needs a process of its own, as
    // CTest gives each test.
    if (plat::GetModuleHandleW(L"qelkpx2log.dll"))
        GTEST_SKIP() << "the logging library was loaded before in this process";
    plat::test::TempRoot root;
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"QW7000"));
    ::setenv("QEL_MORVO_LOG", "2", 1);
    const std::wstring path = plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2dm.dll");
    const plat::HMODULE library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library, nullptr);
    const auto getClass = reinterpret_cast<GetClassFn>(plat::GetProcAddress(library, "GetClass"));
    {
        Object object(getClass(printer.c_str()));
        ASSERT_NE(object, nullptr);
        EXPECT_THROW(object->CreateCaps(), vexa::ConstructionFailure);
        EXPECT_THROW(object->CreatePrintSettings(nullptr), vexa::PrinterConfigNeeded);
    }
    plat::FreeLibrary(library);
    ::unsetenv("QEL_MORVO_LOG");

    std::ifstream file(root.tmp() / "qel_kpx2.log", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const std::wstring log = plat::FromUtf16LeBytes(bytes.data(), bytes.size());
    const std::wstring lines[] = {
        L"<DataModel> Construction failed due to a null printer config.",
        L"<DataModel> The capabilities manager cannot be created due to a bad object construction.",
        L"<DataModel> Construction failed due to a null printer config.",
        L"<DataModel> Construction of the Print Settings failed.",
    };
    std::size_t at = 0;
    for (const std::wstring& line : lines) {
        at = log.find(line, at);
        ASSERT_NE(at, std::wstring::npos) << plat::ToUtf8(line) << "\n" << plat::ToUtf8(log);
        at += line.size();
    }
}

TEST_F(DataModelLibrary, ObjectFromAHandle)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"TC76"));
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
    ASSERT_TRUE(HandlesReachTheLibrary(handle.get())) << "the test's printer handle is unknown inside the library";
    Object object(m_getClassFromHandle(handle.get()));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->CreatePrinterConfig(false, false, false, false), nullptr);
    EXPECT_TRUE(object->CreateCaps()->HasColor());
    ASSERT_NE(object->CreatePrintSettings(Of(DefaultDevMode(printer))), nullptr);
}

// Garbage DEVMODEs of every size: the failure answers, nothing read beyond the bytes given.
TEST_F(DataModelLibrary, GarbageDevModes)
{
    const std::wstring printer = plat::test::InstallTestPrinter(ModelDocument(L"RCX700"));
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
    Object object(m_getClass(printer.c_str()));
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->CreatePrinterConfig(false, false, false, false), nullptr);

    constexpr plat::DWORD known
        = plat::DM_ORIENTATION | plat::DM_COLOR | plat::DM_COLLATE | vexa::kColorAdjustmentRepaired;
    std::mt19937 random(4000);
    for (const std::size_t size : { 72, 150, 219, 220, 400, 2623, 2624, 4000 }) {
        for (int round = 0; round < 4; ++round) {
            std::vector<std::uint8_t> input(size);
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(random());
            // Every buffer holds what its header declares (the callers' contract): even rounds
            // declare exactly their size, odd ones random sizes with the buffer grown to them.
            plat::WORD publicSize = static_cast<plat::WORD>(std::min<std::size_t>(size, 220));
            plat::WORD extra = static_cast<plat::WORD>(size - publicSize);
            if (round % 2 == 1) {
                publicSize = static_cast<plat::WORD>(random());
                extra = static_cast<plat::WORD>(random());
                input.resize(std::max<std::size_t>(size, std::size_t { publicSize } + extra), 0x5A);
            }
            const plat::WORD specVersion = 0x0401;
            std::memcpy(input.data() + 64, &specVersion, 2);
            std::memcpy(input.data() + 68, &publicSize, 2);
            std::memcpy(input.data() + 70, &extra, 2);
            std::vector<std::uint8_t> output(devmode::kTotalSize, 0);
            EXPECT_EQ(m_validate(handle.get(), Of(input), Of(output), nullptr) & ~known, 0u) << size;
            EXPECT_EQ(m_validate(nullptr, Of(input), Of(output), nullptr), 0u);
            EXPECT_THROW(object->CreatePrintSettings(Of(input)), vexa::ConstructionFailure) << size;
            plat::LONG needed = 4000;
            EXPECT_LE(m_convert(printer.c_str(), Of(input), Of(output), &needed, 1), 1) << size;
            if (round % 2 == 0) {
                EXPECT_EQ(m_convert(printer.c_str(), Of(input), Of(output), &needed, 1), 1) << size;
            }
        }
    }
}

} // namespace
