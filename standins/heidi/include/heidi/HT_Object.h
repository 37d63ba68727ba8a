#pragma once
// The host's object model: allocation through HT_Object, hand-kept reference counts, wide
// texts, errors, error handlers, palettes and the recording of standard image drawing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define HT_API __attribute__((visibility("default")))

class HT_API HT_Object {
public:
    virtual ~HT_Object();
    // Null when the allocation yields nothing (then no constructor runs).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p) noexcept;

    // Stand-in controls: objects alive, and an allocation that fails after `n` more succeed
    // (-1: none fails).
    static long live_objects();
    static void fail_allocation_after(int n);
};

class HT_API HT_Ref_Count {
public:
    int add_reference() { return ++m_count; }
    // The count left; the holder deletes the object when it is 0.
    int release() { return --m_count; }
    int count() const { return m_count; }

private:
    int m_count { 0 };
};

class HT_API HT_Shared_Object : public HT_Object {
public:
    HT_Ref_Count& SPMP() { return m_refs; }

private:
    HT_Ref_Count m_refs;
};

// Holding rule of shared objects: a reference is added when one is stored; dropping releases it
// and the last holder deletes the object.
template <class T> T* ht_hold(T* object)
{
    if (object)
        object->SPMP().add_reference();
    return object;
}
template <class T> void ht_drop(T*& object)
{
    if (object && object->SPMP().release() == 0)
        delete object;
    object = nullptr;
}

class HT_API HT_String {
public:
    HT_String() = default;
    HT_String(const wchar_t* text) { copy(text); }
    void copy(const wchar_t* text, int length = -1);
    // -1 when empty.
    int length() const { return m_text.empty() ? -1 : static_cast<int>(m_text.size()); }
    const wchar_t* text() const { return m_text.c_str(); }

private:
    std::wstring m_text;
};

class HT_API HT_Exception {
public:
    explicit HT_Exception(int severity)
        : m_severity(severity)
    {
    }
    virtual ~HT_Exception();
    int severity() const { return m_severity; }

private:
    int m_severity;
};

class HT_API HT_Error : public HT_Exception {
public:
    HT_Error(const void* resource_module, int message_id, const char* source, const char* argument,
             const char* revision);
    const void* resource_module() const { return m_module; }
    int message_id() const { return m_id; }
    const std::string& source() const { return m_source; }
    const std::string& argument() const { return m_argument; }
    const std::string& revision() const { return m_revision; }

private:
    const void* m_module;
    int m_id;
    std::string m_source;
    std::string m_argument;
    std::string m_revision;
};

// Records what it receives.
class HT_API HT_Error_Handler : public HT_Shared_Object {
public:
    struct Message {
        std::wstring text;
        std::wstring caption;
        unsigned flags;
    };
    virtual void report(const HT_Error& error);
    virtual int message(const HT_String& text, const HT_String& caption, unsigned flags);
    std::vector<HT_Error> reports;
    std::vector<Message> messages;
};

// The resource module of the host's GDI library and its strings (602 "Error").
HT_API const void* GetGDIResourceHandle();
HT_API HT_String loadGDIPrnStringResource(int id);

struct HT_Color {
    std::uint8_t r { 0 }, g { 0 }, b { 0 }, a { 255 };
};

class HT_API HT_Color_Cube {
public:
    HT_Color_Cube(int levels, double scale, double offset);
    void set_levels(int red, int green, int blue);
    bool validate();
    int size() const { return m_red * m_green * m_blue; }
    // Entry i: red varies slowest, each channel in even steps from 0 to 255 (times scale, plus offset).
    HT_Color color(int i) const;

private:
    int m_red, m_green, m_blue;
    double m_scale, m_offset;
    bool m_valid { false };
};

class HT_API HT_Palette : public HT_Shared_Object {
public:
    HT_Color entries[256] {};
    int size() const { return 256; }
    // Places the cube's colours from entry `first` on.
    void install(const HT_Color_Cube& cube, int first);
};
