#pragma once
// A layout decision library of the tests' own: what its module object does, and what it saw.
#include <string>
#include <vector>

namespace vexa {
class IPrinterConfig;
}

struct FakeLayoutScript {
    // GetClass answers null.
    bool noObject { false };
    // The warning set compute leaves on the page; a non-empty failure makes compute throw it.
    unsigned flags { 0 };
    std::string failure;

    std::vector<vexa::IPrinterConfig*> configs;
    int computes { 0 };
    int releases { 0 };
};

// The library's second export: where the next objects read their script and record.
using UseScriptFunction = void (*)(FakeLayoutScript*);
