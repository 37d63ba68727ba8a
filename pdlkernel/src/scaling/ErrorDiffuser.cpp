#include "scaling/ErrorDiffuser.h"

#include "scaling/MotherGenerator.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// The generator's five words. Per thread: renderers on different threads never share a state
// they could corrupt by racing.
thread_local MotherGenerator randomState;

void setPixel(uint8_t* target, uint32_t bitIndex, bool ink)
{
    const auto mask = static_cast<uint8_t>(0x80u >> (bitIndex & 7));
    uint8_t& byte = target[bitIndex >> 3];
    byte = static_cast<uint8_t>(ink ? byte | mask : byte & ~mask);
}

} // namespace

ErrorDiffuser::ErrorDiffuser(uint32_t mode) : diffusionMode(mode)
{
    seedRandom(static_cast<uint32_t>(std::time(nullptr)));
}

void ErrorDiffuser::seedRandom(uint32_t seed) { randomState.seed(seed); }

uint32_t ErrorDiffuser::drawRandom() { return randomState.step(); }

void ErrorDiffuser::layOut(uint8_t* memory, uint32_t& used)
{
    // Lines start on 4-byte boundaries of the lent memory.
    const auto address = reinterpret_cast<uintptr_t>(memory + used);
    used += static_cast<uint32_t>((4 - address % 4) % 4);
    const uint32_t width = static_cast<uint32_t>(std::max(lineWidth, 0));
    const uint32_t size = diffusionMode == 2 ? 4 * width + 8 : (2 * width + 4 + 3) / 4 * 4;
    uint8_t* lines[3];
    for (auto& line : lines) {
        line = memory + used;
        std::memset(line, 0, size);
        used += size;
    }
    m_current = lines[0];
    m_next = lines[1];
    m_input = lines[2];
    capacity = static_cast<int32_t>(width);
}

void ErrorDiffuser::diffuseLine(const uint8_t* grey, uint8_t* target)
{
    // A line wider than the laid-out lines would write past them.
    if (m_current == nullptr || lineWidth <= 0 || lineWidth > capacity)
        return;
    if (diffusionMode == 3) {
        diffuseRandom(grey, target);
        return;
    }
    int32_t* current = cells<int32_t>(m_current);
    int32_t* next = cells<int32_t>(m_next);
    int32_t* input = cells<int32_t>(m_input);
    for (int32_t i = 0; i < lineWidth; ++i)
        input[i] = int32_t { grey[i] } << 20;
    int32_t v = input[0] + current[0];
    for (int32_t i = 0; i < lineWidth; ++i) {
        const bool ink = v > 0x7F00000;
        if (ink)
            v -= 0xFF00000;
        setPixel(target, startBit + static_cast<uint32_t>(i), ink);
        current[i] = 0;
        const int32_t a = v >> 4, b = (5 * v) >> 4, c = (3 * v) >> 4;
        next[i + 1] += a;
        next[i] += b;
        next[i - 1] += c;
        v = input[i + 1] + current[i + 1] + (v - a - c - b);
    }
    std::swap(m_current, m_next);
}

void ErrorDiffuser::diffuseRandom(const uint8_t* grey, uint8_t* target)
{
    int16_t* current = cells<int16_t>(m_current);
    int16_t* next = cells<int16_t>(m_next);
    int16_t* input = cells<int16_t>(m_input);
    for (int32_t i = 0; i < lineWidth; ++i)
        input[i] = grey[i];
    int16_t v = static_cast<int16_t>(input[0] + current[0]);
    for (int32_t i = 0; i < lineWidth; ++i) {
        const auto h = static_cast<int16_t>(drawRandom() & 0x3FF);
        const bool ink = v >= 127;
        if (ink)
            v = static_cast<int16_t>(v - 255);
        setPixel(target, startBit + static_cast<uint32_t>(i), ink);
        const auto right = static_cast<int16_t>(v >= 0 ? (v & h) : (v | h));
        const auto below = static_cast<int16_t>(v - right);
        current[i] = 0;
        next[i] = static_cast<int16_t>(next[i] + below);
        const int32_t carried = int32_t { input[i + 1] } + current[i + 1] + right;
        v = static_cast<int16_t>(std::clamp(carried, -1024, 1023));
    }
    std::swap(m_current, m_next);
}
