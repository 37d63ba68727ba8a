#pragma once
// The skin resources of one UI thread: colours, fonts, PNG images and icons by skin key.
// One manager per thread, kept in a process-wide registry under a re-entrant lock.
#include "plat/GdiPlus.h"
#include "plat/Loader.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qelan {

using plat::COLORREF;
using plat::HICON;
using plat::HMODULE;

struct DisplayElementMapHolder;

class CGraphicalResourceManager {
public:
    using ColorCallback = std::uint32_t (*)(unsigned element, unsigned drawState, int mouseState);
    using FontCallback = void (*)(unsigned element, int drawState, int mouseState, int fontSelector, wchar_t* face,
                                  int faceLength, float* size, int* unit, int* style);

    // The calling thread's manager, created on `moduleName` (a resource pack; null = the
    // toolkit's own) when the thread has none. Null when the module cannot be bound.
    static CGraphicalResourceManager* Create(const wchar_t* moduleName);
    // The calling thread's manager; one on the own module (colour mode 0) when it has none.
    static CGraphicalResourceManager* GetInstance();
    static void Release();
    // Whether the calling thread has a manager (without making one).
    static bool HasInstance();
    static void SetFontSelectorForAllThreads(int selector);

    virtual ~CGraphicalResourceManager();

    // 0 or an HRESULT-style failure (0x80070000 | error).
    int LoadResourceModule(const wchar_t* path);
    int UnloadResourceModule();

    int GetColorMode() const { return m_colorMode; }
    void SetColorMode(int mode);
    int GetFontSelector() const { return m_fontSelector.load(); }
    void SetFontSelector(int selector);

    COLORREF GetColor(unsigned element, int drawState, int mouseState);
    plat::Gdiplus::ARGB* GetGdiplusColor(plat::Gdiplus::ARGB* out, unsigned element, int drawState, int mouseState);
    plat::Gdiplus::ARGB GetGdiplusColor(unsigned element, int drawState, int mouseState);
    // New objects the caller owns.
    plat::Gdiplus::Font* GetFont(unsigned element, int drawState, int mouseState);
    plat::Gdiplus::Bitmap* GetImage(int baseId, int imageKind, int drawState, int mouseState);
    HICON GetIcon(int id, int size, int drawState, int mouseState);

    // Offset 0-5 inside the image block, 6 for none.
    unsigned short SelectImageVariant(int baseId, int drawState, int mouseState);
    unsigned short SelectTwoStateImageVariant(int baseId, int drawState, int mouseState);
    int GetSystemColorIndex(unsigned element, int drawState, int mouseState);

    HMODULE GetResourceModule() const { return m_module; }

private:
    CGraphicalResourceManager();
    unsigned short FirstPresent(int baseId, const unsigned short* chain, int count);

    HMODULE m_module { nullptr };
    int m_colorMode { 0 };
    std::atomic<int> m_fontSelector { 4 };
    bool m_bound { false };
    bool m_owned { false };
    std::uintptr_t m_token { 0 };
    ColorCallback m_colorCallback { nullptr };
    FontCallback m_fontCallback { nullptr };
    std::unique_ptr<DisplayElementMapHolder> m_systemColors;
};

// The toolkit's own resource pack (default: "qelkpx2ui.so.res" beside the running program).
void SetOwnResourcePack(const wchar_t* path);
HMODULE OwnResourceModule();

plat::Gdiplus::Graphics* CreateGraphics(plat::HDC dc);
plat::Gdiplus::Graphics* CreateGraphics(plat::Gdiplus::Bitmap* bitmap);
void ApplyGraphicsQuality(plat::Gdiplus::Graphics* graphics);
void DeleteGraphics(plat::Gdiplus::Graphics* graphics);
// A decoded copy of PNG resource `name` of `module`; null when missing or undecodable.
plat::Gdiplus::Bitmap* LoadPngResource(const wchar_t* name, HMODULE module);

// COLORREF 0x00BBGGRR as opaque ARGB 0xFFRRGGBB.
inline plat::Gdiplus::ARGB ToArgb(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace qelan
