#pragma once
// The printer's catalogues: media types, media sizes and fold programs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa {

class IMedia {
public:
    // Attribute name to (sub-name to value).
    using Attributes = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

    virtual const wchar_t* getName() const = 0;
    virtual const wchar_t* getQjtName() const = 0;
    virtual bool isFoldable() const = 0;
    virtual bool isTDTable() const = 0;
    virtual Attributes getAttributes() const = 0;
    virtual bool equals(const IMedia& other) const = 0;
    virtual ~IMedia() = default;
};

class Media : public IMedia {
public:
    Media(std::wstring name, std::wstring qjtName, bool foldable, bool tdtable, Attributes attributes)
        : m_name(std::move(name)), m_qjtName(std::move(qjtName)), m_foldable(foldable), m_tdtable(tdtable),
          m_attributes(std::move(attributes))
    {
    }

    const wchar_t* getName() const override { return m_name.c_str(); }
    const wchar_t* getQjtName() const override { return m_qjtName.c_str(); }
    bool isFoldable() const override { return m_foldable; }
    bool isTDTable() const override { return m_tdtable; }
    Attributes getAttributes() const override { return m_attributes; }
    // All five members equal.
    bool equals(const IMedia& other) const override;

private:
    std::wstring m_name;
    std::wstring m_qjtName;
    bool m_foldable { false };
    bool m_tdtable { false };
    Attributes m_attributes;
};

class IDynamicMediaSizeDescription {
public:
    virtual const wchar_t* getName() const = 0;
    virtual const wchar_t* getQjtName() const = 0;
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getLength() const = 0;
    virtual std::int32_t getIndex() const = 0;
    virtual const std::vector<std::int32_t>& getStandardCutLengths() const = 0;
    virtual bool equals(const IDynamicMediaSizeDescription& other) const = 0;
    virtual ~IDynamicMediaSizeDescription() = default;
};

class DynamicMediaSizeDescription : public IDynamicMediaSizeDescription {
public:
    DynamicMediaSizeDescription(std::wstring name, std::wstring qjtName, std::int32_t width,
        std::vector<std::int32_t> standardCutLengths)
        : m_name(std::move(name)), m_qjtName(std::move(qjtName)), m_width(width),
          m_standardCutLengths(std::move(standardCutLengths))
    {
    }

    const wchar_t* getName() const override { return m_name.c_str(); }
    const wchar_t* getQjtName() const override { return m_qjtName.c_str(); }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getLength() const override { return 0; }
    std::int32_t getIndex() const override { return 0; }
    const std::vector<std::int32_t>& getStandardCutLengths() const override { return m_standardCutLengths; }
    bool equals(const IDynamicMediaSizeDescription& other) const override;

private:
    std::wstring m_name;
    std::wstring m_qjtName;
    std::int32_t m_width { 0 };
    std::vector<std::int32_t> m_standardCutLengths;
};

class IFoldProgram {
public:
    virtual const wchar_t* getName() const = 0;
    virtual ~IFoldProgram() = default;
};

class FoldProgram : public IFoldProgram {
public:
    explicit FoldProgram(std::wstring name) : m_name(std::move(name)) { }
    const wchar_t* getName() const override { return m_name.c_str(); }

private:
    std::wstring m_name;
};

} // namespace vexa
