#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Loader.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "registry/RegistryUnitsService.h"
#include "settings/BackchannelService.h"

namespace fs = std::filesystem;
using vexa::BackchannelService;

namespace {

const fs::path kBccomDir = fs::path(QEL_TEST_BIN_DIR) / "bccom";

using Line = std::map<std::string, std::string>;

// The data-model placeholder and the back-channel stand-in in a folder of their own, the
// placeholder loaded as the data-model library of that folder.
class Installation {
public:
    // StandIn copies the working library, MissingExport copies a different one under the same file
    // name, and NoLibrary copies none, so connect meets each case at the same path.
    enum Library { StandIn, MissingExport, NoLibrary };

    // With a folder length, the folder's path has exactly that many characters.
    // The user's "Units" value (of no printer) is stored as 1, unless told otherwise (-1: none).
    explicit Installation(Library library = StandIn, std::size_t folderLength = 0, int units = 1)
        : m_folder(FolderOfLength(m_root.path(), folderLength)), m_trace(m_root.path() / "trace.txt")
    {
        // The store must be ready before the units value is written to it below.
        if (plat::InitStore() != plat::ERROR_SUCCESS)
            throw std::runtime_error("no store");
        // A negative number leaves the value unwritten, which differs from storing 0.
        if (units >= 0)
            RegistryUnitsService(L"", nullptr).WriteFlag(units);
        fs::create_directories(m_folder);
        fs::copy_file(kBccomDir / "placeholder" / "qelkpx2dm.so", m_folder / "qelkpx2dm.so");
        if (library == StandIn)
            fs::copy_file(kBccomDir / "qelkpx2bccom.so", m_folder / "qelkpx2bccom.so");
        if (library == MissingExport)
            fs::copy_file(kBccomDir / "missing-export" / "qelkpx2bccom.so", m_folder / "qelkpx2bccom.so");
        ::setenv("QEL_BCCOM_STANDIN_TRACE", m_trace.c_str(), 1);
        // The name asked for ends in .dll while the copied file ends in .so, so the load relies on
        // plat::LoadLibraryExW to find the one by the other.
        const std::wstring path = plat::FromUtf8((m_folder / "qelkpx2dm.dll").string());
        m_dataModel = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!m_dataModel)
            throw std::runtime_error("placeholder did not load");
    }
    ~Installation()
    {
        // The destructor body runs before the members are destroyed, so the library is released
        // while m_root still exists.
        plat::FreeLibrary(m_dataModel);
        ::unsetenv("QEL_BCCOM_STANDIN_TRACE");
    }

    const fs::path& folder() const { return m_folder; }

    // The lines the stand-in wrote, each split into its fields (field "call" holds the name).
    std::vector<Line> Trace() const
    {
        std::vector<Line> lines;
        // A trace file that was never created simply yields no lines, which is how tests see that
        // the library was not called.
        std::ifstream in(m_trace);
        std::string text;
        while (std::getline(in, text)) {
            Line line;
            std::istringstream fields(text);
            std::string field;
            std::getline(fields, field, '\t');
            line["call"] = field;
            while (std::getline(fields, field, '\t')) {
                // Splits at the first equals sign, so a value may itself contain one:
                // "timeout=30000" becomes key "timeout" with value "30000". A field without the
                // sign is stored under its own text as both key and value.
                const auto eq = field.find('=');
                line[field.substr(0, eq)] = field.substr(eq + 1);
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    // Builds a path of an exact length out of folder names of at most 51 characters, since a
    // single name may not be arbitrarily long. Length 0 asks for a plain short folder instead.
    static fs::path FolderOfLength(const fs::path& root, std::size_t length)
    {
        if (length == 0)
            return root / "drv";
        const std::size_t rootLength = root.string().size();
        // Room is needed for at least the separator and one character after the root.
        if (length < rootLength + 2)
            throw std::runtime_error("folder too short");
        std::size_t needed = length - rootLength - 1; // after root and '/'
        fs::path folder = root;
        // Each round adds a separator and 50 letters, 51 characters in all. With a root of 20 and
        // a length of 258, needed starts at 237 and falls through 186, 135 and 84 to 33; 20 + 4 *
        // 51 + 1 + 33 is 258 again. The loop stops between 1 and 51, so the last name is never
        // empty.
        while (needed > 51) {
            folder /= std::string(50, 'd');
            needed -= 51;
        }
        return folder / std::string(needed, 'd');
    }

    // Must stay the first member: m_folder and m_trace are initialised from its path, and members
    // are initialised in the order of declaration.
    plat::test::TempRoot m_root;
    fs::path m_folder;
    fs::path m_trace;
    plat::HMODULE m_dataModel { nullptr };
};

// Whether the back-channel library is loaded now. Under ThreadSanitizer a library once loaded
// stays mapped after its last release, so there the answer says nothing of this connect: the
// checks then rest on the library's trace, which records every call that reached it.
bool BackchannelLoaded()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return plat::GetModuleHandleW(L"qelkpx2bccom.dll") != nullptr;
#endif
}

// The capacity is the size of the whole field in UTF-16 units; the result is a wide string, so it
// can be compared with wide literals.
std::wstring Field(const char16_t* field, std::size_t capacity)
{
    return plat::ReadUtf16Field(field, capacity);
}

} // namespace

// The inner block ends the service while the installation still stands, so the trace can be read
// once with the result alive and once after it was given back.
TEST(BackchannelService, SendsTheRequestReadsTheResultAndHasItFreed)
{
    Installation installation;
    {
        BackchannelService service;
        service.timeout = 30000;
        service.dataFlags = 0x3f | 0x200;
        service.expectedModel = 61;
        service.languageCode = 5;
        service.setProtocol(0);
        // The last character lies outside the basic plane and takes two UTF-16 units, so the name
        // also tests the conversion of surrogate pairs.
        service.setPrinterName(L"Plotter \u00dcbergr\u00f6\u00dfe \U0001F5A8");
        ASSERT_EQ(service.connect(L"printer.example"), 8);

        const BackchannelResult* result = service.result();
        // ASSERT leaves the test at once, unlike EXPECT, so it is used wherever later lines follow
        // a pointer or index into an array.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Field(result->printerAddress, 128), L"printer.example");
        EXPECT_EQ(result->printerModel, 61);
        EXPECT_EQ(Field(result->controllerVersion, 24), L"standin 1.0");
        EXPECT_EQ(result->printerState, 2);
        ASSERT_EQ(result->statusCodeCount, 2);
        EXPECT_EQ(result->statusCodes[1]->category, 3);
        EXPECT_EQ(result->statusCodes[1]->code, 4);
        ASSERT_EQ(result->mediaCount, 2);
        const BackchannelMedia& media = *result->mediaCatalog[0];
        EXPECT_EQ(Field(media.mediaTypeName, 128), L"Plain paper 75 g");
        EXPECT_EQ(media.mediaFlags, 0x1001);
        ASSERT_EQ(media.attributes().size(), 2u);
        EXPECT_EQ(media.attributes().rbegin()->first, u"photo");
        EXPECT_EQ(media.attributes().at(u"photo").at(u"low"), u"300");
        ASSERT_EQ(media.standardCutLengthCount, 2);
        EXPECT_EQ(*media.standardCutLengths[0], 118900);
        ASSERT_EQ(result->feederCount, 1);
        ASSERT_NE(result->feeders[0]->loadedMedia, nullptr);
        EXPECT_EQ(result->feeders[0]->loadedMedia->mediaTypeCode, 54);
        ASSERT_EQ(result->finisherNameCount, 2);
        EXPECT_EQ(BackchannelStringView(result->finisherNames[0]->name), std::u16string_view(u"DIN fold"));
        EXPECT_EQ(result->stampingStatus, 1);
        EXPECT_EQ(result->finisherValue, -1); // start values stay where nothing was written
        EXPECT_EQ(result->inkLevels[4], 0xffff);

        const auto trace = installation.Trace();
        // One line only: nothing may be deleted while the service still holds the result.
        ASSERT_EQ(trace.size(), 1u);
        const Line& sent = trace[0];
        EXPECT_EQ(sent.at("call"), "connect");
        EXPECT_EQ(sent.at("host"), "printer.example");
        // The trace writes numbers in decimal, so the flags 0x3f and 0x200 appear together as 575.
        EXPECT_EQ(sent.at("dataFlags"), std::to_string(0x23f));
        EXPECT_EQ(sent.at("timeout"), "30000");
        EXPECT_EQ(sent.at("expectedModel"), "61");
        EXPECT_EQ(sent.at("language"), "5");
        EXPECT_EQ(sent.at("moduleDir"), installation.folder().string() + "/");
        EXPECT_EQ(sent.at("vrt"), "qelkpx2vrt.dll");
        EXPECT_EQ(sent.at("ping"), "qelkpx2bcnet.dll");
        EXPECT_EQ(sent.at("fenz"), "qelkpx2fenzbc.dll");
        // The literal is split after \x9c and \x9f because the b and e that follow are hex digits
        // and would otherwise be read as part of the escape.
        EXPECT_EQ(sent.at("printer"), "Plotter \xc3\x9c" "bergr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x96\xa8");
    }
    const auto trace = installation.Trace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1].at("call"), "RemoteDelete");
    // The counts equal those of the result read above, showing that the filled structure, not an
    // empty one, reached RemoteDelete.
    EXPECT_EQ(trace[1].at("media"), "2");
    EXPECT_EQ(trace[1].at("feeders"), "1");
    EXPECT_EQ(trace[1].at("status"), "2");
    EXPECT_EQ(trace[1].at("folds"), "2");
}

// Each row names a protocol and the switches it must send. Protocol 2 sets none of them, and in
// row 3 anyModel makes the model go out as 0 although 27 was set.
TEST(BackchannelService, ProtocolFlagsAndExpectedModel)
{
    Installation installation;
    struct Row {
        std::uint32_t protocol;
        bool anyModel;
        std::uint32_t trux, vrt, http, fenz, model;
    } rows[] = {
        { 0, false, 1, 0, 0, 0, 27 },
        { 1, false, 0, 1, 0, 0, 27 },
        { 2, false, 0, 0, 0, 0, 27 },
        { 3, true, 0, 0, 0, 1, 0 },
        { 4, false, 0, 0, 1, 0, 27 },
    };
    for (const Row& r : rows) {
        BackchannelService service;
        service.timeout = 2000;
        service.expectedModel = 27;
        service.anyModel = r.anyModel;
        service.setProtocol(r.protocol);
        ASSERT_EQ(service.connect(L"10.0.0.1"), 8) << r.protocol;
        // The last line is this round's connect: the service is still alive, and the RemoteDelete
        // of the round before was written earlier.
        const Line sent = installation.Trace().back();
        EXPECT_EQ(sent.at("useTrux"), std::to_string(r.trux)) << r.protocol;
        EXPECT_EQ(sent.at("useZarn"), "0") << r.protocol;
        EXPECT_EQ(sent.at("useVrt"), std::to_string(r.vrt)) << r.protocol;
        EXPECT_EQ(sent.at("httpOnly"), std::to_string(r.http)) << r.protocol;
        EXPECT_EQ(sent.at("useFenz"), std::to_string(r.fenz)) << r.protocol;
        EXPECT_EQ(sent.at("expectedModel"), std::to_string(r.model)) << r.protocol;
        EXPECT_EQ(sent.at("printer"), "");
    }
}

// Only language code 17 makes connect ask for the units: a reader that returns 0 turns it into 16,
// and 1 leaves it at 17. Code 5 is sent without asking, and with no reader 17 stays as it is.
TEST(BackchannelService, LanguageCodeAndTheUnitsValue)
{
    Installation installation;
    struct Row {
        std::uint32_t language;
        int units; // -1: no reader
        std::uint32_t sent;
        bool readerAsked;
    } rows[] = {
        { 17, 0, 16, true },
        { 17, 1, 17, true },
        { 5, 0, 5, false },
        { 17, -1, 17, false },
    };
    for (const Row& r : rows) {
        BackchannelService service;
        service.timeout = 40000;
        service.languageCode = r.language;
        service.setPrinterName(L"P1");
        // Only the address matters; the reader checks that it receives the very handle set on the
        // service.
        int marker = 0;
        service.printerHandle = &marker;
        bool asked = false;
        if (r.units >= 0) {
            service.unitsReader = [&](const std::wstring& name, void* handle) {
                asked = true;
                EXPECT_EQ(name, L"P1");
                EXPECT_EQ(handle, &marker);
                return static_cast<std::uint32_t>(r.units);
            };
        } else {
            service.unitsReader = nullptr;
        }
        ASSERT_EQ(service.connect(L"host"), 8);
        EXPECT_EQ(asked, r.readerAsked) << r.language << " " << r.units;
        EXPECT_EQ(installation.Trace().back().at("language"), std::to_string(r.sent)) << r.language << " " << r.units;
    }

    // A failed read leaves connect before anything is loaded or sent.
    const std::size_t before = installation.Trace().size();
    {
        BackchannelService service;
        service.timeout = 40000;
        // languageCode is left at its start value here, and the reader is still expected to be
        // asked.
        service.unitsReader = [](const std::wstring&, void*) -> std::uint32_t { throw std::runtime_error("registry"); };
        EXPECT_THROW(service.connect(L"host"), std::runtime_error);
        EXPECT_FALSE(BackchannelLoaded());
        EXPECT_EQ(service.result(), nullptr);
    }
    // Read after the service is destroyed, so this also shows that its destructor sent nothing.
    EXPECT_EQ(installation.Trace().size(), before);
}

// Unless the caller replaces it, the "Units" value comes from the registry services.
TEST(BackchannelService, TheUnitsValueComesFromTheRegistry)
{
    struct Row {
        int stored;
        const char* sent;
    } rows[] = { { 0, "16" }, { 1, "17" }, { 2, "17" } };
    // The language code is not set, so the rows depend on its start value. Stored 0 sends 16,
    // while 1 and 2 both send 17: only zero switches the code.
    for (const Row& r : rows) {
        // A new installation for each row, because its constructor is what writes the stored
        // value.
        Installation installation(Installation::StandIn, 0, r.stored);
        BackchannelService service;
        service.timeout = 40000;
        ASSERT_EQ(service.connect(L"host"), 8);
        EXPECT_EQ(installation.Trace().back().at("language"), r.sent) << r.stored;
    }

}

// The address field holds 128 UTF-16 units with its terminating zero, so 127 is the longest host
// accepted and 128 the first refused.
TEST(BackchannelService, HostsThatDoNotFitAreRefusedWithoutLoading)
{
    Installation installation;
    const std::wstring longest(127, L'h');
    struct Row {
        std::wstring host;
        std::int32_t expected;
    } rows[] = {
        { L"", 6 },
        { std::wstring(128, L'h'), 6 },
        { std::wstring(200, L'h') + L"x", 6 },
        { std::wstring(L"good\0evil", 9), 6 },
        { std::wstring(126, L'h') + L"\U0001F5A8", 6 }, // 128 UTF-16 units
    };
    for (const Row& r : rows) {
        BackchannelService service;
        service.timeout = 30000;
        EXPECT_EQ(service.connect(r.host), r.expected);
        EXPECT_EQ(service.result(), nullptr);
        EXPECT_FALSE(BackchannelLoaded());
    }
    // By now the services of the loop are destroyed, so a stray RemoteDelete would show up here as
    // well.
    EXPECT_TRUE(installation.Trace().empty());

    BackchannelService service;
    service.timeout = 30000;
    ASSERT_EQ(service.connect(longest), 8);
    EXPECT_EQ(Field(service.result()->printerAddress, 128), longest);
}

// The codes come back from connect as they are, including one above 16 bits, and in all three
// cases the result still has to be given back.
TEST(BackchannelService, ResultCodesPassUnchanged)
{
    Installation installation;
    struct Row {
        std::uint32_t timeout, flags, protocol;
        const wchar_t* host;
        std::int32_t expected;
    } rows[] = {
        { 30000, 127, 0, L"offline-plotter", 1 },
        { 0, 127, 0, L"plotter", 7 },
        { 40000, 128, 4, L"plotter", 0x10006 },
    };
    for (const Row& r : rows) {
        {
            BackchannelService service;
            service.timeout = r.timeout;
            service.dataFlags = r.flags;
            service.setProtocol(r.protocol);
            EXPECT_EQ(service.connect(r.host), r.expected) << plat::ToUtf8(r.host);
            if (r.expected == 0x10006) {
                const BackchannelResult* result = service.result();
                ASSERT_NE(result->accountingConfiguration, nullptr);
                // The length is passed along, so the comparison does not depend on a terminating
                // zero in the buffer.
                EXPECT_EQ(std::string(result->accountingConfiguration, result->accountingConfigurationLength),
                    "<accounting/>");
            }
        }
        // Stands outside the inner block because the line is written only when the service is
        // destroyed.
        EXPECT_EQ(installation.Trace().back().at("call"), "RemoteDelete");
    }
}

// The failure comes from connect, not from constructing the service, and leaves no result behind.
// The trace is read after the inner block, so it covers the destructor too.
TEST(BackchannelService, MissingLibraryOrExportFailsCleanly)
{
    for (auto library : { Installation::NoLibrary, Installation::MissingExport }) {
        Installation installation(library);
        {
            BackchannelService service;
            service.timeout = 30000;
            EXPECT_THROW(service.connect(L"plotter"), vexa::ConstructionFailure);
            EXPECT_EQ(service.result(), nullptr);
        }
        EXPECT_TRUE(installation.Trace().empty()); // never called, nothing to delete
    }
}

TEST(BackchannelService, ModuleFolderThatDoesNotFitIsRefused)
{
    // The folder with its '/' and the terminating zero must fit 260 UTF-16 units.
    {
        // 258 characters, the added separator and the terminating zero make exactly 260, the
        // largest that fits; the 259 used below makes 261.
        Installation installation(Installation::StandIn, 258);
        ASSERT_EQ(installation.folder().string().size(), 258u);
        BackchannelService service;
        service.timeout = 30000;
        EXPECT_EQ(service.connect(L"plotter"), 8);
        EXPECT_EQ(installation.Trace().front().at("moduleDir"), installation.folder().string() + "/");
    }
    {
        Installation installation(Installation::StandIn, 259);
        ASSERT_EQ(installation.folder().string().size(), 259u);
        BackchannelService service;
        service.timeout = 30000;
        EXPECT_THROW(service.connect(L"plotter"), vexa::ConstructionFailure);
        // The length must be refused before the library is loaded, not merely before it is called.
        EXPECT_FALSE(BackchannelLoaded());
        EXPECT_TRUE(installation.Trace().empty());
    }
}
