#pragma once
// A free width and length that a job brings with it, with a display name. Not stored
// anywhere and not range-checked; its format id is always USER_DEFINED (81).
#include <string>

namespace vexa {

class IUserDefinedPageSize {
public:
    virtual const wchar_t* GetName() const = 0;
    virtual double GetWidth() const = 0;
    virtual double GetLength() const = 0;
    virtual void SetName(const wchar_t* name) = 0;
    virtual void SetWidth(double width) = 0;
    virtual void SetLength(double length) = 0;
    virtual int GetFormatId() const = 0;
    virtual ~IUserDefinedPageSize() = default;
};

class UserDefinedPageSize : public IUserDefinedPageSize {
public:
    static constexpr int kFormatId = 81; // FORMAT_ID_ENUM "USER_DEFINED"

    // Lengths in microns; a null name is taken as empty.
    UserDefinedPageSize(const wchar_t* name, double width, double length);

    const wchar_t* GetName() const override { return m_name.c_str(); }
    double GetWidth() const override { return m_width; }
    double GetLength() const override { return m_length; }
    void SetName(const wchar_t* name) override;
    void SetWidth(double width) override { m_width = width; }
    void SetLength(double length) override { m_length = length; }
    int GetFormatId() const override { return m_formatId; }

private:
    int m_formatId { kFormatId };
    std::wstring m_name;
    double m_width { 0.0 };
    double m_length { 0.0 };
};

} // namespace vexa
