/*
 * Checks which escape codes the plug-in sends to the printer driver and which reduction factors it
 * keeps from the answers. A negotiation test scripts the printer and sets the ISM and OLE quality
 * levels first, then calls Define, which negotiates at once, and finally reads the device's
 * factors or the printer's log. The log keeps growing until ClearLog, so tests that define twice
 * clear it in between. Other tests cover document start, the match notification, a null
 * definition, floating-point state and the exported factory function.
 */
#include "PlotterTestSupport.h"

#include <algorithm>
#include <cfenv>
#include <xmmintrin.h>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

using heidi::ScriptedPrinter;
using Kind = ScriptedPrinter::Kind;
using plottertest::Host;

TEST(PlotterEscapes, EveryDocumentStartAnnouncesVersionAndBuildInFiftyByteAreas)
{
    Host host;
    host.session->Define({});
    // Define has already logged its negotiation; clearing it leaves just the document escapes, two
    // for each of the two documents.
    host.printer->ClearLog();
    for (int document = 1; document <= 2; ++document) {
        host.session->StartDocument();
        EXPECT_EQ(host.session->device->documents_started, document);
    }
    const auto log = host.printer->Log();
    ASSERT_EQ(log.size(), 4u);
    const char* texts[2] = { "10.2.49.0.100", "14.02.13.1" };
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].code, i % 2 ? 6003 : 6002);
        ASSERT_EQ(log[i].input.size(), 50u);
        // The whole area is compared, so the bytes after the text must be zero, not leftovers from
        // memory.
        std::vector<std::uint8_t> expected(50, 0);
        std::memcpy(expected.data(), texts[i % 2], std::strlen(texts[i % 2]));
        EXPECT_EQ(log[i].input, expected);
        EXPECT_EQ(log[i].outSize, 0);
    }
}

TEST(PlotterEscapes, FactorsAreZeroBeforeTheFirstNegotiation)
{
    Host host;
    // No Define has run on this Host yet, so these are the device's starting values.
    EXPECT_EQ(host.device().min_reduction, 0);
    EXPECT_EQ(host.device().max_reduction, 0);
    EXPECT_EQ(host.device().fixed_reduction, 0);
}

struct Driver {
    const char* name;
    Kind kind;
    // Any nonzero answer, even a negative one such as -3, makes the plug-in go on to ask 6000;
    // zero makes it use its own level table.
    std::int32_t legacyQuality;   // 6001
    std::int32_t legacyReduction; // 6000
    int tableResult; // a legacy driver's result for 6005 (1 in its area when nonzero)
};

// Expected (minimum, maximum, OLE) per quality level 0-7, the same level for ISM and OLE.
struct Row {
    Driver driver;
    // Indexed by quality level. For the silent driver, level 2 expects minimum 4, maximum 5 and
    // OLE 5. Table rows give zeros at levels 0 and 7, which lie outside the valid 1 to 6. Rows
    // answering 6000 or 6004 repeat one triple eight times because the level plays no part there.
    std::int32_t expected[8][3];
};

// The new-protocol driver answers level n with ISM (10n+1, 10n+2) and OLE 10n+3.
const Row kRows[] = {
    { { "legacy, own tables", Kind::Legacy, 0, 0, 0 },
        { { 0, 0, 0 }, { 5, 5, 6 }, { 4, 5, 5 }, { 3, 4, 4 }, { 2, 3, 3 }, { 1, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 } } },
    { { "silent", Kind::Silent, 0, 0, 0 },
        { { 0, 0, 0 }, { 5, 5, 6 }, { 4, 5, 5 }, { 3, 4, 4 }, { 2, 3, 3 }, { 1, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 } } },
    { { "legacy 6000 answers 2", Kind::Legacy, 1, 2, 0 },
        { { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 }, { 1, 2, 1 } } },
    { { "legacy 6000 answers 7", Kind::Legacy, 1, 7, 0 },
        { { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 }, { 2, 3, 1 } } },
    { { "legacy 6000 answers 0", Kind::Legacy, -3, 0, 0 },
        { { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 }, { 4, 5, 2 } } },
    { { "new protocol, level table", Kind::NewProtocol, 0, 0, 0 },
        { { 0, 0, 0 }, { 11, 12, 13 }, { 21, 22, 23 }, { 31, 32, 33 }, { 41, 42, 43 }, { 51, 52, 53 }, { 61, 62, 63 },
            { 0, 0, 0 } } },
    { { "new protocol, 6004", Kind::NewZero, 0, 0, 0 },
        { { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 }, { 7, 8, 9 } } },
    // A failing 6005 is legacy whatever its area holds.
    { { "legacy, 6005 fails with -1 and a nonzero area", Kind::Legacy, 0, 0, -1 },
        { { 0, 0, 0 }, { 5, 5, 6 }, { 4, 5, 5 }, { 3, 4, 4 }, { 2, 3, 3 }, { 1, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 } } },
};

TEST(PlotterEscapes, QualityNegotiationByDriverKindAndLevel)
{
    for (const Row& row : kRows) {
        for (int level = 0; level < 8; ++level) {
            SCOPED_TRACE(std::string(row.driver.name) + " level " + std::to_string(level));
            Host host;
            auto& p = *host.printer;
            p.kind = row.driver.kind;
            p.legacyQuality = row.driver.legacyQuality;
            p.legacyReduction = row.driver.legacyReduction;
            p.legacyTableResult = row.driver.tableResult;
            // Levels 1 to 6 sit at indices 0 to 5. Each value carries its level in the tens digit,
            // so a wrong index shows up at once: level 3 must give 31, 32 and 33.
            for (int n = 1; n <= 6; ++n) {
                p.ismRange[n - 1][0] = 10 * n + 1;
                p.ismRange[n - 1][1] = 10 * n + 2;
                p.oleReduction[n - 1] = 10 * n + 3;
            }
            // Three distinct values for the driver that answers 6004, so swapped fields would be
            // noticed.
            p.quality[0] = 7;
            p.quality[1] = 8;
            p.quality[2] = 9;
            // Both levels must be set before Define, which reads them during the negotiation.
            host.session->device->ism_quality = static_cast<std::int8_t>(level);
            host.session->device->ole_quality = static_cast<std::int8_t>(level);
            host.session->Define({});
            EXPECT_EQ(host.device().min_reduction, row.expected[level][0]);
            EXPECT_EQ(host.device().max_reduction, row.expected[level][1]);
            EXPECT_EQ(host.device().fixed_reduction, row.expected[level][2]);
        }
    }
}

TEST(PlotterEscapes, IsmAndOleLevelsAreIndependentAndOutOfRangeCountsAsZero)
{
    struct Case {
        Kind kind;
        int ism, ole;
        std::int32_t min, max, fixed;
    };
    // In the first case ISM level 1 gives the range 5 to 5 from the plug-in's table while OLE
    // level 6 gives 1. An out-of-range level zeroes just its own side: ISM 100 leaves 0 and 0, yet
    // OLE level 1 still gets 13 from the driver.
    const Case cases[] = {
        { Kind::Silent, 1, 6, 5, 5, 1 },
        { Kind::Silent, 8, 2, 0, 0, 5 },
        { Kind::Silent, -1, 1, 0, 0, 6 },
        { Kind::NewProtocol, 2, 7, 21, 22, 0 },
        { Kind::NewProtocol, 100, 1, 0, 0, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ism) + "/" + std::to_string(c.ole));
        Host host;
        host.printer->kind = c.kind;
        for (int n = 1; n <= 6; ++n) {
            host.printer->ismRange[n - 1][0] = 10 * n + 1;
            host.printer->ismRange[n - 1][1] = 10 * n + 2;
            host.printer->oleReduction[n - 1] = 10 * n + 3;
        }
        host.session->device->ism_quality = static_cast<std::int8_t>(c.ism);
        host.session->device->ole_quality = static_cast<std::int8_t>(c.ole);
        host.session->Define({});
        EXPECT_EQ(host.device().min_reduction, c.min);
        EXPECT_EQ(host.device().max_reduction, c.max);
        EXPECT_EQ(host.device().fixed_reduction, c.fixed);
    }
}

// A driver that answers 6005 but not the level codes: no ISM range, the OLE factor as it was.
TEST(PlotterEscapes, UnansweredLevelCodesGiveNoIsmRangeAndKeepTheOleFactor)
{
    Host host;
    host.printer->kind = Kind::NewProtocol;
    host.printer->ismRange[1][0] = 21;
    host.printer->ismRange[1][1] = 22;
    host.printer->oleReduction[1] = 23;
    host.session->device->ism_quality = 2;
    host.session->device->ole_quality = 2;
    host.session->Define({});
    // Proves that the first negotiation stored nonzero factors; without that, the reset range and
    // the kept OLE factor below would show nothing.
    ASSERT_EQ(host.device().min_reduction, 21);
    ASSERT_EQ(host.device().fixed_reduction, 23);
    host.printer->unanswered = { 6008, 6014 };
    host.printer->ClearLog();
    host.session->Define({});
    // The OLE code is still sent after the ISM code goes unanswered, so one failure does not end
    // the negotiation.
    EXPECT_EQ(host.printer->Codes(), (std::vector<int> { 6005, 6008, 6014 }));
    EXPECT_EQ(host.device().min_reduction, 0);
    EXPECT_EQ(host.device().max_reduction, 0);
    EXPECT_EQ(host.device().fixed_reduction, 23);
}

TEST(PlotterEscapes, NegotiationSendsOnlyTheCodesOfItsPath)
{
    struct Case {
        Kind kind;
        std::int32_t legacyQuality;
        std::vector<int> codes;
    };
    // With the new protocol the code follows from the level: 6006 plus the level for ISM and 6012
    // plus the level for OLE. Level 3 therefore asks 6009 and 6015. The full list is compared in
    // order, so an extra or misplaced escape fails too.
    const Case cases[] = {
        { Kind::Legacy, 0, { 6005, 6001 } },
        { Kind::Legacy, 1, { 6005, 6001, 6000 } },
        { Kind::NewProtocol, 0, { 6005, 6009, 6015 } },
        { Kind::NewZero, 0, { 6005, 6004 } },
    };
    for (const Case& c : cases) {
        Host host;
        host.printer->kind = c.kind;
        host.printer->legacyQuality = c.legacyQuality;
        host.session->device->ism_quality = 3;
        host.session->device->ole_quality = 3;
        host.session->Define({});
        EXPECT_EQ(host.printer->Codes(), c.codes);
    }
    // The last quality level asks the last codes of the two ranges.
    Host host;
    host.printer->kind = Kind::NewProtocol;
    host.session->device->ism_quality = 6;
    host.session->device->ole_quality = 6;
    host.session->Define({});
    EXPECT_EQ(host.printer->Codes(), (std::vector<int> { 6005, 6012, 6018 }));
}

TEST(PlotterEscapes, ShoeboxMatchIsNotifiedOnlyWhenCheckedAndStoredTextStartsWithReference)
{
    struct Case {
        const char* name;
        bool matchCheck;
        const wchar_t* stored;
        const wchar_t* reference;
        bool notified;
    };
    // The stored text must begin with the whole reference. Extra text after it, as in the first
    // case, is accepted, but a stored text shorter than the reference never matches, even when it
    // agrees as far as it goes.
    const Case cases[] = {
        { "prefix", true, L"QelPlotter 1200 v2", L"QelPlotter", true },
        { "equal", true, L"QelPlotter", L"QelPlotter", true },
        { "other text", true, L"Other", L"QelPlotter", false },
        { "stored shorter", true, L"Qel", L"QelPlotter", false },
        { "empty stored", true, L"", L"QelPlotter", false },
        { "option not set", false, L"QelPlotter", L"QelPlotter", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.printer->kind = Kind::NewProtocol;
        host.session->Define({ c.matchCheck, c.stored, c.reference });
        const auto log = host.printer->Log();
        std::vector<int> codes = host.printer->Codes();
        // Guards the front() calls below, which are undefined on an empty vector.
        ASSERT_FALSE(codes.empty());
        if (c.notified) {
            EXPECT_EQ(codes.front(), 6020); // before the negotiation
            EXPECT_EQ(log.front().outSize, 3);
            EXPECT_TRUE(log.front().input.empty());
        }
        // The count also catches a notification sent twice, or sent later in the sequence when
        // none is due.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 6020), c.notified ? 1 : 0);
    }
}

TEST(PlotterEscapes, NullDefinitionStillNegotiatesWithoutMatchEscape)
{
    Host host;
    host.printer->kind = Kind::NewProtocol;
    host.printer->ismRange[0][0] = 3;
    host.printer->ismRange[0][1] = 4;
    host.session->device->ism_quality = 1;
    host.session->device->ole_quality = 1;
    // This definition would trigger the match escape, so its absence after DefineNull shows that
    // the old texts are not reused. The driver's minimum then changes from 3 to 5, and reading 5
    // proves that the factors were asked for again rather than kept.
    host.session->Define({ true, L"A", L"A" });
    host.printer->ismRange[0][0] = 5;
    host.printer->ClearLog();
    host.session->DefineNull();
    EXPECT_EQ(host.printer->Codes(), (std::vector<int> { 6005, 6007, 6013 }));
    EXPECT_EQ(host.device().min_reduction, 5);
}

TEST(PlotterEscapes, SettingADefinitionKeepsTheCallersFloatingPointControls)
{
    Host host;
    host.printer->kind = Kind::NewProtocol;
    host.printer->changesFpu = true;
    // A rounding mode other than the default, so that keeping the caller's mode can be told apart
    // from resetting it to nearest.
    std::fesetround(FE_UPWARD);
    host.session->Define({});
    // Both states are captured right after Define, before the test itself changes the modes again.
    const int rounding = std::fegetround();
    const unsigned csr = _mm_getcsr();
    std::fesetround(FE_TONEAREST);
    _mm_setcsr(csr & ~0x8040u);
    EXPECT_EQ(rounding, FE_UPWARD);
    // The two masked MXCSR bits are flush-to-zero and denormals-are-zero; neither may stay set
    // after the driver has run.
    EXPECT_EQ(csr & 0x8040u, 0u);
    // Shows that the driver was really called and had the chance to disturb the controls;
    // otherwise the checks above could pass for nothing.
    EXPECT_FALSE(host.printer->Log().empty());
}

TEST(PlotterEscapes, ExportAnswersNullWhenTheAllocationFails)
{
    Host host;
    using Create = GDI_Plotter_Device* (*)();
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so Host must be
    // built first. This reaches the very module the session uses instead of loading one. The
    // handle still adds a reference, which the dlclose at the end gives back.
    void* module = dlopen((host.folder / "qelgdi102.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    // The lookup uses the plain name, so the function must be exported without C++ name mangling.
    auto create = reinterpret_cast<Create>(dlsym(module, "HD_Create_Plotter_Device"));
    ASSERT_NE(create, nullptr);
    HT_Object::fail_allocation_after(0);
    GDI_Plotter_Device* device = create();
    // Allocation is restored before the check, so a failing expectation cannot leave it switched
    // off for other tests.
    HT_Object::fail_allocation_after(-1);
    EXPECT_EQ(device, nullptr);
    dlclose(module);
}

} // namespace
