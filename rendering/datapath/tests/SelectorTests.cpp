// Selector programs compiled in the function-list mode and run on the machine.
#include "CompilerFixture.h"

#include <memory>

using namespace rzmu_test;

namespace {

const char* const selector = R"(
// Chooses the datapath from the rendering settings.
function quality(q)
{
    switch (q) {
    case == "best": return 3;
    case == "normal": return 2;
    default: return 1;
    }
}

function getdatapath()
{
    var level = quality(extern("quality")),
        colour = extern("colorspace") == "cmyk";
    // both operands of && are computed, and && binds tighter than a comparison
    if (exist("bitmapscale")) {
        if (extern("bitmapscale") > 1.5)
            return "scaled";
    }
    if ((level >= 3) && colour)
        return "fine-cmyk";
    return selectwith (level ? == 1 : "draft", == 2 : "standard" : "fine");
}
)";

std::string run(const datapath_info& info, externs_map externs)
{
    std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)> vm(
        CreateVirtualMachine(&info.code, 4096), DestroyVirtualMachine);
    operand_variant result = 0;
    const function_info* f = info.functions.find("getdatapath");
    if (!f)
        return "no getdatapath";
    if (!vm->Execute(f->address(), &externs, &result))
        return std::string("error: ") + vm->GetError() + " line " + std::to_string(vm->GetErrorLine());
    return value_text(result);
}

TEST(Selector, ChoosesDatapathNames)
{
    Compiled c = compile(3, selector);
    ASSERT_TRUE(c.ok) << c.output;
    EXPECT_EQ(c.output, "");
    struct Row {
        externs_map externs;
        const char* expected;
    } rows[] = {
        { { { "quality", { std::string("draft") } }, { "colorspace", { std::string("rgb") } } }, "draft" },
        { { { "quality", { std::string("normal") } }, { "colorspace", { std::string("rgb") } } }, "standard" },
        { { { "quality", { std::string("best") } }, { "colorspace", { std::string("rgb") } } }, "fine" },
        { { { "quality", { std::string("best") } }, { "colorspace", { std::string("cmyk") } } }, "fine-cmyk" },
        { { { "quality", { std::string("best") } }, { "colorspace", { std::string("cmyk") } },
              { "bitmapscale", { 2.0 } } }, "scaled" },
        { { { "quality", { std::string("best") } }, { "colorspace", { std::string("cmyk") } },
              { "bitmapscale", { 1.0 } } }, "fine-cmyk" },
        { { { "colorspace", { std::string("rgb") } } },
            "error: Unknown extern/property/parameter read access ('quality') line 14" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(run(c.info, row.externs), row.expected);
}

} // namespace
