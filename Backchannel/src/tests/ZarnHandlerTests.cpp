// Handler 0x80002 with the stand-ins of the outside client libraries (bin/qelkpx2bczarn.so,
// bin/qelkpx2bcoc.so) and their printer on 127.0.0.186-190, port 80: the key callback and key
// file, the handler's rules through its interface, and whole calls through qelkpx2bccom.so.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BccomLibrary.h"
#include "bccom/BackChannelOperations.h"
#include "bccom/BackchannelRecords.h"
#include "bccom/ZARNBackchannelHandler.h"
#include "plat/test/TempRoot.h"
#include "zarnprinter/ZarnPrinter.h"
#include "uigateway/ScriptedGateway.h"

namespace fs = std::filesystem;

namespace {

#define NEED_ROOT()                                                                                      \
    if (::geteuid() != 0)                                                                                \
    GTEST_SKIP() << "the stand-in printer listens on port 80 of a loopback address: run as root"

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Key items made with openssl: a 1024-bit RSA key whose encrypted PEM has 963 characters, its
// public key, a signature value of the fixed form, the pass phrase.
const std::string& KeyItems(int which = 0)
{
    static std::string items[2];
    std::string& made = items[which];
    if (!made.empty())
        return made;
    const fs::path dir = fs::temp_directory_path() / ("zarn-keys-" + std::to_string(::getpid()) + "-" + std::to_string(which));
    fs::create_directories(dir);
    const std::string pem = (dir / "key.pem").string();
    std::string key;
    for (int attempt = 0; attempt < 40 && key.size() != 963; ++attempt) {
        if (plat::test::RunShell("openssl genrsa -traditional -des3 -passout pass:qelpass 1024 > " + pem + " 2>/dev/null") != 0)
            break;
        key = ReadAll(pem);
    }
    plat::test::RunShell("openssl pkey -in " + pem + " -passin pass:qelpass -pubout -outform DER -out " + (dir / "pub.der").string());
    const std::string spki = ReadAll(dir / "pub.der");
    std::string signature = { 0x30, 0x2d, 0x02, 0x14 };
    signature += std::string(20, '\x11');
    signature += { 0x02, 0x15, 0x00 };
    signature += std::string(20, '\x81');
    made = spki + signature + key + std::string("qelpass", 7) + std::string(1, '\0');
    fs::remove_all(dir);
    return made;
}

void WriteKeyFile(const std::string& items, mode_t mode = 0600)
{
    const fs::path path = bccom::ZarnKeyFilePath();
    fs::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, items.data(), items.size()), static_cast<ssize_t>(items.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

// A whole key file whose private key belongs to another public key.
std::string UnpairedItems()
{
    return KeyItems(0).substr(0, 162) + KeyItems(1).substr(162);
}

TEST(ZarnKeyCallback, SizesAndCopies)
{
    plat::test::TempRoot root;
    ASSERT_EQ(KeyItems().size(), 1180u);
    WriteKeyFile(KeyItems());

    std::uint32_t n[4] = {};
    EXPECT_EQ(bccom::zarnKeyCallback(nullptr, &n[0], nullptr, &n[1], nullptr, &n[2], nullptr, &n[3]), 0);
    EXPECT_EQ(std::vector<std::uint32_t>(n, n + 4), (std::vector<std::uint32_t> { 162, 47, 963, 8 }));

    struct Row {
        const char* name;
        std::array<std::uint32_t, 4> sizes;
        std::int32_t answer;
        std::array<bool, 4> copied;
    };
    const Row rows[] = {
        { "exact", { 162, 47, 963, 8 }, 0, { true, true, true, true } },
        { "fourth too small", { 162, 47, 963, 7 }, 1, { true, true, true, false } },
        { "first too small", { 161, 47, 963, 8 }, 1, { false, true, true, true } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> buffers[4];
        std::uint32_t lengths[4];
        for (int k = 0; k < 4; ++k) {
            buffers[k].assign(row.sizes[k], 0xEE);
            lengths[k] = row.sizes[k];
        }
        EXPECT_EQ(bccom::zarnKeyCallback(buffers[0].data(), &lengths[0], buffers[1].data(), &lengths[1],
                      buffers[2].data(), &lengths[2], buffers[3].data(), &lengths[3]),
            row.answer);
        std::size_t offset = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t size = (std::array<std::uint32_t, 4> { 162, 47, 963, 8 })[k];
            const bool same = buffers[k].size() >= size
                && std::string(buffers[k].begin(), buffers[k].begin() + size) == KeyItems().substr(offset, size);
            EXPECT_EQ(same, row.copied[k]) << "item " << k + 1;
            offset += size;
        }
    }
}

// The file is trusted only as a regular file of this user without group or other rights.
TEST(ZarnKeyCallback, UntrustedFileGivesZeros)
{
    plat::test::TempRoot root;
    struct Row {
        const char* name;
        mode_t mode;
        bool link;
        bool trusted;
    };
    const Row rows[] = { { "0600", 0600, false, true }, { "0644", 0644, false, false }, { "link", 0600, true, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(bccom::ZarnKeyFilePath());
        if (row.link) {
            const fs::path target = root.path() / "elsewhere";
            fs::remove(target);
            std::ofstream(target, std::ios::binary) << KeyItems();
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
            fs::create_symlink(target, bccom::ZarnKeyFilePath());
        } else {
            WriteKeyFile(KeyItems(), row.mode);
        }
        std::vector<unsigned char> one(162);
        std::vector<unsigned char> two(47), three(963), four(8);
        std::uint32_t n[4] = { 162, 47, 963, 8 };
        EXPECT_EQ(bccom::zarnKeyCallback(one.data(), &n[0], two.data(), &n[1], three.data(), &n[2], four.data(), &n[3]), 0);
        EXPECT_EQ(std::string(one.begin(), one.end()) == KeyItems().substr(0, 162), row.trusted);
        if (!row.trusted) {
            EXPECT_TRUE(std::all_of(three.begin(), three.end(), [](unsigned char c) { return c == 0; }));
        }
    }
}

TEST(ZarnModels, NamesAndUnknown)
{
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L"RMX1050"), 6);
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L"RMX3050"), 29);
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L"RCX700"), 40);
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L""), 0);
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L"rmx1050"), 0);
    EXPECT_EQ(bccom::ZarnModelCodeFromName(L"TC52"), 0); // command-protocol printers are not behind it
}

const char* const kPrinter = R"(login=0
model=RMX1050
controller=5.2.1-build-0042-with-a-long-suffix
margin=5400
accounting=1
pivtray=0
font.1=1
font.2=0
font.3=!7
font.4=1
stamp=1
state=Warning
substate=Running
status.1=MediaRequest
status.2=DoorOpened
status.3=SomethingElse
ink=80,60,40,20
feeder.1=0|Loaded|iso-a0-roll|RMX_PAPER_75g|Paper 75 g|0|1
feeder.2=1|Empty||||0|0
feeder.3=1|Opened|arch-d-roll|FILM|Film|1|0
media.1=RMX_PAPER_75g|Paper 75 g|0|1
media.2=FILM|Film|1|0
finisher.1=Folder|qelfold2107|0,0,0,0,0|Error
finisher.2=Folder|orvafold5830|1,0,1,0,1|Warning
finisher.3=Stacker|stack1|1,1,1,1,1|Error
)";

std::string With(std::string fixture, const std::string& key, const std::string& value)
{
    std::istringstream in(fixture);
    std::string out;
    bool replaced = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + "=", 0) == 0) {
            if (value != "(none)")
                out += key + "=" + value + "\n";
            replaced = true;
        } else {
            out += line + "\n";
        }
    }
    if (!replaced && value != "(none)")
        out += key + "=" + value + "\n";
    return out;
}

std::string Text(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

std::vector<std::pair<int, int>> Items(const BackchannelResult& result)
{
    std::vector<std::pair<int, int>> items;
    for (std::int32_t i = 0; i < result.statusCodeCount; ++i)
        items.emplace_back(result.statusCodes[i]->category, result.statusCodes[i]->code);
    return items;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The handler itself, made by the library's factory.
struct Handler {
    explicit Handler(const std::string& address)
        : object(bccom::CreateHandler(bccom::kTypeZarn, Wide(address), Wide(QEL_BIN_DIR)))
    {
    }
    std::unique_ptr<bccom::BackChannelOperations> object;
};

TEST(ZarnHandler, LoginAnswers)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    WriteKeyFile(KeyItems());
    struct Row {
        std::string login;
        bool paired;
        std::int32_t answer;
        std::int32_t model;
    };
    const Row rows[] = { { "0", true, 8, 6 }, { "4", true, 2, 0 }, { "2", true, 7, 0 }, { "9", true, 6, 0 },
                         { "0", false, 2, 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.login + (row.paired ? " paired" : " unpaired"));
        fs::remove(bccom::ZarnKeyFilePath());
        WriteKeyFile(row.paired ? KeyItems() : UnpairedItems());
        zarnprinter::ZarnPrinter printer("127.0.0.186", 80, With(kPrinter, "login", row.login));
        ASSERT_TRUE(printer.Ready());
        Handler handler("127.0.0.186");
        EXPECT_EQ(handler.object->OpenConnection(), row.answer);
        EXPECT_EQ(handler.object->GetPrinterModel(), row.model);
        handler.object->CloseConnection();
        const auto requests = printer.Requests();
        const bool modelAsked = std::count(requests.begin(), requests.end(), "GET model") > 0;
        EXPECT_EQ(modelAsked, row.answer == 8);
        if (!row.paired) { // refused before the printer is asked at all
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.front().rfind("HELLO QelKpx ", 0), 0u);
        }
    }
}

TEST(ZarnHandler, InterruptOnlyAfterTheOpen)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    WriteKeyFile(KeyItems());
    zarnprinter::ZarnPrinter printer("127.0.0.187", 80, kPrinter);
    ASSERT_TRUE(printer.Ready());
    Handler handler("127.0.0.187");
    std::int32_t stamp = -1;
    EXPECT_EQ(handler.object->GetDefaultStampingConfiguration(&stamp), 6); // not open yet
    EXPECT_EQ(handler.object->Interrupt(), 0);
    ASSERT_EQ(handler.object->OpenConnection(), 8);
    EXPECT_EQ(handler.object->GetDefaultStampingConfiguration(&stamp), 8);
    EXPECT_EQ(stamp, 1);
    EXPECT_EQ(handler.object->Interrupt(), 1);
    stamp = -1;
    EXPECT_EQ(handler.object->GetDefaultStampingConfiguration(&stamp), 7);
    EXPECT_EQ(stamp, 0);
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    EXPECT_EQ(handler.object->GetFeedersConfiguration(FeedersBlock(result)), 7);
    EXPECT_EQ(result.feederCount, 0);
}

// Printer states and finishers' states as the status block reads them.
TEST(ZarnHandler, StatusLevelsAndItems)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    WriteKeyFile(KeyItems());
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        std::int32_t level; // -1: left as it was
        std::vector<std::pair<int, int>> items;
    };
    const Row rows[] = {
        { "idle stopped", { { "state", "Idle" }, { "substate", "Stopped" } }, 3, { { 2, 1 }, { 3, 4 } } },
        { "busy running", { { "state", "Busy" }, { "substate", "Running" } }, 2, { { 2, 1 }, { 3, 4 } } },
        { "idle without secondary", { { "state", "Idle" }, { "substate", "" } }, -1, { { 2, 1 }, { 3, 4 } } },
        { "error", { { "state", "Error" } }, 1, { { 2, 1 }, { 3, 4 } } },
        { "two warning folders add one item", { { "state", "Idle" }, { "finisher.1", "Folder|x|0,0,0,0,0|Warning" } }, 2,
          { { 3, 4 } } },
        { "two error folders add two items", { { "state", "Idle" }, { "finisher.2", "Folder|x|0,0,0,0,0|Error" } }, 2,
          { { 2, 1 }, { 2, 1 } } },
        { "warning codes", {}, 2, { { 1, 3 }, { 3, 4 }, { 2, 1 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string fixture = kPrinter;
        for (const auto& [key, value] : row.changes)
            fixture = With(fixture, key, value);
        zarnprinter::ZarnPrinter printer("127.0.0.188", 80, fixture);
        ASSERT_TRUE(printer.Ready());
        Handler handler("127.0.0.188");
        ASSERT_EQ(handler.object->OpenConnection(), 8);
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        result.printerState = -1;
        EXPECT_EQ(handler.object->GetPrinterStatus(&result.statusCode), 8);
        EXPECT_EQ(result.printerState, row.level);
        EXPECT_EQ(Items(result), row.items);
        handler.object->CloseConnection();
        FreeBackchannelResult(&result);
    }
}

// Folder models: "orvafold…" and exactly "ORVA" are folders of kind 2, anything else is none.
TEST(ZarnHandler, FolderModels)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    WriteKeyFile(KeyItems());
    struct Row {
        const char* model;
        std::int32_t available;
    };
    for (const Row& row : { Row { "orvafold5830", 1 }, Row { "ORVA", 1 }, Row { "ORVA2", 0 }, Row { "xorvafold", 0 } }) {
        SCOPED_TRACE(row.model);
        const std::string fixture = With(With(kPrinter, "finisher.2", "(none)"), "finisher.1",
            std::string("Folder|") + row.model + "|1,0,1,0,1|Idle");
        zarnprinter::ZarnPrinter printer("127.0.0.189", 80, fixture);
        ASSERT_TRUE(printer.Ready());
        Handler handler("127.0.0.189");
        ASSERT_EQ(handler.object->OpenConnection(), 8);
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        result.finishingFlags[4] = -1;
        EXPECT_EQ(handler.object->GetFinishingConfiguration(&result.finishingFlags[0]), 8);
        EXPECT_EQ(result.finishingFlags[4], row.available);
        if (row.available) {
            EXPECT_EQ(result.finisherKind, 2);
            EXPECT_EQ((std::vector<int> { result.folderCapabilities[0], result.folderCapabilities[1],
                          result.finishingFlags[3], result.folderCapabilities[2], result.folderCapabilities[3] }),
                (std::vector<int> { 1, 0, 1, 0, 1 }));
        }
        handler.object->CloseConnection();
    }
}

// ---------------------------------------------------------------- whole calls

// The real back-channel library: the outside client library chosen, or automatic mode.
class Bccom : public bccomtest::BccomLibrary {
public:
    std::int32_t Call(const std::string& address, std::uint32_t flags, BackchannelResult& result, bool automatic,
        std::uint32_t expected, BackchannelRequest& request, std::uint32_t timeoutMs = 6000)
    {
        request = Request(flags, timeoutMs);
        request.expectedModel = expected;
        request.useZarn = automatic ? 0 : 1;
        return Connect(address, request, result);
    }
};

TEST(ZarnRefresh, FullRefreshMapsEveryBlock)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    WriteKeyFile(KeyItems());
    zarnprinter::ZarnPrinter printer("127.0.0.190", 80, kPrinter);
    ASSERT_TRUE(printer.Ready());
    Bccom bccom;
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    const BackchannelResult defaults = result;
    BackchannelRequest request {};
    ASSERT_EQ(bccom.Call("127.0.0.190", 0x27F, result, false, 6, request), 8);

    EXPECT_EQ(result.printerModel, 6);
    EXPECT_EQ(Text(result.controllerVersion), "5.2.1-build-0042-with-a");
    EXPECT_EQ(result.printSystemValue, 5);
    EXPECT_EQ((std::vector<int>(result.fontLicences, result.fontLicences + 4)),
        (std::vector<int> { 1, 0, defaults.fontLicences[2], 1 }));
    EXPECT_EQ(result.accountingAvailability, 0x10002);
    EXPECT_EQ(result.inboxStatus, 1);
    EXPECT_EQ(result.jobSettingsValue, defaults.jobSettingsValue);
    EXPECT_EQ(result.stampingStatus, 1);

    EXPECT_EQ(result.printerState, 2);
    EXPECT_EQ(Items(result), (std::vector<std::pair<int, int>> { { 1, 3 }, { 3, 4 }, { 2, 1 } }));
    EXPECT_EQ((std::vector<int>(result.inkLevels, result.inkLevels + 5)),
        (std::vector<int> { 80, defaults.inkLevels[1], 60, 40, 20 }));
    EXPECT_EQ((std::vector<int>(result.inkStates, result.inkStates + 5)),
        (std::vector<int> { 1, defaults.inkStates[1], 1, 1, 1 }));

    EXPECT_EQ(result.finishingFlags[4], 1);
    EXPECT_EQ(result.finisherKind, 2);

    EXPECT_EQ(RollFeederCount(result), 1);
    EXPECT_EQ(SheetFeederCount(result), 2);
    ASSERT_EQ(result.feederCount, 3);
    struct Feeder {
        int kind, variant, number, presence, sizeCode;
        std::string type;
        int flags;
    };
    const Feeder feeders[] = { { 1, 0, 1, 1, 1, "RMX_PAPER_75g", 0x1000 }, { 2, 1, 1, 3, 0, "", 0 },
                               { 2, 1, 2, 2, 12, "FILM", 0x1 } };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BackchannelFeeder& f = *result.feeders[i];
        EXPECT_EQ(f.feederKind, feeders[i].kind);
        EXPECT_EQ(f.feederVariant, feeders[i].variant);
        EXPECT_EQ(f.feederNumber, feeders[i].number);
        EXPECT_EQ(f.mediaPresence, feeders[i].presence);
        EXPECT_EQ(f.feederValue16, -1);
        EXPECT_EQ(f.feederValue20, -1);
        ASSERT_NE(f.loadedMedia, nullptr);
        EXPECT_EQ(f.loadedMedia->mediaSizeCode, feeders[i].sizeCode);
        EXPECT_EQ(Text(f.loadedMedia->mediaTypeId), feeders[i].type);
        EXPECT_EQ(f.loadedMedia->mediaFlags, feeders[i].flags);
    }
    ASSERT_EQ(result.mediaCount, 2);
    EXPECT_EQ(Text(result.mediaCatalog[0]->mediaTypeName), "Paper 75 g");
    EXPECT_EQ(result.mediaCatalog[0]->mediaFlags, 0x1000);
    EXPECT_EQ(Text(result.mediaCatalog[1]->mediaTypeId), "FILM");
    EXPECT_EQ(result.mediaCatalog[1]->mediaFlags, 0x1);
    bccom.Free(result);
    EXPECT_EQ(printer.Requests().back(), "BYE");
}

// Automatic mode: the outside client library's handler goes first; a refused login and an
// unsupported model move on to the next handlers (which speak HTTP to the same port: the
// printer hears their requests), a good login ends there and marks the protocol.
TEST(ZarnRefresh, AutomaticMode)
{
    NEED_ROOT();
    struct Row {
        const char* name;
        std::string login;
        std::string model;
        bool automatic;
        std::int32_t answer; // -1: anything but 8
        bool nextTried;
    };
    const Row rows[] = {
        { "login 0", "0", "RMX1050", true, 8, false },
        { "login 4", "4", "RMX1050", true, -1, true },
        { "unsupported model", "0", "RMX3050", true, -1, true },
        { "unsupported model, protocol chosen", "0", "RMX3050", false, 7, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::test::TempRoot root;
        fs::create_directories(root.tmp());
        WriteKeyFile(KeyItems());
        zarnprinter::ZarnPrinter printer("127.0.0.190", 80, With(With(kPrinter, "login", row.login), "model", row.model));
        ASSERT_TRUE(printer.Ready());
        Bccom bccom;
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        BackchannelRequest request {};
        const std::int32_t answer = bccom.Call("127.0.0.190", 0x8, result, row.automatic, 0, request, 3000);
        if (row.answer < 0) {
            EXPECT_NE(answer, 8);
        } else {
            EXPECT_EQ(answer, row.answer);
        }
        EXPECT_EQ(request.useZarn, row.answer == 8 ? 1u : row.automatic ? 0u : 1u);
        const auto requests = printer.Requests();
        const bool http = std::any_of(requests.begin(), requests.end(),
            [](const std::string& line) { return line.find("HTTP/1.") != std::string::npos; });
        EXPECT_EQ(http, row.nextTried);
        bccom.Free(result);
    }
}

// Through the data model: the preferences entry builds the printer configuration of an RMX1050
// printer connected at once (qelkpx2dm.so asks qelkpx2bccom.so with its refresh flags, automatic
// mode, the model expected); the outside library's handler answers, so the printer hears the
// whole refresh. The printer serves no accounting files, so the one notice before the dialog is
// the accounting one (code 19), not one of the connection.
TEST(ZarnRefresh, ThroughTheDataModel)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    WriteKeyFile(KeyItems());
    zarnprinter::ZarnPrinter printer("127.0.0.189", 80, kPrinter);
    ASSERT_TRUE(printer.Ready());
    const std::string bin = QEL_BIN_DIR;
    ASSERT_EQ(plat::test::RunShell(bin + "/qeluihost add-printer Plotter --data-file '" + QEL_SOURCE_DIR
                  + "/data/printers/RMX1050.xml' > /dev/null"),
        0);
    ASSERT_EQ(plat::test::RunShell(bin + "/qelplat data set Plotter HostName 127.0.0.189 --type sz"), 0);
    const fs::path trace = root.path() / "trace";
    std::ofstream(root.path() / "script") << "ui.driver = cancel\ntrace = " << trace.string() << "\n";
    // The dialog's answer comes from the script: the deliverables with the scripted gateway.
    const fs::path own = root.path() / "bin";
    uigateway_test::InstallWithScriptedGateway(own);
    const std::string out = plat::test::CaptureShell("QEL_STANDIN_SCRIPT='" + (root.path() / "script").string() + "' '"
        + (own / "qeluihost").string() + "' preferences Plotter 2>&1");
    EXPECT_EQ(out.substr(0, 15), "result: Cancel\n") << out;
    const auto requests = printer.Requests();
    for (const char* line : { "GET model", "GET feeder.count", "GET feeder.3", "GET media.count", "GET state",
             "GET finisher.count", "GET ink", "GET margin", "BYE" })
        EXPECT_NE(std::find(requests.begin(), requests.end(), line), requests.end()) << line;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().rfind("HELLO QelKpx ", 0), 0u);
    const std::string uiTrace = ReadAll(trace);
    const auto box = uiTrace.find("ui ShowMessageBox kind=0 caption=Communication error text=<BR/>The accounting "
                                  "configuration of the printer 127.0.0.189 cannot be retrieved.");
    EXPECT_NE(box, std::string::npos) << uiTrace;
    EXPECT_EQ(uiTrace.find("ui ShowMessageBox", box + 1), std::string::npos) << uiTrace;
    EXPECT_NE(uiTrace.find("OpenDriverUI"), std::string::npos) << uiTrace;
}

} // namespace
