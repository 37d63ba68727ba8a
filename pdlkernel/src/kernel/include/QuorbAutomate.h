#pragma once
// The front-end frame as the kernel drives it: one automate per section, made by the factory
// registered for the section's internal language code.
#include <cstdint>

class IDisplayList;
class IMemoryManager;

// Step result bits the kernel's interpreter driver acts on.
namespace qzstep {
constexpr uint32_t kMoreInput = 0x1;
constexpr uint32_t kMemory = 0x6;
constexpr uint32_t kMessage = 0x100;
constexpr uint32_t kImageCorrupted = 0x1000;
constexpr uint32_t kDisplayListDenied = 0x2000;
constexpr uint32_t kErrorMask = 0xC70000;
constexpr uint32_t kNoMemory = 0x200000;
constexpr uint32_t kNothingFreed = 0x80000; // answer of the display-list-full handler
} // namespace qzstep

// The record an automate fills when it posts a message (step bit 0x100).
struct QzAutomateMessage {
    int32_t type { 0 };
    int32_t pushBack { 0 };
    int32_t value[8] {};
};

// The section's data as the automate reads it.
class QzInputStream {
public:
    // 0 and the byte, or 1 at the end of what is buffered.
    virtual int getByte(uint8_t& byte) = 0;
    // Bytes available up to n; -1 at the end of the section.
    virtual int32_t available(int32_t n) = 0;
    // Moves back over bytes already read: 0 done, else refused.
    virtual int pushBack(int32_t count) = 0;

protected:
    ~QzInputStream() = default;
};

struct QzAutomateContext {
    IDisplayList* displayList { nullptr };
    IMemoryManager* memoryManager { nullptr };
    // The question channel: record[0] is the query code; answers in record[1..]; 0 or 0x1000000.
    uint32_t (*query)(void* driver, int32_t* record) { nullptr };
    void* driver { nullptr };
    QzAutomateMessage* message { nullptr };
    // Display-list full: 0 memory was freed (repeat the call), 0x80000 nothing could be freed.
    uint32_t (*displayListFull)(void* handler) { nullptr };
    void* handler { nullptr };
    QzInputStream* input { nullptr };
};

class QuorbAutomate {
public:
    virtual ~QuorbAutomate() = default;
    // 0 when the automate can run.
    virtual int checkIntegrity() = 0;
    // Bytes of the language partition; 1024 means none is needed.
    virtual int32_t memoryNeed() { return 1024; }
    virtual void setGrantedMemory(int32_t) { }
    // Commands of the kernel (69 start, 70 end of section, ...); 1024 for unknown ones.
    virtual uint32_t notify(int32_t event) = 0;
    virtual uint32_t step() = 0;
    virtual uint32_t setDisplayList(IDisplayList* list) = 0;
    virtual int hasRasterContent() { return 0; }
};

using QzAutomateFactory = QuorbAutomate* (*)(const QzAutomateContext& context);

// Registers the factory of a language code (replacing an earlier one; null removes it).
// 1 done, 0 for a code outside 0..63.
extern "C" __attribute__((visibility("default"))) int qzRegisterAutomate(int32_t languageCode,
    QzAutomateFactory factory);
