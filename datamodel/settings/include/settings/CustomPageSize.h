#pragma once
// One custom page size: a user's name, width and length (microns), the custom paper
// index (201-765, 0 while none is assigned) and whether it lies in the printer's
// shared list. Its format id is always CUSTOM (2).
#include <cstdint>
#include <string>
#include <string_view>

class RegistryCustomPaperService;

namespace vexa {

// Whether a name read from a file holds a control character, NUL included: imports leave such
// names out, since a name cut short at its NUL, or one with a line break, would be another name.
bool HasControlCharacter(std::wstring_view name);

class CustomPageSizeConfig;
class IPrinterConfig;

class ICustomPageSize {
public:
    virtual const wchar_t* GetName() const = 0;
    virtual double GetWidth() const = 0;
    virtual double GetLength() const = 0;
    virtual void SetName(const wchar_t* name) = 0;
    virtual void SetWidth(double width) = 0;
    virtual void SetLength(double length) = 0;
    virtual int GetFormatId() const = 0;
    virtual std::uint16_t GetIndex() const = 0;
    virtual void SetIndex(std::uint16_t index) = 0;
    virtual bool IsShared() const = 0;
    // Empty name; width and length the defaults of the page width and length (microns) of the
    // printer's settings document. Throws vexa::ConstructionFailure when the printer
    // configuration has no document or the document lacks them; nothing changes then.
    virtual void ResetToPrinterDefaults(IPrinterConfig& printerConfig) = 0;
    virtual ~ICustomPageSize() = default;
};

class CustomPageSize : public ICustomPageSize {
public:
    static constexpr int kFormatId = 2; // FORMAT_ID_ENUM "CUSTOM"

    CustomPageSize() = default;
    CustomPageSize(const wchar_t* name, double width, double length);
    CustomPageSize(const wchar_t* name, double width, double length, std::uint16_t index);
    explicit CustomPageSize(const ICustomPageSize& other);
    CustomPageSize(const CustomPageSize& other) = default;
    CustomPageSize& operator=(const CustomPageSize& other) = default;
    // Copies name, width, length, format id, index and shared flag.
    CustomPageSize& operator=(const ICustomPageSize& other);

    const wchar_t* GetName() const override { return m_name.c_str(); }
    double GetWidth() const override { return m_width; }
    double GetLength() const override { return m_length; }
    void SetName(const wchar_t* name) override;
    void SetWidth(double width) override { m_width = width; }
    void SetLength(double length) override { m_length = length; }
    int GetFormatId() const override { return m_formatId; }
    std::uint16_t GetIndex() const override { return m_index; }
    void SetIndex(std::uint16_t index) override { m_index = index; }
    bool IsShared() const override { return m_shared; }
    void ResetToPrinterDefaults(IPrinterConfig& printerConfig) override;

private:
    friend class CustomPageSizeConfig; // the store sets the shared flag
    friend class ::RegistryCustomPaperService; // and so does the reader of the shared list

    std::wstring m_name;
    double m_width { 0.0 };
    double m_length { 0.0 };
    int m_formatId { kFormatId };
    std::uint16_t m_index { 0 };
    bool m_shared { false };
};

} // namespace vexa
