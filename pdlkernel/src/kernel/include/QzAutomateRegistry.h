#pragma once
// Automates come from a factory per internal language code; a host or a test registers its own
// through the library's export.
#include "frontend/QuorbAutomate.h"

struct QzAutomateArgs {
    QzInputStream* blocks { nullptr };
    // A seekable section (random access): the same stream as `blocks`, for front-ends that seek.
    QzSeekableInputStream* file { nullptr };
    PtrOf<IMemoryManager> memoryManager;
    HostCallback host { nullptr };
    QzMessageRecord* record { nullptr };
    void* user { nullptr };
    DrainCallback drain { nullptr };
    IDisplayList* displayList { nullptr }; // the first frame's display list
};

using QzAutomateFactory = QuorbAutomate* (*)(const QzAutomateArgs& args);

// Registers the factory of a language code (replacing an earlier one; null removes it).
// 1 done, 0 for a code outside 0..63.
extern "C" __attribute__((visibility("default"))) int qzRegisterAutomate(int32_t languageCode,
    QzAutomateFactory factory);
