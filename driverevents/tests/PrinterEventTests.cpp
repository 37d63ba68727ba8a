/*
 * Runs the driver's exported DrvPrtEvent against printers made for each test and checks the
 * printer data it leaves behind. Most tests follow one path: AddPrinter creates the queue with a
 * model and a location text, the event is called by printer name, and Data or DataIfAny reads the
 * stored bytes back. Locale input comes from process-wide environment variables, so it must be set
 * before the event call and stay set during it. The last test needs no printer and checks the tag
 * scanner on its own.
 */
#include <cstdlib>
#include <string>

#include "MuiTestSupport.h"
#include "PrinterEvents.h"
#include "plat/Text.h"

namespace {

using muitest::MuiTest;

// Expected bytes of a stored text. The flag matters because the event stores DriverVersion with a
// terminator and PageSizeFilter without one, and the comparisons are byte for byte.
std::vector<std::uint8_t> Utf16(const std::wstring& text, bool withTerminator)
{
    return plat::ToUtf16LeBytes(text, withTerminator);
}

// Builds the expected PageSizeFilter text: one element per family in a fixed order with nothing
// between them. Flags that begin 0, 0, 1 give
// "<PSF_ISOA>0</PSF_ISOA><PSF_ISOB>0</PSF_ISOB><PSF_ANSI>1</PSF_ANSI>" and so on. The names must
// keep the order of the flags, as the result is compared whole.
std::wstring FilterText(const std::array<int, 7>& flags)
{
    static const wchar_t* names[7] = {
        L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS", L"PSF_JAPAN", L"PSF_ADDASIAN"};
    std::wstring text;
    for (int i = 0; i < 7; ++i)
        text += std::wstring(L"<") + names[i] + L">" + std::to_wstring(flags[i]) + L"</" + names[i] + L">";
    return text;
}

// Sets the three locale variables for the lifetime of the object. The destructor removes them and
// does not bring back earlier values, so one case cannot leak its locale into the next.
class LocaleOverrides {
public:
    LocaleOverrides(int measure, int geoId, int langId)
    {
        ::setenv("QEL_LOCALE_IMEASURE", std::to_string(measure).c_str(), 1);
        ::setenv("QEL_LOCALE_GEOID", std::to_string(geoId).c_str(), 1);
        ::setenv("QEL_LOCALE_UILANGID", std::to_string(langId).c_str(), 1);
    }
    ~LocaleOverrides()
    {
        ::unsetenv("QEL_LOCALE_IMEASURE");
        ::unsetenv("QEL_LOCALE_GEOID");
        ::unsetenv("QEL_LOCALE_UILANGID");
    }
};

// One row: the locale and location text that go in, and the filter flags and language index
// expected back. The language is the stored index, not the Windows language id given in uiLangId.
struct PrinterCase {
    const char* what;
    int measure;
    int geoId;
    int uiLangId;
    const wchar_t* location;
    std::array<int, 7> filter;
    int language;
};

// Values 1 to 12 and the language, byte for byte, per locale and location text.
TEST_F(MuiTest, InitializeWritesTheDefaults)
{
    // UI language 0x0409 alone gives index 17 in the first row, while the same language with
    // LANGUAGE=8 in the location gives 1, so a tag outranks the UI language. With two tags, 2 and
    // then 100000, the expected index 9 belongs to the second.
    const PrinterCase cases[] = {
        {"U.S.", 1, 244, 0x0409, L"", {0, 0, 1, 1, 0, 0, 0}, 17},
        {"Austria, German UI", 0, 14, 0x0C07, L"Room 12", {1, 1, 1, 1, 1, 1, 0}, 1},
        {"Australia", 0, 12, 0x0C09, L"", {1, 1, 0, 1, 0, 0, 0}, 17},
        {"Germany tag 8", 0, 94, 0x0409, L"<Otag>LANGUAGE=8<", {1, 0, 0, 1, 0, 0, 0}, 1},
        {"tag 3 not a power of two", 0, 45, 0x0409, L"<O>LANGUAGE=3<", {1, 1, 0, 0, 0, 0, 1}, 1},
        {"tag 40000", 0, 61, 0x040C, L"<O>LANGUAGE=40000<", {1, 1, 0, 0, 0, 0, 0}, 17},
        {"tag 80000 Russian", 0, 203, 0x0409, L"x<O>LANGUAGE=80000<", {1, 0, 0, 1, 0, 0, 0}, 14},
        {"last tag counts", 0, 242, 0x0409, L"<O>LANGUAGE=2<<O>LANGUAGE=100000<", {1, 0, 0, 0, 0, 0, 0}, 9},
        {"Japan", 0, 122, 0x0411, L"", {1, 0, 0, 0, 0, 1, 0}, 8},
        {"Spanish (Mexico)", 0, 217, 0x080A, L"", {1, 0, 0, 0, 0, 0, 0}, 3},
        {"Catalan, unused LANGUAGE key case", 0, 193, 0x0403, L"<O>language=8<", {1, 1, 0, 1, 0, 0, 0}, 3},
        {"tag without its end", 0, 244, 0x0407, L"<O>LANGUAGE=8", {0, 0, 1, 1, 0, 0, 0}, 1},
        {"Kazakh falls to English", 0, 9999, 0x043F, L"", {1, 1, 1, 1, 1, 1, 0}, 17},
    };
    auto event = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
    ASSERT_NE(event, nullptr);
    // Numbers the printers, "Plotter 1", "Plotter 2" and on, so that no case can pass on values
    // stored by an earlier one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be a named object: a temporary would end with its statement and remove the
        // variables before the event runs.
        LocaleOverrides locale(c.measure, c.geoId, c.uiLangId);
        const std::wstring printer = AddPrinter(L"Plotter " + std::to_wstring(++n), "QW4000", L"FILE:", c.location);
        EXPECT_EQ(event(printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0), 1);
        EXPECT_EQ(Data(printer, L"DriverVersion"), Utf16(L"2.21.0", true));
        EXPECT_EQ(Data(printer, L"UpgradeInfo"), std::vector<std::uint8_t> {0});
        for (const wchar_t* flag : {L"ExcludeEmptyFeeders", L"RequireUserAuthentication", L"FeedPreference"})
            EXPECT_EQ(Data(printer, flag), std::vector<std::uint8_t> {1}) << plat::ToUtf8(flag);
        // The measure goes into Units unchanged, as a single byte.
        EXPECT_EQ(Data(printer, L"Units"), std::vector<std::uint8_t> {static_cast<std::uint8_t>(c.measure)});
        EXPECT_EQ(Data(printer, L"PageSizeFilter"), Utf16(FilterText(c.filter), false));
        EXPECT_EQ(Data(printer, L"ExpandCollapse"), std::vector<std::uint8_t> {0});
        EXPECT_EQ(Data(printer, L"StampBehavior"), std::vector<std::uint8_t> {2});
        EXPECT_EQ(Data(printer, L"Language"), std::vector<std::uint8_t> {static_cast<std::uint8_t>(c.language)});
        EXPECT_EQ(Data(printer, L"CustomDeviceCapabilityType_5048"), std::vector<std::uint8_t> {1});
        // None of the rows has a HOSTNAME tag, so the value must be absent, not merely empty.
        EXPECT_FALSE(DataIfAny(printer, L"HostName"));
    }
}

// Initializes the same printer twice and compares the two ids, then has an external tool classify
// the second one.
TEST_F(MuiTest, UniqueIdIsANewStandardUuid)
{
    auto event = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
    const std::wstring printer = AddPrinter(L"Plotter", "QW4000");
    ASSERT_EQ(event(printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0), 1);
    const auto first = Data(printer, L"UniqueID");
    ASSERT_EQ(first.size(), 37u * 2) << "36 characters and the terminator";
    ASSERT_EQ(event(printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0), 1);
    const auto second = Data(printer, L"UniqueID");
    EXPECT_NE(first, second) << "a new id replaces the earlier one";
    // Leaves out the last two bytes, the UTF-16 terminator, so that no null character gets into
    // the shell command.
    const std::string text = plat::ToUtf8(plat::FromUtf16LeBytes(second.data(), second.size() - 2));
    // The uuidparse tool must be installed where the test runs. It prints "random" for a version 4
    // UUID.
    EXPECT_EQ(plat::test::CaptureShell("uuidparse -n -o TYPE " + text), "random\n");
}

TEST_F(MuiTest, OtherEventsAndUnknownPrintersWriteNothing)
{
    auto event = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
    const std::wstring printer = AddPrinter(L"Plotter", "QW4000");
    // The list leaves out 3, the value of PRINTER_EVENT_INITIALIZE. Ignored events also answer 1,
    // so only the missing DriverVersion shows that nothing was written.
    for (int code : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(event(printer.c_str(), code, 0, 0), 1);
    EXPECT_FALSE(DataIfAny(printer, L"DriverVersion"));
    EXPECT_EQ(event(L"No Such Printer", PRINTER_EVENT_INITIALIZE, 0, 0), 1);
    EXPECT_EQ(event(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0), 1);
}

// The host name only for a printer with a back-channel (QW7000 has one, QW4000 none).
TEST_F(MuiTest, HostNameTagNeedsABackChannel)
{
    auto event = Export<PFN_DrvPrtEvent>("DrvPrtEvent");
    // The three printers separate the two conditions: back-channel and tag, tag alone,
    // back-channel alone. Only the first may get a HostName. Its location also shows two tags side
    // by side, where the first "<" ends the value and the second opens the next tag.
    const std::wstring with = AddPrinter(L"With", "QW7000", L"FILE:", L"<O>HOSTNAME=plotter.example<<O>LANGUAGE=8<");
    const std::wstring without = AddPrinter(L"Without", "QW4000", L"FILE:", L"<O>HOSTNAME=plotter.example<");
    const std::wstring languageOnly = AddPrinter(L"Language only", "QW7000", L"FILE:", L"<O>LANGUAGE=8<");
    for (const auto& printer : {with, without, languageOnly})
        ASSERT_EQ(event(printer.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0), 1);
    EXPECT_EQ(Data(with, L"HostName"), Utf16(L"plotter.example", true));
    EXPECT_FALSE(DataIfAny(without, L"HostName"));
    EXPECT_FALSE(DataIfAny(languageOnly, L"HostName"));
}

// The host program adds the printer through the event; qelplat reads the values back.
TEST_F(MuiTest, HostAddsPrinterThroughTheEvent)
{
    // Placed before the command, these assignments reach only the child process, so
    // LocaleOverrides is not needed. Language 0x0411 leads to index 8, as in the Japan row above.
    const std::string env = "QEL_LOCALE_IMEASURE=1 QEL_LOCALE_GEOID=244 QEL_LOCALE_UILANGID=0x0411 ";
    const std::string out = plat::test::CaptureShell(env + muitest::Quote(muitest::BinProgram("qeluihost"))
        + " add-printer Demo --data-file " + muitest::Quote(muitest::ModelDocument("QW4000").string()));
    EXPECT_EQ(out, "printer added: Demo, set up by the driver [DrvPrtEvent INITIALIZE: 1]\n");
    const std::string qelplat = muitest::Quote(muitest::BinProgram("qelplat")) + " data get Demo ";
    EXPECT_EQ(plat::test::CaptureShell(qelplat + "DriverVersion"), "2.21.0\n");
    EXPECT_EQ(plat::test::CaptureShell(qelplat + "Language"), "08\n");
    EXPECT_EQ(plat::test::CaptureShell(qelplat + "Units"), "01\n");
}

// The accepted form is "<O", optional further characters, ">", the key, "=", the value and a
// closing "<". The O is case-sensitive, and leaving out the ">", the "=" or the final "<" gives no
// value. When a key occurs twice, the later one counts.
TEST(LocationTagTest, Scanning)
{
    struct Row {
        const wchar_t* location;
        const wchar_t* key;
        std::optional<std::wstring> value;
    } rows[] = {
        {L"<Oany>LANGUAGE=8<", L"LANGUAGE", L"8"},
        {L"<O>HOSTNAME=h1<<O>HOSTNAME=h2<", L"HOSTNAME", L"h2"},
        {L"<o>LANGUAGE=8<", L"LANGUAGE", std::nullopt},
        {L"<O LANGUAGE=8<", L"LANGUAGE", std::nullopt},
        {L"<O>LANGUAGE8<", L"LANGUAGE", std::nullopt},
        {L"<O>LANGUAGE=", L"LANGUAGE", std::nullopt},
        {L"<O>HOSTNAME=x<", L"LANGUAGE", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(driverevents::FindLocationTag(row.location, row.key), row.value) << plat::ToUtf8(row.location);
    // A value of 300 characters is refused as a whole and not cut to a shorter one.
    const std::wstring longValue(300, L'a');
    EXPECT_FALSE(driverevents::FindLocationTag(L"<O>HOSTNAME=" + longValue + L"<", L"HOSTNAME"));
}

} // namespace
