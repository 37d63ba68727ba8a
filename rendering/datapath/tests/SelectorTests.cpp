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

// Programs whose main returns a value that shows the control flow was laid out right.
TEST(Selector, ProgramsRunToTheirResult)
{
    struct Row {
        const char* source;
        const char* expected;
    } rows[] = {
        { "function main() { var i = 0, s = 0; while (i < 10) { i += 1; s += i; } return s; }", "55" },
        { "function main() { var s = \"a\"; s += \"b\"; s = s + \"c\"; return s; }", "abc" },
        { "function main() { var x = 10; x -= 4; x *= 3; x /= 4; return x; }", "4" },
        { "function sign(x) { if (x < 0) return -1; else if (x == 0) return 0; else return 1; }\n"
          "function main() { return string(sign(-5)) + string(sign(0)) + string(sign(9)); }", "-101" },
        { "function pick(x) { switch (x) { case < 0 : return \"neg\"; case == 0 : ; "
          "case > 100 : return \"big\"; default : return \"other\"; } return \"none\"; }\n"
          "function main() { return pick(-1) + pick(0) + pick(500) + pick(5); }", "negnonebigother" },
        { "function main() { enum { A, B = 10, C } const k = 2.5; return C * k; }", "27.5" },
        { "function main() { return selectwith (7 ? < 0 : \"n\", > 5 : \"p\" : \"z\"); }", "p" },
        { "function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }\n"
          "function main() { return fact(10); }", "3628800" },
        { "function main() { extern(\"out\")[2] = 7; return exist(\"out\"); }", "1" },
        // warn and undef leave no value: as statements they drop no frame cell.
        { "function main() { undef(\"gone\"); return \"x\"; }", "x" },
        { "function f(a) { warn(a); undef(a); warn(\"w\"); return exist(a); }\n"
          "function main() { var k = \"gone\"; return string(f(k)) + k; }", "0gone" },
        { "function main() { return typeof(1.5) + int(\"12ab\") + floor(-2.5) + ceil(2.1); }", "14" },
        { "function main() { throw(\"stop\"); }", "error: throw opcode : stop line 1" },
        { "function main() { return 1 / 0; }", "error: Integer division by zero line 1" },
        // What a program allocates is bounded: a string doubled without end, an array index far out.
        { "function main() { var s = \"ab\", i = 0; while (i < 64) { s = s + s; i += 1; } return s; }",
            "error: String longer than 1048576 characters line 1" },
        { "function main() { extern(\"out\")[2000000] = 7; return 1; }",
            "error: Array index 2000000 past 1048576 elements line 1" },
    };
    for (const auto& row : rows) {
        Compiled c = compile(3, row.source);
        ASSERT_TRUE(c.ok) << row.source << "\n" << c.output;
        std::unique_ptr<VirtualMachineInterface, void (*)(VirtualMachineInterface*)> vm(
            CreateVirtualMachine(&c.info.code, 4096), DestroyVirtualMachine);
        externs_map externs { { "gone", { 1 } } };
        operand_variant result = 0;
        const std::string got = vm->Execute(0, &externs, &result)
            ? value_text(result)
            : std::string("error: ") + vm->GetError() + " line " + std::to_string(vm->GetErrorLine());
        EXPECT_EQ(got, row.expected) << row.source;
    }
}

} // namespace
