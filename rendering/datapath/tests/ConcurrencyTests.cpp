// Compiles on several threads at once, and several machines over one code vector.
#include "CompilerFixture.h"

#include <thread>

using namespace rzmu_test;

namespace {

// f adds n, n - 1 and so on down to 1, so the extern n = 100 gives 100 * 101 / 2 = 5050, which the
// odd threads must report.
const char* const program = "function f(n) { var s = 0; while (n > 0) { s += n; n -= 1; } return s; }\n"
                            "function main() { return f(extern(\"n\")); }";

TEST(Concurrency, CompilesAndMachinesOnThreads)
{
    datapath_info shared;
    ASSERT_TRUE(RZMUCompiler::Compile(3, program, shared, nullptr));
    std::vector<std::thread> threads;
    // Sized up front, so each thread assigns its own element and the vector never reallocates
    // under them.
    std::vector<std::string> results(8);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while earlier threads still run. The
        // rest is captured by reference, so the joins must come before these locals go out of
        // scope.
        threads.emplace_back([&, t] {
            if (t % 2 == 0) {
                datapath_info own;
                results[t] = RZMUCompiler::Compile(3, program, own, nullptr) && own.code.size() == shared.code.size()
                    ? "compiled"
                    : "compile failed";
                return;
            }
            VirtualMachineInterface* vm = CreateVirtualMachine(&shared.code, 4096);
            externs_map externs { { "n", { 100 } } };
            operand_variant result;
            results[t] = vm->Execute(0, &externs, &result) ? value_text(result) : vm->GetError();
            DestroyVirtualMachine(vm);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(results[t], t % 2 == 0 ? "compiled" : "5050") << t;
}

} // namespace
