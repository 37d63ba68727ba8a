#pragma once
// The first colour-management module, over the system's colour-management library "mscms.dll",
// bound at run time: the library and seven of its operations, looked up by name, are shared by
// every module object and never released. Rasters are described by their colour modes (RGB as
// BM_BGRTRIPLETS, R, G, B in memory; CMYK as BM_KYMCQUADS, C, M, Y, K); quality 1 proof,
// 2 normal, 3 best; paths up to 260 characters.
#include "colour/QZ_CMM.h"

#include "plat/ColourSystem.h"

// Loads "mscms.dll" and looks up its seven operations, storing each address whether found or
// not; 1 when the library and all seven are there, else 0. Nothing is reported.
int bindColorManagement();
// True when the library and all seven operations are bound, binding again first when one is
// missing. Every call into the library goes through it: when it fails, the operation gives its
// failure value without calling anything.
bool requireColorManagement();

class windowsCMM : public QZ_CMM {
public:
    // Binds the library (the result is not used: each call checks again).
    windowsCMM();
    // Closes the profile, then deletes the transform.
    ~windowsCMM() override;
    windowsCMM(const windowsCMM&) = delete;
    windowsCMM& operator=(const windowsCMM&) = delete;

    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;

    // The longest profile path the module opens.
    static constexpr size_t kMaxPath = 260;

private:
    plat::HTRANSFORM transform { nullptr };
    plat::HPROFILE profile { nullptr };
};
