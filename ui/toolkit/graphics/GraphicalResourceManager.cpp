/*
 * Supplies each UI thread with its skin manager and turns skin keys into colours, fonts, images
 * and icons. Create or GetInstance finds the calling thread's manager in the registry or binds a
 * new one to a resource pack. Colours and fonts then come from callbacks set at binding, images
 * from the bound pack with a fallback in the toolkit's own pack. Release must run on the same
 * thread that created the manager, since the thread id is the key.
 */
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "toolkit/graphics/DisplayElements.h"
#include "toolkit/graphics/SkinTables.h"

#include "plat/Errors.h"
#include "plat/Icons.h"
#include "plat/Resources.h"
#include "plat/Thread.h"
#include "plat/WinUser.h"

#include <map>
#include <mutex>
#include <string>

namespace qelan {

namespace Gp = plat::Gdiplus;

// Completes the type the header only forward-declares. The manager's destructor has to stay in
// this file, because its unique_ptr needs the complete type to delete the map.
struct DisplayElementMapHolder {
    std::unique_ptr<DisplayElementMap> map;
};

namespace {

// Marker colours from GetColor: this one when skin colours are asked for with no module bound, the
// next when the colour mode is neither 1 nor 2 or no callback is set.
constexpr COLORREF kNoModule = 0xFF00FF;
constexpr COLORREF kNoMode = 0xFF9FFD;
constexpr int kFallbackImage = 3005;

struct Registry {
    // Recursive because GetInstance calls Create while it holds the lock.
    std::recursive_mutex lock;
    std::map<plat::DWORD, std::unique_ptr<CGraphicalResourceManager>> managers;
    // The selector a newly created manager starts with; SetFontSelectorForAllThreads keeps it in
    // step with the managers that exist.
    int fontSelector { 4 };
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

struct OwnPack {
    std::mutex lock;
    std::wstring path;
    // Remembers the attempt, not its success, so a missing pack is not searched for at every image
    // request.
    bool tried { false };
    HMODULE module { nullptr };
};

OwnPack& TheOwnPack()
{
    static OwnPack pack;
    return pack;
}

int HresultFromLastError()
{
    plat::DWORD error = plat::GetLastError();
    // Error 2 gives 0x80070002. With no error recorded the general failure code is used, so the
    // result is still negative, which is what Create tests for.
    return error == 0 ? static_cast<int>(0x80004005u) : static_cast<int>(0x80070000u | (error & 0xFFFFu));
}

// Shared for the life of the process, so callers must not delete it. GetFont also compares against
// this address to tell whether the fallback is already in use.
const Gp::FontFamily* GenericSansSerif()
{
    static const Gp::FontFamily family(L"sans-serif");
    return &family;
}

} // namespace

// Only stores the path; the pack is loaded at the next OwnResourceModule call. Set it before
// managers bind to the own pack: they keep a copy of the handle, and the old module is freed here.
// A null path returns to the default location.
void SetOwnResourcePack(const wchar_t* path)
{
    OwnPack& own = TheOwnPack();
    std::lock_guard guard(own.lock);
    if (own.module)
        plat::FreeResourcePack(own.module);
    own.module = nullptr;
    own.tried = false;
    own.path = path ? path : L"";
}

HMODULE OwnResourceModule()
{
    OwnPack& own = TheOwnPack();
    std::lock_guard guard(own.lock);
    if (!own.tried) {
        own.tried = true;
        std::wstring path = own.path;
        if (path.empty()) {
            // Beside the module that holds the toolkit: the UI library, loaded into a program of
            // another folder, finds its own pack (a program linking the toolkit is that module).
            static const int anchor = 0;
            if (auto file = plat::ModuleFilePath(plat::ModuleFromAddress(&anchor)))
                path = (file->parent_path() / "qelkpx2ui.so.res").wstring();
        }
        // A failed load leaves null, which later calls return until SetOwnResourcePack resets the
        // attempt.
        if (!path.empty())
            own.module = plat::LoadResourcePack(path.c_str());
    }
    return own.module;
}

CGraphicalResourceManager::CGraphicalResourceManager()
{
    Gp::GdiplusStartupInput input;
    Gp::GdiplusStartup(&m_token, &input, nullptr);
}

CGraphicalResourceManager::~CGraphicalResourceManager()
{
    // Released by hand because members are otherwise destroyed after this body, when GDI+ has been
    // shut down.
    m_systemColors.reset();
    Gp::GdiplusShutdown(m_token);
}

CGraphicalResourceManager* CGraphicalResourceManager::Create(const wchar_t* moduleName)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    plat::DWORD thread = plat::GetCurrentThreadId();
    // An existing manager is returned as it is, and moduleName is then ignored.
    if (auto it = r.managers.find(thread); it != r.managers.end())
        return it->second.get();
    std::unique_ptr<CGraphicalResourceManager> manager(new CGraphicalResourceManager());
    if (manager->LoadResourceModule(moduleName) < 0) {
        manager->UnloadResourceModule();
        return nullptr;
    }
    manager->m_fontSelector = r.fontSelector;
    return r.managers.emplace(thread, std::move(manager)).first->second.get();
}

CGraphicalResourceManager* CGraphicalResourceManager::GetInstance()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (auto it = r.managers.find(plat::GetCurrentThreadId()); it != r.managers.end())
        return it->second.get();
    // Binding to the own pack reports success even if that pack is missing, so this path yields a
    // manager in that case too; its images then come back null.
    return Create(nullptr);
}

bool CGraphicalResourceManager::HasInstance()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.managers.count(plat::GetCurrentThreadId()) != 0;
}

void CGraphicalResourceManager::Release()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.managers.find(plat::GetCurrentThreadId());
    if (it == r.managers.end())
        return;
    // The destructor does not free the resource module, so it is unloaded before the erase.
    // Pointers obtained from GetInstance on this thread are dead afterwards.
    it->second->UnloadResourceModule();
    r.managers.erase(it);
}

void CGraphicalResourceManager::SetFontSelectorForAllThreads(int selector)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (selector == r.fontSelector)
        return;
    r.fontSelector = selector;
    // Reaches into managers of other threads, which read the selector in GetFont without taking
    // the lock; that is why the member is atomic.
    for (auto& [thread, manager] : r.managers)
        manager->SetFontSelector(selector);
}

int CGraphicalResourceManager::LoadResourceModule(const wchar_t* path)
{
    // The old module goes first, so a failed load leaves the manager unbound instead of on its
    // former pack.
    if (m_bound)
        UnloadResourceModule();
    int result = 0;
    if (path) {
        HMODULE module = plat::LoadResourcePack(path);
        if (module) {
            m_module = module;
            m_bound = true;
            m_owned = true;
        } else {
            result = HresultFromLastError();
        }
    } else {
        m_module = OwnResourceModule();
        m_bound = true;
        // The handle belongs to the shared own pack and other threads may use it, so
        // UnloadResourceModule must not free it.
        m_owned = false;
    }
    // Set after a failed load as well; GetColor checks m_bound before it uses the colour callback.
    m_colorCallback = &GetColorFromResource;
    m_fontCallback = &DefaultFontTable;
    return result;
}

int CGraphicalResourceManager::UnloadResourceModule()
{
    int result = 0;
    if (m_bound && m_owned && !plat::FreeResourcePack(m_module))
        result = HresultFromLastError();
    m_module = nullptr;
    m_bound = false;
    m_owned = false;
    m_colorCallback = nullptr;
    m_fontCallback = nullptr;
    return result;
}

void CGraphicalResourceManager::SetColorMode(int mode)
{
    if (mode != m_colorMode)
        m_colorMode = mode;
}

void CGraphicalResourceManager::SetFontSelector(int selector)
{
    if (selector != m_fontSelector.load())
        m_fontSelector = selector;
}

// Mode 1 takes the skin colour and mode 2 the system colour. A new manager is in mode 0, so it
// returns the marker colour until SetColorMode is called.
COLORREF CGraphicalResourceManager::GetColor(unsigned element, int drawState, int mouseState)
{
    if (m_colorMode == 1) {
        if (!m_bound)
            return kNoModule;
        if (m_colorCallback)
            return m_colorCallback(element, static_cast<unsigned>(drawState), mouseState);
        return kNoMode;
    }
    if (m_colorMode == 2)
        return plat::GetSysColor(GetSystemColorIndex(element, drawState, mouseState));
    return kNoMode;
}

Gp::ARGB* CGraphicalResourceManager::GetGdiplusColor(Gp::ARGB* out, unsigned element, int drawState, int mouseState)
{
    *out = ToArgb(GetColor(element, drawState, mouseState));
    return out;
}

Gp::ARGB CGraphicalResourceManager::GetGdiplusColor(unsigned element, int drawState, int mouseState)
{
    return ToArgb(GetColor(element, drawState, mouseState));
}

int CGraphicalResourceManager::GetSystemColorIndex(unsigned element, int drawState, int mouseState)
{
    // Built on the first system colour request and kept until the manager is destroyed.
    if (!m_systemColors) {
        m_systemColors = std::make_unique<DisplayElementMapHolder>();
        m_systemColors->map = BuildDisplayElementMap();
    }
    return SystemColorIndex(*m_systemColors->map, element, drawState, mouseState);
}

Gp::Font* CGraphicalResourceManager::GetFont(unsigned element, int drawState, int mouseState)
{
    wchar_t face[255];
    float size = 0;
    int unitCode = 0, styleCode = 0;
    // An unbound manager has no callback and uses the default table.
    FontCallback callback = m_fontCallback ? m_fontCallback : &DefaultFontTable;
    callback(element, drawState, mouseState, m_fontSelector.load(), face, 255, &size, &unitCode, &styleCode);
    // Unknown style codes become regular, and a unit code other than 1 means pixels.
    int style = styleCode == 1 ? Gp::FontStyleBold
        : styleCode == 2       ? Gp::FontStyleItalic
        : styleCode == 3       ? Gp::FontStyleUnderline
                               : Gp::FontStyleRegular;
    Gp::Unit unit = unitCode == 1 ? Gp::UnitPoint : Gp::UnitPixel;
    std::unique_ptr<Gp::FontFamily> family;
    const Gp::FontFamily* use = nullptr;
    // An empty face means the table has no entry for the element; it gets the generic family, as
    // does a face that is not installed.
    if (face[0]) {
        family = std::make_unique<Gp::FontFamily>(face);
        if (family->IsAvailable())
            use = family.get();
    }
    if (!use)
        use = GenericSansSerif();
    auto* font = new Gp::Font(use, size, style, unit);
    if (!font->IsAvailable() && use != GenericSansSerif()) {
        delete font;
        font = new Gp::Font(GenericSansSerif(), size, style, unit);
    }
    return font;
}

// Returns the first offset in the chain whose PNG exists in the bound module. With base 3000,
// chain 4, 3, 1, 0 and only 3000 and 3001 present, the result is 1. The value 6 lies outside the
// offsets 0 to 5 and tells GetImage that there is none.
unsigned short CGraphicalResourceManager::FirstPresent(int baseId, const unsigned short* chain, int count)
{
    for (int i = 0; i < count; ++i) {
        auto id = static_cast<plat::WORD>(baseId + chain[i]);
        if (m_module && plat::FindResourceW(m_module, plat::MAKEINTRESOURCEW(id), L"PNG"))
            return chain[i];
    }
    return 6;
}

// Picks a chain by draw state and mouse state, most specific image first, so a pack may leave out
// variants. Draw state 0 with mouse state 3 tries 4, 3, 2, 1 and then 0.
unsigned short CGraphicalResourceManager::SelectImageVariant(int baseId, int drawState, int mouseState)
{
    static const unsigned short offMouseOver[] = { 4, 3, 1, 0 }, offNormal[] = { 3, 0 }, offDown[] = { 4, 3, 2, 1, 0 };
    static const unsigned short onOver[] = { 1, 0 }, onNormal[] = { 0 }, onDown[] = { 2, 1, 0 };
    static const unsigned short hiOver[] = { 1, 0 }, hiDown[] = { 1, 2, 0 };
    // Mouse state 1 uses the same images as the pointer being over the element.
    int m = mouseState == 1 ? 0 : mouseState;
    switch (drawState) {
    case 0:
    case 4:
        return m == 0 ? FirstPresent(baseId, offMouseOver, 4)
            : m == 3  ? FirstPresent(baseId, offDown, 5)
                      : FirstPresent(baseId, offNormal, 2);
    case 1:
    case 5:
        return m == 0 ? FirstPresent(baseId, onOver, 2)
            : m == 3  ? FirstPresent(baseId, onDown, 3)
                      : FirstPresent(baseId, onNormal, 1);
    case 2:
    case 3:
        return m == 3 ? FirstPresent(baseId, hiDown, 3) : FirstPresent(baseId, hiOver, 2);
    default:
        return 6;
    }
}

// Here the mouse only matters when it is down (state 3). Draw states 0, 4 and 5 try their own
// image first.
unsigned short CGraphicalResourceManager::SelectTwoStateImageVariant(int baseId, int drawState, int mouseState)
{
    bool down = mouseState == 3;
    switch (drawState) {
    case 0: {
        static const unsigned short up[] = { 2, 0 }, dn[] = { 2, 1, 0 };
        return down ? FirstPresent(baseId, dn, 3) : FirstPresent(baseId, up, 2);
    }
    case 1:
    case 2:
    case 3: {
        static const unsigned short up[] = { 0 }, dn[] = { 1, 0 };
        return down ? FirstPresent(baseId, dn, 2) : FirstPresent(baseId, up, 1);
    }
    case 4: {
        static const unsigned short up[] = { 5, 0 }, dn[] = { 5, 1, 0 };
        return down ? FirstPresent(baseId, dn, 3) : FirstPresent(baseId, up, 2);
    }
    case 5: {
        // This chain does not end in 0: with neither 3 nor 4 in the pack the result is 6, and
        // GetImage uses the fallback image.
        static const unsigned short up[] = { 3 }, dn[] = { 4, 3 };
        return down ? FirstPresent(baseId, dn, 2) : FirstPresent(baseId, up, 1);
    }
    default:
        return 6;
    }
}

Gp::Bitmap* CGraphicalResourceManager::GetImage(int baseId, int imageKind, int drawState, int mouseState)
{
    unsigned short offset;
    // Kinds 0 and 2 show draw state 5 with the images of state 0.
    if (imageKind == 0 || imageKind == 2)
        offset = SelectImageVariant(baseId, drawState == 5 ? 0 : drawState, mouseState);
    else if (imageKind == 6 || imageKind == 7)
        offset = SelectTwoStateImageVariant(baseId, drawState, mouseState);
    else
        offset = SelectImageVariant(baseId, drawState, mouseState);
    Gp::Bitmap* image = nullptr;
    if (offset != 6)
        image = LoadPngResource(plat::MAKEINTRESOURCEW(static_cast<plat::WORD>(baseId + offset)), m_module);
    // Covers a missing variant as well as a PNG that does not decode. The own pack is asked
    // because the bound module may be a foreign one without this image.
    if (!image)
        image = LoadPngResource(plat::MAKEINTRESOURCEW(kFallbackImage), OwnResourceModule());
    return image;
}

HICON CGraphicalResourceManager::GetIcon(int id, int size, int drawState, int mouseState)
{
    // The module's icon group first (a resource module may bring its own); else the PNG block.
    if (m_module) {
        // The size applies to this lookup only; the PNG path below makes the icon from the image
        // as stored.
        if (plat::HANDLE icon = plat::LoadImageW(m_module, plat::MAKEINTRESOURCEW(id),
                                           static_cast<plat::UINT>(plat::IMAGE_ICON), size, size, 0))
            return static_cast<HICON>(icon);
    }
    Gp::Bitmap* image = GetImage(id, 1, drawState, mouseState);
    // The first call has already tried image 3005 of the own pack; this one also looks for
    // variants from 3005 on in the bound module.
    if (!image)
        image = GetImage(kFallbackImage, 1, drawState, mouseState);
    if (!image)
        return nullptr;
    HICON icon = nullptr;
    if (plat::GdipCreateHICONFromBitmap(image, &icon) != Gp::Ok)
        icon = nullptr;
    // The icon is a separate object, so the bitmap is deleted whether or not the conversion
    // worked.
    delete image;
    return icon;
}

Gp::Graphics* CreateGraphics(plat::HDC dc)
{
    auto* graphics = new Gp::Graphics(dc);
    ApplyGraphicsQuality(graphics);
    return graphics;
}

Gp::Graphics* CreateGraphics(Gp::Bitmap* bitmap)
{
    // The cast selects the constructor that draws into an image.
    auto* graphics = new Gp::Graphics(static_cast<Gp::Image*>(bitmap));
    ApplyGraphicsQuality(graphics);
    return graphics;
}

void ApplyGraphicsQuality(Gp::Graphics* graphics)
{
    if (!graphics)
        return;
    graphics->SetSmoothingMode(Gp::SmoothingModeHighSpeed);
    graphics->SetTextRenderingHint(Gp::TextRenderingHintAntiAliasGridFit);
}

void DeleteGraphics(Gp::Graphics* graphics) { delete graphics; }

Gp::Bitmap* LoadPngResource(const wchar_t* name, HMODULE module)
{
    if (!module)
        return nullptr;
    plat::HRSRC resource = plat::FindResourceW(module, name, L"PNG");
    if (!resource)
        return nullptr;
    plat::DWORD size = plat::SizeofResource(module, resource);
    const void* data = plat::LockResource(plat::LoadResource(module, resource));
    if (!data || size == 0)
        return nullptr;
    plat::IStream* stream = plat::CreateStreamOnMemory(data, size);
    if (!stream)
        return nullptr;
    Gp::Bitmap* decoded = nullptr;
    Gp::Status status = plat::GdipCreateBitmapFromStream(stream, &decoded);
    stream->Release();
    if (status != Gp::Ok || !decoded)
        return nullptr;
    // Stays null when the copy fails, which callers treat like a missing image. The decoded
    // original is deleted either way, so the caller owns just the clone.
    Gp::Bitmap* clone = nullptr;
    plat::GdipCloneBitmapAreaI(0, 0, static_cast<plat::INT>(decoded->GetWidth()),
                               static_cast<plat::INT>(decoded->GetHeight()), decoded->GetPixelFormat(), decoded, &clone);
    delete decoded;
    return clone;
}

} // namespace qelan
