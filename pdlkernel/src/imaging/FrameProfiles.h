#pragma once
// A frame's colour-management settings: the entry picked from the render call's profile list,
// handed to a colour converter as its parameters, and the converter that maps the RGB colours of
// vector elements through the picked profiles.
#include "framework/CBA_IBase.h"

#include <cstdint>
#include <map>
#include <string>

class IParameterSet;
class IProcessing;

namespace qz::imaging {

// One entry's settings; texts are copied, so the caller's list may go after selection.
struct CmmSettings {
    std::string inputRgb, inputCmyk, outputRgb, outputCmyk; // empty: not given
    int32_t intent { 4 };
    int32_t quality { 3 };
    int32_t module { 0 }; // 0: no colour-management module
    bool operator==(const CmmSettings&) const = default;
};

// An entry of the caller's list: kind 0, 1 or 2, then its settings (null texts: not given).
struct ProfileEntry {
    int32_t kind { 0 };
    const char* inputRgb { nullptr };
    const char* inputCmyk { nullptr };
    const char* outputRgb { nullptr };
    const char* outputCmyk { nullptr };
    int32_t intent { 0 }, quality { 0 }, module { 0 };
};

// Mode 1 takes the first entry of kind 0; mode 2 the first of kind 2 while the frame is set up
// and the first of kind 1 once the display list has taken it (`taken`). At most `count` entries
// are looked at; null entries are skipped. A match replaces `current` and answers true; no match,
// no list or another mode sets only its module to 0. The list is read entry by entry: entryAt
// answers false for a null entry.
using ProfileEntryAt = bool (*)(const void* list, int32_t index, ProfileEntry& out);
bool selectProfile(int32_t mode, const void* list, ProfileEntryAt entryAt, int32_t count, bool taken, CmmSettings& current);

// Sends "CmmModule", and with a module "InputProfile" (the input RGB profile), "OutputProfile"
// (the output RGB profile), each only when given, "Intent" and "Quality". 1, or the first result
// other than 1 (later parameters are not sent).
int applyCmmSettings(IParameterSet& set, const CmmSettings& settings);

// Whether the profiles images take on colour strips of `mode` (input RGB to output RGB for
// mode 4, to output CMYK for modes 1 and 2) convert; true without a module or for other modes.
bool imageProfilesConvert(const CmmSettings& settings, int32_t mode);

// Maps vector colours through the selected profiles (RGB in, RGB out) with a colour converter of
// its own. Without a module, or when the converter refuses the profiles, colours stay as given.
class VectorProfiles {
public:
    VectorProfiles();
    ~VectorProfiles();
    VectorProfiles(const VectorProfiles&) = delete;
    VectorProfiles& operator=(const VectorProfiles&) = delete;

    // Applies the settings when they changed, to a new converter, and tries a colour. 1 (also
    // when nothing changed), or 0 or the failing result of applyCmmSettings when the converter
    // refuses them (it then maps nothing).
    int configure(const CmmSettings& settings);
    bool active() const { return m_active; }
    // The settings last configured (the start of the next selection).
    const CmmSettings& settings() const { return m_settings; }
    // The colour through the profiles, in place. False when it stays as given.
    bool map(uint8_t rgb[3]);
    // For the rasterizer's colour hook: context is a VectorProfiles.
    static void mapRgb(void* context, uint8_t rgb[3]);

private:
    struct Parts;
    Parts* m_parts { nullptr };
    CmmSettings m_settings;
    bool m_configured { false };
    bool m_active { false };
    std::map<uint32_t, uint32_t> m_cache;
};

} // namespace qz::imaging
