/*
 * Tests the two device-capability exports of the driver library, the one that takes a printer and
 * the one for the spooler, against fixed values, hand-made DEVMODE bytes and the shipped models.
 * Expected paper sizes come from paperconf, and expected copies, resolutions and colour from
 * xmllint, so both tools must be installed. Most list queries are made twice, without a buffer for
 * the count and then with one for the contents. Where writing past the end matters, the buffer is
 * larger than needed and filled with a marker that must survive.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "DeviceCapabilities.h"
#include "MuiTestSupport.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/TaggedRegistryValue.h"

namespace {

using muitest::MuiTest;
// Cast so that it compares with the unsigned answers without a signedness mismatch.
constexpr plat::DWORD kError = static_cast<plat::DWORD>(GDI_ERROR);

// A DEVMODE of the driver's layout: 220 public bytes and the private part with its marks.
std::vector<plat::BYTE> DriverDevMode(plat::WORD extra = 3780)
{
    // The buffer is 4000 bytes long whatever extra says; only the declared size changes. A test
    // can thus leave the marks in memory but place them beyond the declared end.
    std::vector<plat::BYTE> bytes(220 + 3780, 0);
    auto put16 = [&](std::size_t at, plat::WORD v) { std::memcpy(&bytes[at], &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    // Offsets 64, 68 and 70 are the DEVMODE's specification version, public size and private size.
    put16(64, 0x0401);
    put16(68, 220);
    put16(70, extra);
    // Stored as a 32-bit number, so on a little-endian machine the byte at 220 is 'O', not 'M'.
    put32(220, ('M' << 24) | ('R' << 16) | ('V' << 8) | 'O');
    put32(224, 1);
    put16(308, 2404);
    // Four 32-bit flags, all on. The spooler test clears the ones at 404 and 408 to turn off ANSI
    // and architectural names.
    for (std::size_t at : {400, 404, 408, 412})
        put32(at, 1);
    return bytes;
}

// A view of the vector's own bytes, valid only while the vector lives and keeps its size.
const plat::DEVMODEW* AsDevMode(const std::vector<plat::BYTE>& bytes)
{
    return reinterpret_cast<const plat::DEVMODEW*>(bytes.data());
}

// Fetches both exports anew for each test and adds printers that have been through the initialise
// event.
class CapsTest : public MuiTest {
protected:
    void SetUp() override
    {
        MuiTest::SetUp();
        m_caps = Export<PFN_DrvDeviceCapabilitiesEx>("DrvDeviceCapabilitiesEx");
        m_spooler = Export<PFN_DrvSplDeviceCapsEx>("DrvSplDeviceCapsEx");
    }
    // Geo id 0 matches no nation row, so the event stores the default filter whatever the locale
    // of the test machine. The variable is needed only while the event runs and is removed again,
    // so that it does not reach later code.
    std::wstring Printer(const std::string& model)
    {
        ::setenv("QEL_LOCALE_GEOID", "0", 1); // every page-size family on but additional Asian
        const std::wstring name = AddPrinter(plat::FromUtf8(model), model);
        Export<PFN_DrvPrtEvent>("DrvPrtEvent")(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0);
        ::unsetenv("QEL_LOCALE_GEOID");
        return name;
    }
    // Asks for the count, then for the names, and expects the same count both times. The size
    // passed is in characters, not bytes or slots. Each name is read from the start of its slot up
    // to its terminating zero.
    std::vector<std::wstring> SpoolerNames(const plat::DEVMODEW* devMode)
    {
        const plat::DWORD count = m_spooler(nullptr, nullptr, DC_PAPERNAMES, nullptr, 0, devMode);
        std::vector<wchar_t> slots(std::size_t(count) * PaperNameSlot);
        EXPECT_EQ(m_spooler(nullptr, nullptr, DC_PAPERNAMES, slots.data(), static_cast<plat::DWORD>(slots.size()),
                      devMode),
            count);
        std::vector<std::wstring> names;
        for (plat::DWORD i = 0; i < count; ++i)
            names.emplace_back(slots.data() + i * PaperNameSlot);
        return names;
    }

    PFN_DrvDeviceCapabilitiesEx m_caps { nullptr };
    PFN_DrvSplDeviceCapsEx m_spooler { nullptr };
};

TEST_F(CapsTest, FixedAnswers)
{
    const std::wstring name = Printer("QW4000");
    plat::PrinterHandle printer;
    ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
    // Pairs of capability code and answer, asked with neither a buffer nor a DEVMODE. Codes 8, 9
    // and 10 therefore give the driver's own figures: 220 public bytes, 3780 private bytes and
    // version 0x0401.
    const std::pair<plat::WORD, plat::DWORD> rows[] = {
        {1, 0x1890F}, {6, 0}, {7, 0}, {12, 0}, {15, 0}, {19, 0}, {25, 0}, {26, 0}, {27, 0}, {28, 0}, {30, 0},
        {31, 0}, {33, 0}, {8, 220}, {9, 3780}, {10, 0x0401}, {11, 0x0214}, {17, 90}, {22, 1}, {0, kError},
        {20, kError}, {21, kError}, {23, kError}, {24, kError}, {34, kError}, {35, kError}, {0x4FFF, kError},
    };
    for (const auto& [code, answer] : rows)
        EXPECT_EQ(m_caps(printer.get(), nullptr, code, nullptr, nullptr), answer) << code;
    // Filled with 'x' beforehand, so that the one zero written can be told from a buffer left
    // untouched.
    wchar_t dependencies[2] = {L'x', L'x'};
    EXPECT_EQ(m_caps(printer.get(), nullptr, 14, dependencies, nullptr), 0u);
    // No dependent files: an empty text, one zero character and nothing beyond it.
    EXPECT_EQ(dependencies[0], L'\0');
    EXPECT_EQ(dependencies[1], L'x');
    EXPECT_EQ(m_caps(printer.get(), nullptr, 14, nullptr, nullptr), 0u);
}

// The DEVMODE carries values that differ from the defaults, 1000 for 3780 and 0x0402 for 0x0401,
// so the answers show that they were read from it. Its 220 + 1000 declared bytes reach beyond all
// the marks.
TEST_F(CapsTest, DevModeCodesReadOnlyTheDriversOwn)
{
    const std::wstring name = Printer("QW4000");
    plat::PrinterHandle printer;
    ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
    auto own = DriverDevMode(1000);
    // The bytes 02 04 are 0x0402 in little-endian order.
    std::memcpy(&own[64], "\x02\x04", 2);
    EXPECT_EQ(m_caps(printer.get(), nullptr, 9, nullptr, AsDevMode(own)), 1000u);
    EXPECT_EQ(m_caps(printer.get(), nullptr, 10, nullptr, AsDevMode(own)), 0x0402u);
    auto foreign = DriverDevMode();
    foreign[220] = 'X';
    EXPECT_EQ(m_caps(printer.get(), nullptr, 9, nullptr, AsDevMode(foreign)), 3780u);
    // Marks beyond the size the header declares are not read.
    auto shortOne = DriverDevMode(80);
    // The header declares 220 + 80 = 300 bytes, which ends before the mark at 308, so the answer
    // is the default 3780 and not 80.
    EXPECT_EQ(m_caps(printer.get(), nullptr, 9, nullptr, AsDevMode(shortOne)), 3780u);
}

// Per shipped model: the lists agree in length, and the sizes of the formats the paper
// library knows are those it gives (points, converted to tenths of a millimetre).
TEST_F(CapsTest, PaperListsPerModel)
{
    // Maps the first word of a paper name to paperconf's name for it. Papers not listed here are
    // skipped in the size comparison.
    const std::map<std::string, std::string> paperconfName = {{"A0", "a0"}, {"A1", "a1"}, {"A2", "a2"},
        {"A3", "a3"}, {"A4", "a4"}, {"A", "letter"}, {"B", "11x17"}, {"C", "csheet"}, {"D", "dsheet"},
        {"E", "esheet"}};
    // Counts the sizes really compared, so that the test cannot pass merely because no name
    // matched.
    int compared = 0;
    for (const char* model : {"QW4000", "QW7000", "RCX700", "RMX1050", "TC52"}) {
        SCOPED_TRACE(model);
        const std::wstring name = Printer(model);
        plat::PrinterHandle printer;
        ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
        const plat::DWORD count = m_caps(printer.get(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
        ASSERT_GT(count, 0u);
        ASSERT_NE(count, kError);
        EXPECT_EQ(m_caps(printer.get(), nullptr, 2, nullptr, nullptr), count);
        EXPECT_EQ(m_caps(printer.get(), nullptr, 3, nullptr, nullptr), count);
        EXPECT_EQ(m_caps(printer.get(), nullptr, 0x5000, nullptr, nullptr), count);
        // Each buffer has spare room at the end holding a marker: one element for names,
        // identifiers and families, one pair for sizes. The checks after the calls show that
        // nothing was written there.
        std::vector<wchar_t> names(count * PaperNameSlot + 1, L'#');
        std::vector<plat::WORD> ids(count + 1, 0xBEEF);
        std::vector<plat::LONG> sizes(2 * count + 2, -7);
        std::vector<std::uint32_t> families(count + 1, 0xBEEF);
        ASSERT_EQ(m_caps(printer.get(), nullptr, DC_PAPERNAMES, names.data(), nullptr), count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, 2, ids.data(), nullptr), count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, 3, sizes.data(), nullptr), count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, 0x5000, families.data(), nullptr), count);
        EXPECT_EQ(names.back(), L'#');
        EXPECT_EQ(ids.back(), 0xBEEF);
        EXPECT_EQ(sizes.back(), -7);
        EXPECT_EQ(families.back(), 0xBEEFu);
        for (plat::DWORD i = 0; i < count; ++i) {
            EXPECT_GE(ids[i], 258) << "258 + the format id";
            const std::string paper = plat::ToUtf8(names.data() + i * PaperNameSlot);
            // "A0 841x1189 mm" becomes "A0". A name without a space is kept whole, because substr
            // accepts npos as a length.
            const std::string shortName = paper.substr(0, paper.find(' '));
            const auto known = paperconfName.find(shortName);
            EXPECT_TRUE(families[i] <= 2 || families[i] == 100 || families[i] == 101) << families[i];
            if (known == paperconfName.end())
                continue;
            std::istringstream points(plat::test::CaptureShell("paperconf -s -p " + known->second));
            double width = 0, length = 0;
            ASSERT_TRUE(points >> width >> length) << known->second;
            // An inch is 72 points or 254 tenths of a millimetre. A4's width of 595 points becomes
            // about 2099, within the tolerance of 1 from the nominal 2100.
            EXPECT_NEAR(sizes[2 * i], width * 254.0 / 72.0, 1.0) << paper;
            EXPECT_NEAR(sizes[2 * i + 1], length * 254.0 / 72.0, 1.0) << paper;
            ++compared;
        }
        const plat::DWORD resolutions = m_caps(printer.get(), nullptr, 13, nullptr, nullptr);
        std::vector<plat::LONG> dpi(2 * resolutions);
        m_caps(printer.get(), nullptr, 13, dpi.data(), nullptr);
        // Resolutions come as pairs, horizontal then vertical, and the two are expected to be
        // equal.
        for (plat::DWORD i = 0; i < resolutions; ++i)
            EXPECT_EQ(dpi[2 * i], dpi[2 * i + 1]);
        EXPECT_GE(m_caps(printer.get(), nullptr, 18, nullptr, nullptr), 1u);
        // The extents are the smallest and the largest width and length of the paper sizes.
        plat::LONG minWidth = sizes[0], minLength = sizes[1], maxWidth = sizes[0], maxLength = sizes[1];
        // The first paper has already seeded all four extremes, so the loop starts at the second.
        for (plat::DWORD i = 1; i < count; ++i) {
            minWidth = std::min(minWidth, sizes[2 * i]);
            maxWidth = std::max(maxWidth, sizes[2 * i]);
            minLength = std::min(minLength, sizes[2 * i + 1]);
            maxLength = std::max(maxLength, sizes[2 * i + 1]);
        }
        // An extent packs the width into the low 16 bits and the length into the high 16 bits,
        // both signed.
        const auto points = [](plat::DWORD packed) {
            return std::pair<plat::LONG, plat::LONG>(
                static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16));
        };
        const plat::DWORD minExtent = m_caps(printer.get(), nullptr, 4, nullptr, nullptr);
        const plat::DWORD maxExtent = m_caps(printer.get(), nullptr, 5, nullptr, nullptr);
        // A smallest length of 0 is expected to be answered as 182.
        EXPECT_EQ(points(minExtent), std::make_pair(minWidth, minLength == 0 ? 182 : minLength));
        // The length must fit a signed 16-bit half: 32767 passes unchanged, while 40000, or a
        // value of 0 or less, is expected as 32767.
        EXPECT_EQ(points(maxExtent), std::make_pair(maxWidth, maxLength > 0 && maxLength < 32768 ? maxLength : 32767));
    }
    // Over all five models together, at least six sizes must have been checked against paperconf.
    EXPECT_GT(compared, 5);
}

// Per shipped model, with every page-size family shown: each paper's unit family by its name.
// ISO A and B, JIS, the Japanese and the additional Asian formats are metric (1), ANSI and
// architectural ones inch (2), the others (DIN C, photo, poster, other) neither (0).
TEST_F(CapsTest, PaperUnitFamiliesFollowEachFormat)
{
    const std::pair<std::uint32_t, std::vector<std::string>> families[] = {
        { 1, { "A0", "A1", "A2", "A3", "A4", "SRA0", "SRA2", "A3+", "A2+", "B0", "B1-700", "B1", "B2-700", "B2", "B3",
                 "B3-350", "B4", "B4-350", "JIS B0", "JIS B1", "JIS B2", "JIS B3", "JIS B4", "JIS B5", "891mm",
                 "880mm", "800mm", "660mm", "625mm", "440mm", "430x620 mm", "880x1210 mm", "860x1210 mm",
                 "620x880 mm", "460x620 mm", "440x620 mm", "440x594 mm", "310x440 mm", "230x310 mm" } },
        { 2, { "E", "D", "C", "B", "A", "E+", "D+", "C+", "B+", "A+", "42\"", "30\"", "21\"", "15\"", "ANSI F",
                 "ARCH E2+", "ARCH E3+", "Legal", "Super B" } },
        { 0, { "DIN C0", "DIN C1", "DIN C2", "DIN C3", "DIN C4", "6x8 in", "8x10 in", "10x12 in", "14x17 in",
                 "16x20 in", "20x24 in", "300x900 mm", "600x800 mm", "10x15 in", "12x16 in", "13x22 in", "18x22 in",
                 "Poster 20x30 in", "Poster 30x40 in", "Poster 44x62 in" } },
    };
    // Turns the table round, from family with names to name with family, for the look-up per
    // paper.
    std::map<std::string, std::uint32_t> familyOf;
    for (const auto& [family, names] : families)
        for (const std::string& name : names)
            familyOf[name] = family;
    std::set<std::string> seen;
    for (const char* model : {"QW4000", "QW7000", "RCX700", "RMX1050", "TC52"}) {
        SCOPED_TRACE(model);
        const std::wstring name = Printer(model);
        // Replaces the filter that the initialise event stored. It names four groups more than
        // that event writes (DIN, photo, other and poster), so papers of those groups would be
        // listed as well.
        TaggedRegistryValue all(L"PageSizeFilter");
        for (const wchar_t* group : {L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS",
                 L"PSF_JAPAN", L"PSF_ADDASIAN", L"PSF_DIN", L"PSF_PHOTO", L"PSF_OTHER", L"PSF_POSTER"})
            all.SetBool(group, 1);
        WriteTaggedValue(name.c_str(), nullptr, all);
        plat::PrinterHandle printer;
        ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
        const plat::DWORD count = m_caps(printer.get(), nullptr, DC_PAPERNAMES, nullptr, nullptr);
        ASSERT_GT(count, 0u);
        std::vector<wchar_t> names(count * PaperNameSlot);
        std::vector<std::uint32_t> answers(count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, DC_PAPERNAMES, names.data(), nullptr), count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, 0x5000, answers.data(), nullptr), count);
        for (plat::DWORD i = 0; i < count; ++i) {
            const std::string paper = plat::ToUtf8(names.data() + i * PaperNameSlot);
            // Cut at " (" and not at the first space, because names such as "JIS B1" or "ARCH E2+"
            // contain spaces themselves.
            const std::string shortName = paper.substr(0, paper.find(" ("));
            const auto known = familyOf.find(shortName);
            // A paper missing from the table fails the test, so a format added to a model needs an
            // entry there.
            ASSERT_NE(known, familyOf.end()) << paper;
            EXPECT_EQ(answers[i], known->second) << paper;
            seen.insert(shortName);
        }
    }
    // The models together list metric and inch formats, well beyond the first seven formats.
    std::set<std::uint32_t> answered;
    // The expected families can stand for the answers here, because the loop above has compared
    // the two for each paper.
    for (const std::string& name : seen)
        answered.insert(familyOf[name]);
    EXPECT_EQ(answered, (std::set<std::uint32_t> { 1, 2 })) << "no model ships DIN C, photo or poster formats";
    EXPECT_GT(seen.size(), 20u);
}

// Per shipped model, the answers that come straight from the settings document, against the
// document as xmllint reads it: maximum copies, the resolutions with a number, the colour device.
TEST_F(CapsTest, AnswersFromTheSettingsDocument)
{
    // Builds an XPath that matches elements by local name, whatever their namespace. The extra
    // slash put in front makes it start with "//", so "workflow/copies/maxValue" is found at any
    // depth. The texts are split at white space into a list.
    auto query = [](const std::string& model, const std::string& path) {
        std::string xpath;
        std::istringstream steps(path);
        for (std::string step; std::getline(steps, step, '/');)
            xpath += "/*[local-name()=\"" + step + "\"]";
        // Error output is discarded, so a failed query simply gives an empty list; the checks on
        // the copies and the resolutions catch that.
        std::istringstream out(plat::test::CaptureShell("xmllint --xpath " + muitest::Quote("/" + xpath + "/text()")
            + " " + muitest::Quote(muitest::ModelDocument(model).string()) + " 2>/dev/null"));
        std::vector<std::string> values;
        for (std::string value; out >> value;)
            values.push_back(value);
        return values;
    };
    for (const char* model : {"QW4000", "QW7000", "RCX700", "RMX1050", "TC52"}) {
        SCOPED_TRACE(model);
        const std::wstring name = Printer(model);
        plat::PrinterHandle printer;
        ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);

        const auto copies = query(model, "workflow/copies/maxValue");
        // Exactly one value must match, or the comparison with its first entry would prove little.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(m_caps(printer.get(), nullptr, 18, nullptr, nullptr), std::stoul(copies[0]));

        std::vector<plat::LONG> expected;
        // "RES_600dpi" has 10 characters: the prefix takes 4 and the suffix 3, leaving the 3
        // digits "600". The length check demands at least one character between them, and values
        // of another form are left out.
        for (const std::string& value : query(model, "resolutionInDpi/supportedValue"))
            if (value.rfind("RES_", 0) == 0 && value.size() > 7 && value.compare(value.size() - 3, 3, "dpi") == 0)
                expected.push_back(std::stol(value.substr(4, value.size() - 7)));
        ASSERT_FALSE(expected.empty());
        const plat::DWORD count = m_caps(printer.get(), nullptr, 13, nullptr, nullptr);
        std::vector<plat::LONG> pairs(2 * count);
        ASSERT_EQ(m_caps(printer.get(), nullptr, 13, pairs.data(), nullptr), count);
        std::vector<plat::LONG> answered;
        for (plat::DWORD i = 0; i < count; ++i)
            answered.push_back(pairs[2 * i]);
        // Compares the order as well as the values, so the driver must list resolutions as the
        // document does.
        EXPECT_EQ(answered, expected);

        const auto modes = query(model, "colorMode/supportedValue");
        const bool color = std::find(modes.begin(), modes.end(), "COLOR") != modes.end();
        EXPECT_EQ(m_caps(printer.get(), nullptr, 32, nullptr, nullptr), color ? 1u : 0u);
    }
}

// Added directly and not through Printer, so the initialise event does not run for it. The list
// codes answer 0 entries, while the maximum number of copies stays 1.
TEST_F(CapsTest, WithoutASettingsDocumentTheDefaults)
{
    const std::wstring name = AddPrinter(L"Broken", "NoSuchModel");
    plat::PrinterHandle printer;
    ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
    // The last two rows are packed extents with a width of 0 in the low half and a length of 257
    // or 914 in the high half.
    const std::pair<plat::WORD, plat::DWORD> rows[] = {
        {2, 0}, {3, 0}, {13, 0}, {16, 0}, {29, 0}, {0x5000, 0}, {18, 1}, {32, 0}, {4, 257u << 16}, {5, 914u << 16}};
    for (const auto& [code, answer] : rows)
        EXPECT_EQ(m_caps(printer.get(), nullptr, code, nullptr, nullptr), answer) << code;
}

TEST_F(CapsTest, SpoolerNamesByDevModeFlags)
{
    EXPECT_EQ(SpoolerNames(nullptr).size(), 28u) << "no printer, no DEVMODE: ISO, ANSI, inch and JIS";
    auto foreign = DriverDevMode();
    // Clears the low byte of the 2404 stored at 308, which leaves 2304. The DEVMODE no longer
    // counts as the driver's, and the full list of 28 comes back as if none were given.
    foreign[308] = 0;
    const auto all = SpoolerNames(AsDevMode(foreign));
    ASSERT_EQ(all.size(), 28u);
    EXPECT_EQ(all.front(), L"A0 841x1189 mm");
    EXPECT_EQ(all[18], L"A+  9x12 in");
    EXPECT_EQ(all[19], L"42\"");
    EXPECT_EQ(all.back(), L"JIS B5 182x257 mm");

    auto own = DriverDevMode();
    // Eight bytes cover the two flags at 404 and 408; those at 400 and 412 stay on.
    std::memset(&own[404], 0, 8); // no ANSI, no architectural
    const std::uint32_t on = 1;
    std::memcpy(&own[1076], &on, 4); // millimetre rolls
    const auto some = SpoolerNames(AsDevMode(own));
    // Nine ISO names, five JIS and four millimetre rolls make 18. With ANSI and architectural
    // names gone, JIS B1 directly follows the ISO names at index 9, and the millimetre rolls stand
    // last in place of the inch ones.
    ASSERT_EQ(some.size(), 9u + 5u + 4u);
    EXPECT_EQ(some[9], L"JIS B1 728x1030 mm");
    EXPECT_EQ(some.back(), L"440mm");

    // The 3220 declared bytes contain all the marks and flags, yet the DEVMODE is not used. The
    // other export is less strict and accepts 1000 private bytes.
    auto shortExtra = DriverDevMode(3000);
    EXPECT_EQ(SpoolerNames(AsDevMode(shortExtra)).size(), 28u) << "the spooler path wants the whole private part";
    // Code 2, which the printer export answers, is an error on this path.
    EXPECT_EQ(m_spooler(nullptr, nullptr, 2, nullptr, 0, nullptr), kError);
}

// Only whole 64-character slots within the size the spooler gives are written.
TEST_F(CapsTest, SpoolerNamesStayWithinTheGivenSize)
{
    // No room at all, one character short of a slot, exactly one slot, and three slots with 10
    // characters over. The expected counts are 0, 0, 1 and 3.
    for (plat::DWORD size : {0u, 63u, 64u, 3u * 64u + 10u}) {
        std::vector<wchar_t> buffer(4 * PaperNameSlot, L'#');
        const plat::DWORD written = m_spooler(nullptr, nullptr, DC_MEDIAREADY, buffer.data(), size, nullptr);
        EXPECT_EQ(written, size / PaperNameSlot) << size;
        // Checks from the end of the last whole slot, not from the given size: for 202 characters
        // that is index 192, so a partly written fourth name would be noticed.
        for (std::size_t i = (size / PaperNameSlot) * PaperNameSlot; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], L'#') << "size " << size << " index " << i;
    }
}

} // namespace
