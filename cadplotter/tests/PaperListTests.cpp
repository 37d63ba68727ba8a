/*
 * Checks the paper list that the plug-in's capabilities loader builds from a scripted printer's
 * papers. Script sets the printer's answers, Load runs the session's definition and loader, and
 * the tests compare the resulting names, codes and sizes. With orientation support a code is the
 * driver's paper number with 0x1000 for portrait or 0x2000 for landscape added. Without that
 * support, or when the printer's answers do not fit together, the driver's plain list is expected
 * instead.
 */
#include "PlotterTestSupport.h"

#include "devmode/DevMode.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

using heidi::ScriptedPrinter;
using plottertest::Host;

// Lengths around the limit of a 64-character entry with its terminator: " (Landscape)" takes 12
// characters and " (Portrait)" 11, so names of 51 and 52 characters just fit with them.
const std::wstring k51(51, L'N'), k52(52, L'M'), k60(60, L'L');

// Four papers: A4, A3 exactly as long as the maximum length, a roll a tenth of a millimetre
// longer, and one with a 60-character name.
void Script(ScriptedPrinter& p, int orientationResult = 1)
{
    p.kind = ScriptedPrinter::Kind::NewProtocol;
    p.orientationResult = orientationResult;
    p.maxLength = 4200;
    p.portraitFlag = 0x1000;
    p.landscapeFlag = 0x2000;
    // The last number of each paper is its status, used by the test of the status by name.
    p.papers = {
        { 9, L"ISO A4", 2100, 2970, 2 },
        { 8, L"ISO A3", 2970, 4200, 100 },
        { 300, L"Roll 914", 9140, 4201, 5 },
        { 301, k60, 1000, 1000, 0 },
    };
}

std::vector<std::wstring> Names(const HT_GDI_Plotter_Capabilities& c)
{
    std::vector<std::wstring> names;
    // The length search is bounded by the entry, so a name filling it completely would not be read
    // past its end.
    for (const auto& n : c.paper_names)
        names.emplace_back(n.data(), wcsnlen(n.data(), n.size()));
    return names;
}

// Owns the loader and one reference to the capabilities. Declare it after the Host: locals go in
// reverse order, so both are released while the session still exists.
struct Loaded {
    GDI_Caps_Loader* loader { nullptr };
    HT_GDI_Plotter_Capabilities* caps { nullptr };
    ~Loaded()
    {
        delete loader;
        ht_drop(caps);
    }
};

// The definition has to come first, then the loader, then the loading that fills the capabilities.
// Results go through a parameter because the ASSERT macros need a void function.
void Load(Host& host, Loaded& out)
{
    host.session->Define({});
    out.loader = host.session->NewCapsLoader();
    ASSERT_NE(out.loader, nullptr);
    ASSERT_TRUE(host.session->LoadCapabilities(*out.loader));
    out.caps = host.session->definition->get_plotter_capabilities();
    ASSERT_NE(out.caps, nullptr);
}

TEST(PlotterPapers, PapersUpToTheMaximumLengthGetLandscapeVariants)
{
    Host host;
    Script(*host.printer);
    Loaded l;
    Load(host, l);
    EXPECT_EQ(Names(*l.caps), (std::vector<std::wstring> {
                                  L"ISO A4 (Portrait)", L"ISO A4 (Landscape)", L"ISO A3 (Portrait)",
                                  L"ISO A3 (Landscape)", L"Roll 914", k60.substr(0, 52) + L" (Portrait)",
                                  k60.substr(0, 51) + L" (Landscape)" }));
    // Paper 300 is 0x12C. Its length of 4201 exceeds 4200, so it has a single entry without
    // suffix, yet still carries the portrait flag: 0x112C.
    EXPECT_EQ(l.caps->paper_codes,
              (std::vector<std::uint16_t> { 0x1009, 0x2009, 0x1008, 0x2008, 0x112C, 0x112D, 0x212D }));
    // Width and length follow each other for each entry, and the landscape entry swaps them.
    EXPECT_EQ(l.caps->paper_sizes, (std::vector<std::int32_t> { 2100, 2970, 2970, 2100, 2970, 4200, 4200, 2970, 9140,
                                                                4201, 1000, 1000, 1000, 1000 }));
}

TEST(PlotterPapers, NamesAreCutBeforeTheSuffixOnlyWhereTheEntryIsFull)
{
    Host host;
    Script(*host.printer);
    host.printer->papers = { { 1, k51, 100, 100, 0 }, { 2, k52, 100, 100, 0 } };
    Loaded l;
    Load(host, l);
    const auto names = Names(*l.caps);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], k51 + L" (Portrait)");
    EXPECT_EQ(names[1], k51 + L" (Landscape)"); // 63 characters: fits
    EXPECT_EQ(names[2], k52 + L" (Portrait)");  // 63 characters: fits
    EXPECT_EQ(names[3], k52.substr(0, 51) + L" (Landscape)");
    for (const auto& n : l.caps->paper_names)
        EXPECT_EQ(n.back(), L'\0');
}

TEST(PlotterPapers, OrientationResultMinusOneCountsAsSupported)
{
    Host host;
    Script(*host.printer, -1);
    Loaded l;
    Load(host, l);
    // Three papers with two entries each, plus the roll with one.
    EXPECT_EQ(l.caps->paper_codes.size(), 7u);
}

TEST(PlotterPapers, WithoutOrientationSupportTheDriversOwnListIsUsedFromThenOn)
{
    Host host;
    Script(*host.printer, 0);
    Loaded l;
    Load(host, l);
    EXPECT_EQ(Names(*l.caps), (std::vector<std::wstring> { L"ISO A4", L"ISO A3", L"Roll 914", k60 }));
    EXPECT_EQ(l.caps->paper_codes, (std::vector<std::uint16_t> { 9, 8, 300, 301 }));
    EXPECT_EQ(l.caps->paper_sizes.size(), 8u);
    // Asked once: a later answer does not bring the private list back.
    host.printer->orientationResult = 1;
    // A new loader on the same host: the decision for the driver's list outlives the first loader,
    // so four codes come back, not seven.
    Loaded again;
    Load(host, again);
    EXPECT_EQ(again.caps->paper_codes.size(), 4u);
}

TEST(PlotterPapers, DisagreeingCountsFallBackToTheDriversOwnList)
{
    Host host;
    Script(*host.printer);
    // Three names against four papers.
    host.printer->paperNameCount = 3;
    Loaded l;
    Load(host, l);
    EXPECT_EQ(l.caps->paper_codes, (std::vector<std::uint16_t> { 9, 8, 300, 301 }));
}

TEST(PlotterPapers, DevmodePaperCodeCarriesTheOrientation)
{
    Host host;
    Script(*host.printer);
    Loaded l;
    Load(host, l);
    struct Case {
        short code, orientation, length;
        std::uint16_t expected;
    };
    // Only a plain code with landscape orientation and a length from 1 to 4200 gets 0x2000; the
    // other plain codes get 0x1000.
    const Case cases[] = {
        { 9, 1, 2970, 0x1009 },   // portrait
        { 9, 2, 2970, 0x2009 },   // landscape within the maximum length
        { 9, 2, 4200, 0x2009 }, // at the maximum length
        { 9, 2, 4201, 0x1009 },   // longer
        { 9, 2, 0, 0x1009 },      // no length
        { 0x1009, 2, 2970, 0x1009 }, // already coded
    };
    for (const Case& c : cases) {
        plat::DEVMODEW dm {};
        dm.dmPaperSize = c.code;
        dm.dmOrientation = c.orientation;
        dm.dmPaperLength = c.length;
        EXPECT_EQ(l.loader->paper_code_from_devmode(&dm), c.expected) << c.code << "/" << c.orientation << "/" << c.length;
    }
    plat::DEVMODEW dm {};
    // The code is stored only if it equals the one asked for, and the orientation is then marked
    // as set along with the paper size.
    EXPECT_FALSE(l.loader->store_paper_code_if(0x2009, &dm, 0x1009));
    EXPECT_TRUE(l.loader->store_paper_code_if(0x2009, &dm, 0x2009));
    EXPECT_EQ(static_cast<std::uint16_t>(dm.dmPaperSize), 0x2009);
    EXPECT_EQ(dm.dmFields, plat::DM_ORIENTATION | plat::DM_PAPERSIZE);
}

TEST(PlotterPapers, PaperStatusByName)
{
    Host host;
    Script(*host.printer);
    Loaded l;
    Load(host, l);
    const std::pair<const wchar_t*, int> cases[] = {
        { L"ISO A4 (Portrait)", 0 }, // status 2
        { L"ISO A3 (Landscape)", 0 }, // status 100
        { L"Roll 914", 4 },          // status 5
        { L"Letter", 4 },            // no stored name inside
    };
    for (const auto& [name, expected] : cases) {
        // Starts at a value that no case expects, so a status left unwritten is noticed.
        int status = -1;
        EXPECT_TRUE(l.loader->paper_status_by_name(&status, name));
        EXPECT_EQ(status, expected) << std::wstring(name).size();
    }
}

TEST(PlotterPapers, FailingSizeFetchGivesTheDriversOwnSizes)
{
    Host host;
    Script(*host.printer);
    host.printer->sizesFail = true;
    Loaded l;
    host.session->Define({});
    l.loader = host.session->NewCapsLoader();
    ASSERT_NE(l.loader, nullptr);
    // Called directly, not through Load, which insists on success.
    host.session->LoadCapabilities(*l.loader);
    l.caps = host.session->definition->get_plotter_capabilities();
    EXPECT_EQ(l.caps->paper_codes, (std::vector<std::uint16_t> { 9, 8, 300, 301 }));
    EXPECT_TRUE(l.caps->paper_sizes.empty());
}

} // namespace
