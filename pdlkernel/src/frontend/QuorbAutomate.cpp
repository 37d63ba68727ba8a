/*
 * Drives an interpreter step by step and lets it ask its host for settings, buffers and memory. A
 * question goes out as a numbered request in the shared m_request; the host callback fills the
 * answer area, and a result of 0 tells the getter to copy its values out. Results for the host
 * travel the other way, through the message record of the OutputMessage base. Memory comes from
 * the memory manager, with a drain callback as the fallback when it runs short. The small point
 * functions in fp stand apart and keep no state.
 */
#include "frontend/QuorbAutomate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Words are numbered from 1, so word 1 is answer bytes 0 to 3 and word 2 is bytes 4 to 7. Copying
// with memcpy avoids alignment and aliasing trouble.
int32_t HostRequest::word(int n) const
{
    int32_t v = 0;
    std::memcpy(&v, answer + 4 * (n - 1), 4);
    return v;
}
void HostRequest::setWord(int n, int32_t value) { std::memcpy(answer + 4 * (n - 1), &value, 4); }
float HostRequest::floatWord(int n) const
{
    float v = 0;
    std::memcpy(&v, answer + 4 * (n - 1), 4);
    return v;
}
void HostRequest::setFloatWord(int n, float value) { std::memcpy(answer + 4 * (n - 1), &value, 4); }
// Shares the start of the answer with word 1, and with 8-byte pointers word 2 as well, so an
// answer holds either a pointer or words there.
void* HostRequest::pointer() const
{
    void* p = nullptr;
    std::memcpy(&p, answer, sizeof p);
    return p;
}
void HostRequest::setPointer(const void* p) { std::memcpy(answer, &p, sizeof p); }

namespace fp {
float length(const FloatPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
// The signed angle from the x axis in radians, with 0 for a zero vector, which has no direction.
// For (0, -2) the length is 2, acos(0) gives pi/2 and the negative y turns it into -pi/2.
float angle(const FloatPoint& p)
{
    const float l = length(p);
    if (l == 0.0f)
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float a = std::acos(std::fmax(-1.0f, std::fmin(1.0f, p.x / l)));
    return p.y < 0 ? -a : a;
}
float dot(const FloatPoint& a, const FloatPoint& b) { return a.x * b.x + a.y * b.y; }
// c and f are the translation. transformLinear has none, which suits differences between points
// rather than positions.
FloatPoint transform(const FloatPoint& p, const AffinMatrix& m)
{
    return { m.a * p.x + m.b * p.y + m.c, m.d * p.x + m.e * p.y + m.f };
}
FloatPoint transformLinear(const FloatPoint& p, const float (&m)[4])
{
    return { m[0] * p.x + m[1] * p.y, m[2] * p.x + m[3] * p.y };
}
FloatPoint negate(const FloatPoint& p) { return { -p.x, -p.y }; }
void add(FloatPoint& p, const FloatPoint& v) { p.x += v.x, p.y += v.y; }
FloatPoint subtract(const FloatPoint& a, const FloatPoint& b) { return { a.x - b.x, a.y - b.y }; }
void subtract(FloatPoint& p, const FloatPoint& v) { p.x -= v.x, p.y -= v.y; }
FloatPoint multiply(const FloatPoint& a, const FloatPoint& b) { return { a.x * b.x, a.y * b.y }; }
FloatPoint divide(const FloatPoint& a, const FloatPoint& b) { return { a.x / b.x, a.y / b.y }; }
FloatPoint scale(const FloatPoint& p, float s) { return { p.x * s, p.y * s }; }
FloatPoint divideBy(const FloatPoint& p, float s) { return { p.x / s, p.y / s }; }
bool equals(const FloatPoint& a, const FloatPoint& b) { return a.x == b.x && a.y == b.y; }
} // namespace fp

QuorbAutomate::QuorbAutomate(QzInputStream* blocks, PtrOf<IMemoryManager> memoryManager, HostCallback host,
    QzMessageRecord* record, void* user, DrainCallback drain)
    : OutputMessage(record)
    , m_blocks(blocks)
    , m_memory(std::move(memoryManager))
    , m_host(host)
    , m_user(user)
    , m_drain(drain)
{
}

// Keeps the file's address, so the file must outlive this object.
QuorbAutomate::QuorbAutomate(QzSeekableInputStream& file, PtrOf<IMemoryManager> memoryManager, HostCallback host,
    QzMessageRecord* record, void* user, DrainCallback drain)
    : OutputMessage(record)
    , m_file(&file)
    , m_memory(std::move(memoryManager))
    , m_host(host)
    , m_user(user)
    , m_drain(drain)
{
}

// Blocks take precedence: the file is kept only when there are no blocks, so the two are never
// both set here.
QuorbAutomate::QuorbAutomate(QzInputStream* blocks, QzSeekableInputStream* file, PtrOf<IMemoryManager> memoryManager,
    HostCallback host, QzMessageRecord* record, void* user, DrainCallback drain)
    : OutputMessage(record)
    , m_blocks(blocks)
    , m_file(blocks ? nullptr : file)
    , m_memory(std::move(memoryManager))
    , m_host(host)
    , m_user(user)
    , m_drain(drain)
{
}

QuorbAutomate::~QuorbAutomate() = default;

uint32_t QuorbAutomate::setHostCallback(HostCallback callback)
{
    m_host = callback;
    return 0;
}

// Only a non-zero result word ends the loop, such as kPosted after a message, so step() must give
// one sooner or later.
uint32_t QuorbAutomate::run()
{
    uint32_t r = 0;
    while ((r = step()) == 0) { }
    return r;
}

// A limit of 3 allows at most three steps and returns 0 if all of them gave 0. A limit of 0 means
// none, because the counter is then never lowered.
uint32_t QuorbAutomate::runSteps(uint32_t n)
{
    for (;;) {
        const uint32_t r = step();
        if (r != 0)
            return r;
        if (n != 0 && --n == 0)
            return 0;
    }
}

// The getters share m_request, so each call destroys the previous answer, and values have to be
// copied out before the next request.
uint32_t QuorbAutomate::request(int32_t code, intptr_t first, intptr_t second)
{
    // A cleared answer area: a request the host does not fill reads zeros, never what an
    // earlier request left.
    std::memset(m_request.answer, 0, sizeof m_request.answer);
    m_request.code = code;
    // The area is already cleared at this point, so a getter that copies it whatever the result
    // reads zeros when there is no host.
    if (!m_host)
        return qzstep::kNotAnswered;
    return m_host(m_user, &m_request, first, second);
}

// Changes out only on success, so a caller can put its default there first and keep it when the
// request fails.
uint32_t QuorbAutomate::wordRequest(int32_t code, int32_t& out, intptr_t first, intptr_t second)
{
    const uint32_t s = request(code, first, second);
    if (s == 0)
        out = m_request.word(1);
    return s;
}

// Keeps the low 16 bits of the word: 70000 would arrive as 4464.
uint32_t QuorbAutomate::halfRequest(int32_t code, uint16_t& out)
{
    const uint32_t s = request(code);
    if (s == 0)
        out = static_cast<uint16_t>(m_request.word(1) & 0xFFFF);
    return s;
}

// The number selects the question on the host's side, so changing it here asks for something else.
uint32_t QuorbAutomate::getColourMode(int32_t& out) { return wordRequest(0, out); }

// Hands out the host's pointer without copying the text, so it is good only for as long as the
// host keeps that text.
uint32_t QuorbAutomate::getWorkDirectory(const char*& out)
{
    const uint32_t s = request(1, 1024, 0);
    if (s == 0)
        out = static_cast<const char*>(m_request.pointer());
    return s;
}

uint32_t QuorbAutomate::getPixelSize(float& x, float& y)
{
    const uint32_t s = request(2);
    if (s == 0)
        x = m_request.floatWord(1), y = m_request.floatWord(2);
    return s;
}

uint32_t QuorbAutomate::getStep(float& out)
{
    const uint32_t s = request(4);
    if (s == 0)
        out = m_request.floatWord(1);
    return s;
}

uint32_t QuorbAutomate::getDefaultLimits(float (&out)[4])
{
    const uint32_t s = request(8);
    if (s == 0)
        for (int i = 0; i < 4; ++i)
            out[i] = m_request.floatWord(i + 1);
    return s;
}

uint32_t QuorbAutomate::getScaling(float& x, float& y)
{
    const uint32_t s = request(10);
    if (s != 0)
        return s;
    const float ax = m_request.floatWord(1), ay = m_request.floatWord(2);
    // The comparisons are negated so that NaN is refused too. One bad axis resets both: (0, 2)
    // gives 1 and 1 with 0x40000. A negative factor such as -1 passes, since the magnitude is
    // tested.
    if (!(std::fabs(ax) >= 1e-6f) || !(std::fabs(ay) >= 1e-6f)) {
        x = y = 1.0f;
        return 0x40000;
    }
    x = ax, y = ay;
    return 0;
}

uint32_t QuorbAutomate::getAsciiFlag(int16_t& out)
{
    uint16_t v = 0;
    const uint32_t s = halfRequest(11, v);
    // The sign comes back with this cast: a half word of 0xFFFF becomes -1.
    if (s == 0)
        out = static_cast<int16_t>(v);
    return s;
}

uint32_t QuorbAutomate::getReservedFlag(uint16_t& out) { return halfRequest(12, out); }

uint32_t QuorbAutomate::getOrigin(int32_t& out) { return wordRequest(13, out); }

uint32_t QuorbAutomate::getPenTable(const void*& out)
{
    const uint32_t s = request(15);
    if (s == 0)
        out = m_request.pointer();
    return s;
}

uint32_t QuorbAutomate::getPatternSet(const void*& out)
{
    const uint32_t s = request(30);
    if (s == 0)
        out = m_request.pointer();
    return s;
}

uint32_t QuorbAutomate::getHalftoneDescription(const void*& out)
{
    const uint32_t s = request(32);
    if (s == 0)
        out = m_request.pointer();
    return s;
}

uint32_t QuorbAutomate::getPixelTranslationTable(const void*& out)
{
    const uint32_t s = request(46);
    if (s == 0)
        out = m_request.pointer();
    return s;
}

uint32_t QuorbAutomate::getResolutionX(uint16_t& out) { return halfRequest(19, out); }
uint32_t QuorbAutomate::getResolutionY(uint16_t& out) { return halfRequest(20, out); }
uint32_t QuorbAutomate::getNativeResolutionX(uint16_t& out) { return halfRequest(21, out); }
uint32_t QuorbAutomate::getNativeResolutionY(uint16_t& out) { return halfRequest(22, out); }
uint32_t QuorbAutomate::getNativeResolution(int32_t& out) { return wordRequest(23, out); }
uint32_t QuorbAutomate::getMaxImageLineBytes(int32_t& out) { return wordRequest(25, out); }
uint32_t QuorbAutomate::getPenPriority(int32_t& out) { return wordRequest(29, out); }

uint32_t QuorbAutomate::getPsType(uint8_t& out)
{
    const uint32_t s = request(33);
    if (s == 0)
        out = static_cast<uint8_t>(m_request.word(1) & 0xFF);
    return s;
}

uint32_t QuorbAutomate::getFusion(int32_t& out) { return wordRequest(35, out); }
uint32_t QuorbAutomate::getLineAttributesSupported(int32_t& out) { return wordRequest(42, out); }
uint32_t QuorbAutomate::getMerge(int32_t& out) { return wordRequest(36, out); }

uint32_t QuorbAutomate::getEmulationLevel(int32_t& out)
{
    const uint32_t s = request(37);
    // Sets out even when the request fails: anything but an answered 13 counts as 12.
    out = (s == 0 && m_request.word(1) == 13) ? 13 : 12;
    return s;
}

uint32_t QuorbAutomate::growBuffer(GrowableBuffer& d)
{
    // request() can't be used, as it would wipe the answer area, which carries input here: the
    // requested and current values in words 1 and 2 and the buffer pointer from byte 8. The host
    // puts its reply in the same places.
    std::memset(m_request.answer, 0, sizeof m_request.answer);
    m_request.code = 39;
    m_request.setWord(1, d.requested);
    m_request.setWord(2, d.current);
    void* p = d.buffer;
    std::memcpy(m_request.answer + 8, &p, sizeof p);
    if (!m_host)
        return qzstep::kNotAnswered;
    const uint32_t s = m_host(m_user, &m_request, 0, 0);
    // On failure d keeps its old buffer and values, so the caller doesn't lose track of the block
    // it has.
    if (s == 0) {
        d.requested = m_request.word(1);
        d.current = m_request.word(2);
        std::memcpy(&d.buffer, m_request.answer + 8, sizeof d.buffer);
    }
    return s;
}

// The buffer goes out in the answer area, so this too fills the request itself after clearing it.
// The caller's own pointer is not reset.
uint32_t QuorbAutomate::releaseBuffer(void* buffer)
{
    std::memset(m_request.answer, 0, sizeof m_request.answer);
    m_request.code = 40;
    m_request.setPointer(buffer);
    if (!m_host)
        return qzstep::kNotAnswered;
    return m_host(m_user, &m_request, reinterpret_cast<intptr_t>(this), 0);
}

uint32_t QuorbAutomate::exchangePointer(void*& pointer)
{
    std::memset(m_request.answer, 0, sizeof m_request.answer);
    m_request.code = 41;
    m_request.setPointer(pointer);
    const uint32_t s = m_host ? m_host(m_user, &m_request, 0, 0) : qzstep::kNotAnswered;
    // A failure clears the caller's pointer, so a caller that still needs the old one must keep
    // its own copy.
    pointer = s == 0 ? m_request.pointer() : nullptr;
    return s;
}

uint32_t QuorbAutomate::getRasterDitheringAtInterpretation(int32_t& out) { return wordRequest(43, out); }
uint32_t QuorbAutomate::getVectorLanguageFlag(int32_t& out) { return wordRequest(52, out); }

// Writes out on failure as well; as the area was cleared beforehand, that is 0 unless the host
// filled something in. getValue55 does the same.
uint32_t QuorbAutomate::getValue53(int32_t& out)
{
    const uint32_t s = request(53);
    out = m_request.word(1);
    return s;
}

uint32_t QuorbAutomate::getValue55(int32_t& out)
{
    const uint32_t s = request(55);
    out = m_request.word(1);
    return s;
}

uint32_t QuorbAutomate::getColourPlotRendering(int32_t& out) { return wordRequest(178, out); }

uint32_t QuorbAutomate::getValueList(std::vector<uint16_t>& out)
{
    const uint32_t s = request(7);
    if (s != 0)
        return s;
    // The count comes from the host: no more values than the answer area holds.
    constexpr int32_t kMost = int32_t((sizeof m_request.answer - 8) / 2);
    // The values begin at byte 8 and take two bytes each, hence the limit. A negative count
    // becomes 0 and reads nothing.
    const int32_t count = std::clamp(m_request.word(1), 0, kMost);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = 0;
        std::memcpy(&v, m_request.answer + 8 + 2 * i, sizeof v);
        // Appends, so values already in the vector stay in front; a caller that wants just this
        // list must pass an empty one.
        out.push_back(v);
    }
    return 0;
}

uint32_t QuorbAutomate::getPair(int32_t& a, int32_t& b, intptr_t first, intptr_t second)
{
    const uint32_t s = request(9, first, second);
    if (s == 0)
        a = m_request.word(1), b = m_request.word(2);
    return s;
}

uint32_t QuorbAutomate::getDefaultLimitsAt(float (&out)[4], intptr_t first, intptr_t second)
{
    const uint32_t s = request(14, first, second);
    if (s == 0)
        for (int i = 0; i < 4; ++i)
            out[i] = m_request.floatWord(i + 1);
    return s;
}

uint32_t QuorbAutomate::getMergeMode(uint8_t& out)
{
    const uint32_t s = request(16);
    if (s == 0)
        out = static_cast<uint8_t>(m_request.word(1) & 0xFF);
    return s;
}

// The pair sits in words 2 and 3; word 1 of the answer isn't passed on.
uint32_t QuorbAutomate::getPair18(int32_t (&record)[2], intptr_t first, intptr_t second)
{
    const uint32_t s = request(18, first, second);
    if (s == 0)
        record[0] = m_request.word(2), record[1] = m_request.word(3);
    return s;
}

uint32_t QuorbAutomate::getAsciiLayout(int32_t (&out)[9])
{
    const uint32_t s = request(28);
    if (s == 0)
        for (int i = 0; i < 9; ++i)
            out[i] = m_request.word(i + 1);
    return s;
}

uint32_t QuorbAutomate::getValue38(int32_t& out, intptr_t first, intptr_t second)
{
    return wordRequest(38, out, first, second);
}

uint32_t QuorbAutomate::getPhotometricInterpretation(int32_t& out, intptr_t first, intptr_t second)
{
    return wordRequest(44, out, first, second);
}

uint32_t QuorbAutomate::getSupportOrientation(int32_t& out, intptr_t first, intptr_t second)
{
    return wordRequest(45, out, first, second);
}

uint32_t QuorbAutomate::getValue47(int32_t& out) { return wordRequest(47, out); }
uint32_t QuorbAutomate::getSharedPalette(int32_t& out) { return wordRequest(48, out); }
uint32_t QuorbAutomate::getKanjiFontStandard(int32_t& out) { return wordRequest(49, out); }
uint32_t QuorbAutomate::getFont3IsJapanese(int32_t& out) { return wordRequest(50, out); }

uint32_t QuorbAutomate::getPatternRotationSupported(int32_t& out, intptr_t first, intptr_t second)
{
    return wordRequest(51, out, first, second);
}

// Copies the area whatever the result, so out is always overwritten, with zeros where the host
// wrote nothing.
uint32_t QuorbAutomate::getTextLayout(uint8_t (&out)[kTextLayoutBytes])
{
    const uint32_t s = request(54);
    std::memcpy(out, m_request.answer, kTextLayoutBytes);
    return s;
}

uint32_t QuorbAutomate::getReversePageOrder(int32_t& out) { return wordRequest(172, out, 1024, 0); }
uint32_t QuorbAutomate::getDwfRenderFlag(int32_t& out) { return wordRequest(174, out, 1024, 0); }

// Answers 0 without a memory manager, whereas both allocate() methods need one to be set.
int32_t QuorbAutomate::availableMemory() { return m_memory ? m_memory->getAvailableSize() : 0; }

void* QuorbAutomate::allocate(int32_t size)
{
    void* p = m_memory->allocate(size);
    if (p)
        return p;
    // A failed attempt calls the drain callback and tries once more, whatever the callback
    // answered. The second attempt can fail too, so the caller must still check for null.
    invokeCallback();
    return m_memory->allocate(size);
}

// Works like the other allocate() but passes on the drain's result word, which stays 0 when the
// first attempt succeeds. If that word has bit 0x80000, there is no second attempt and the result
// is null.
void* QuorbAutomate::allocate(int32_t size, uint32_t& drained)
{
    drained = 0;
    void* p = m_memory->allocate(size);
    if (p)
        return p;
    drained = invokeCallback();
    return (drained & 0x80000) ? nullptr : m_memory->allocate(size);
}

// Clears the caller's pointer, so calling it again with the same variable does nothing. Other
// copies of the pointer are left dangling.
void QuorbAutomate::deallocate(void*& block)
{
    if (block) {
        m_memory->deallocate(block);
        block = nullptr;
    }
}

uint32_t QuorbAutomate::invokeCallback() { return m_drain ? m_drain(m_user) : qzstep::kNothingFreed; }

// Stores this object's address as the owner, so the storage must not grow or release anything
// after this object is gone. The lambdas capture nothing and cast the owner back, which sends
// growth to request 39 and release to request 40.
PolygonStorage QuorbAutomate::polygonStorage()
{
    PolygonStorage s;
    s.owner = this;
    s.grow = [](void* owner, GrowableBuffer& d) { return static_cast<QuorbAutomate*>(owner)->growBuffer(d); };
    s.release = [](void* owner, void* block) { return static_cast<QuorbAutomate*>(owner)->releaseBuffer(block); };
    return s;
}
