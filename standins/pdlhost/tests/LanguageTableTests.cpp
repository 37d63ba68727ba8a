// The language table against what the kernel library and the host do with it: every row's name
// and number, handed to the host as a section, reach the reader registered at the row's internal
// code, and the kernel library registers a reader of its own at each of those codes.
#include "kernel/include/QzLanguages.h"
#include "pdlhost/ScriptedAutomate.h"
#include "pdlhost/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kNoReader = "QZ_PDL : no interpreter available for this language";
const char* const kNotSupported = "QZ_PDL : Language not supported";

std::vector<std::string> runScript(const std::string& text)
{
    pdlhost::Script script;
    std::string error;
    EXPECT_TRUE(pdlhost::parseScript(text, ".", script, error)) << error;
    pdlhost::ScriptedHost host(std::move(script));
    host.run();
    return host.trace();
}

bool has(const std::vector<std::string>& trace, const std::string& part)
{
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

bool starts(const std::vector<std::string>& trace, const std::string& prefix)
{
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

std::string joined(const std::vector<std::string>& trace)
{
    std::string all;
    for (const std::string& l : trace)
        all += l + "\n";
    return all;
}

// A section of each language, named as the host names it, finds the reader the kernel library
// registered at the language's code; bytes of no page are that reader's to refuse. An emulation
// number no row has finds none, so the check sees a missing reader.
TEST(LanguageTable, EveryLanguageHasTheKernelsOwnReader)
{
    for (const qz::Language& language : qz::kLanguages) {
        SCOPED_TRACE(language.name);
        const auto trace = runScript(std::string("section emulation=") + language.name + "\ndata x\n");
        EXPECT_TRUE(starts(trace, "section 1")) << joined(trace);
        EXPECT_TRUE(starts(trace, "end of section")) << joined(trace);
        EXPECT_FALSE(has(trace, kNoReader)) << joined(trace);
        EXPECT_FALSE(has(trace, kNotSupported)) << joined(trace);
    }
    int32_t unused = 0;
    while (qz::languageByEmulation(unused))
        ++unused;
    const auto trace = runScript("section emulation=" + std::to_string(unused) + "\ndata x\n");
    EXPECT_TRUE(has(trace, kNotSupported)) << joined(trace);
    EXPECT_TRUE(has(trace, kNoReader)) << joined(trace);
}

// With the scripted reader at one row's code and no reader at any other row's, a section named
// by the row's name or number draws the scripted page: the host's number for the name and the
// kernel's code for the number are the row's.
TEST(LanguageTable, EachNameAndNumberReachTheReaderAtItsCode)
{
    for (const qz::Language& language : qz::kLanguages) {
        for (const qz::Language& other : qz::kLanguages)
            ASSERT_EQ(qzRegisterAutomate(other.code, nullptr), 1);
        ASSERT_EQ(pdlhost::registerScriptedAutomate(language.code), 1);
        for (const std::string& emulation : { std::string(language.name), std::to_string(language.emulation) }) {
            SCOPED_TRACE(emulation);
            const auto trace = runScript("section emulation=" + emulation + "\ndata page 8 8\ndata box 0 0 1 1\n");
            EXPECT_FALSE(has(trace, kNoReader)) << joined(trace);
            EXPECT_TRUE(starts(trace, "schedule 1 final")) << joined(trace);
        }
    }
}

} // namespace
