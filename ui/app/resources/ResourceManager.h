#pragma once
// The process-wide source of translated texts and icon ids of the user interface. Texts come
// from the text manager library qelkpx2kvr beside the UI library, in the language of the index
// last selected; icons from the icon table.
//
// Creation, language selection, look-ups and destruction are serialised by one lock. A thread
// other than the one that destroys the instance holds a Lease while it uses it: DestroyInstance
// then only detaches the instance, and the last lease frees it. A pointer from GetText stays
// valid until the language changes or the instance is destroyed; Text copies under the lock.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvr {
class IKVR;
class ITextManager;
} // namespace kvr

class ResourceManager {
public:
    // The instance (created on the first call), with the language index selected.
    // Throws MorvuiException when the text manager library is there but cannot be bound.
    static ResourceManager* GetInstance(int language);
    // Destroys the instance, if any; the next GetInstance creates a new one.
    static void DestroyInstance();

    // The instance with the language selected, kept alive while the lease lives.
    class Lease {
    public:
        explicit Lease(int language);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ResourceManager* operator->() const { return m_instance; }
        ResourceManager& operator*() const { return *m_instance; }
        // The text in the lease's language, whatever another thread selected meanwhile.
        std::wstring Text(const wchar_t* key) const;

    private:
        ResourceManager* m_instance { nullptr };
        int m_language { 0 };
    };

    void SetLanguage(int language);
    int GetLanguage() const;
    // The text of the key in the current language; the empty string when there is none.
    const wchar_t* GetText(const wchar_t* key) const;
    std::wstring Text(const wchar_t* key) const;
    // Replaces the first "{i}" by args[i], for i in order.
    static std::wstring FormatText(std::wstring text, std::vector<std::wstring> args);
    // The PNG base id of the key; exact first, then ignoring letter case; 200 when unknown.
    std::uint16_t GetIconId(const wchar_t* key) const;

    bool IsBound() const { return m_library != nullptr; }

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

private:
    ResourceManager();
    ~ResourceManager();
    void FillIconTable();
    void Unbind();

    std::unordered_map<std::wstring, std::uint16_t> m_icons;
    int m_language { 17 };
    kvr::IKVR* m_library { nullptr };
    kvr::ITextManager* m_texts { nullptr };
    int m_leases { 0 };
    bool m_detached { false };
};

// True when the text ends with the suffix (an empty suffix always does).
bool StringEndsWith(const std::wstring& text, const std::wstring& suffix);
