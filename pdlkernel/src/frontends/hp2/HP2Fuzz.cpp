#include "frontends/hp2/HP2Fuzz.h"

#include "frontend/QuorbAutomate.h"
#include "frontends/hp2/HP2Decoder.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hp2/HPNullGraphics.h"

namespace hp2 {
namespace {

class BlockStream final : public QzInputStream {
public:
    const uint8_t* data { nullptr };
    size_t limit { 0 };
    size_t pos { 0 };
    int getByte(uint8_t& byte) override
    {
        if (pos >= limit)
            return 1;
        byte = data[pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        const size_t left = limit - pos;
        return left < static_cast<size_t>(n) ? static_cast<int32_t>(left) : n;
    }
    int pushBack(int32_t n) override
    {
        if (n < 0 || static_cast<size_t>(n) > pos)
            return 1;
        pos -= static_cast<size_t>(n);
        return 0;
    }
};

// Answers as the kernel does: the stray-bytes message steps back over the bytes it counts, as
// the kernel's input stream does after the message.
class SteppingHost final : public HP2PageEvents {
public:
    uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer*) override
    {
        if (code == hp2host::kStrayBytes && count > 0 && values[0] >= 1 && values[0] <= 4096)
            stepBack = static_cast<int32_t>(values[0]);
        return 0x100; // posted
    }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }
    int32_t stepBack { 0 };
};

} // namespace

void fuzzDecoder(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t block = static_cast<size_t>(data[0]) + 1;
    HPNullGraphics graphics;
    HP2Interpreter interpreter(graphics);
    SteppingHost host;
    interpreter.setPageEvents(&host);
    BlockStream stream;
    stream.data = data + 1;
    HP2Decoder decoder(interpreter, stream);
    const size_t total = size - 1;
    size_t furthest = 0;
    int idle = 0;
    while (stream.limit < total) {
        stream.limit = stream.limit + block < total ? stream.limit + block : total;
        // Each status other than "more input" is answered and decoding goes on; input that is
        // read again and again without getting further is a hang, and a finding.
        while (decoder.decode() != HP2Decoder::kMoreInput) {
            if (host.stepBack > 0)
                stream.pushBack(host.stepBack);
            host.stepBack = 0;
            idle = stream.pos > furthest ? 0 : idle + 1;
            furthest = stream.pos > furthest ? stream.pos : furthest;
            if (idle > 1 << 16)
                __builtin_trap();
        }
    }
    decoder.finish();
}

} // namespace hp2
