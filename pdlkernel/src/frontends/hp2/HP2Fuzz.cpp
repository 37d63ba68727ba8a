#include "HP2Fuzz.h"

#include "HP2Decoder.h"
#include "HP2Interpreter.h"
#include "HPNullGraphics.h"
#include "QuorbAutomate.h"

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
    int pushBack(int32_t) override { return 1; }
};

} // namespace

void fuzzDecoder(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t block = static_cast<size_t>(data[0]) + 1;
    HPNullGraphics graphics;
    HP2Interpreter interpreter(graphics);
    BlockStream stream;
    stream.data = data + 1;
    HP2Decoder decoder(interpreter, stream);
    const size_t total = size - 1;
    while (stream.limit < total) {
        stream.limit = stream.limit + block < total ? stream.limit + block : total;
        // Each status other than "more input" is answered and decoding goes on.
        for (int guard = 0; guard < 1 << 20 && decoder.decode() != HP2Decoder::kMoreInput; ++guard) {
        }
    }
    decoder.finish();
}

} // namespace hp2
