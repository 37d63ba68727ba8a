#pragma once
// The class of a medium, what a job asks for, and one medium of the catalog.
// Lengths are whole points.
#include <cstdint>

namespace ab {

struct MediaKey {
    std::int32_t key1 { 0 };
    std::int32_t key2 { 0 };
    std::int32_t key3 { 0 };
};

// key1 and key2 equal, and key3 too unless it is ignored.
inline bool KeysMatch(const MediaKey& a, const MediaKey& b, bool ignoreKey3)
{
    return a.key1 == b.key1 && a.key2 == b.key2 && (ignoreKey3 || a.key3 == b.key3);
}

struct MediaRequest {
    static constexpr std::int32_t kAnyRoll = 0;
    static constexpr std::int32_t kRoll = 1;
    static constexpr std::int32_t kSheet = 2;

    std::int32_t rollWidth { -1 };
    std::int32_t sheetWidth { -1 };
    std::int32_t sheetLength { -1 };
    MediaKey key {};
    std::int32_t kind { -1 }; // -1 while nothing was asked

    // Each refuses (false, record unchanged) as the request kinds require.
    bool SetAnyRoll(const MediaKey& k);
    bool SetRoll(std::int32_t width, const MediaKey& k);
    bool SetSheet(std::int32_t width, std::int32_t length, const MediaKey& k);
};

struct MediaEntry {
    static constexpr std::int32_t kRoll = 0;
    static constexpr std::int32_t kSheet = 1;

    std::int32_t width { -1 };
    std::int32_t minLength { -1 };
    std::int32_t maxLength { -1 };
    MediaKey key { -1, -1, -1 };
    std::int32_t kind { -1 };
    bool usable { false };

    // Refused (entry unchanged) when low > high.
    bool SetLengthRange(std::int32_t low, std::int32_t high);
    bool IsSheet() const { return kind == kSheet; }
    bool IsRoll() const { return kind == kRoll; }
};

} // namespace ab
