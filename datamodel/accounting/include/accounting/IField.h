#pragma once
// One input of the accounting dialog, as the user interface and the document processor see it.
#include <string>
#include <vector>

namespace vexa {

class IField {
public:
    // GetType
    static constexpr int TypeText = 0;
    static constexpr int TypeTextArea = 1;
    static constexpr int TypeEnum = 2;
    static constexpr int TypePassword = 3;
    // GetMetadataType
    static constexpr int MetadataText = 0;
    static constexpr int MetadataEnum = 1;
    static constexpr int MetadataHashtable = 2;
    // GetRequired
    static constexpr int RequiredNo = 0;
    static constexpr int RequiredOnDevice = 1;
    static constexpr int RequiredAlways = 2;

    virtual const wchar_t* GetCaption() const = 0;
    virtual const wchar_t* GetId() const = 0;
    virtual int GetType() const = 0;
    virtual int GetMetadataType() const = 0;
    virtual int GetRequired() const = 0;
    // The captions of the choices; vexa::InvalidEnumValues for a field that is no enumeration.
    virtual const std::vector<std::wstring>& GetEnumValues() const = 0;
    virtual bool HasDependsField() const = 0;
    // Empty when the field depends on none.
    virtual const wchar_t* GetDependsField() const = 0;
    // Checks and sets the value (null counts as the empty text); vexa::InvalidCurrentValue for
    // a value the field refuses, which leaves it empty and its value text unchanged.
    virtual void SetCurrentValue(const wchar_t* value) = 0;
    virtual const wchar_t* GetCurrentValue() const = 0;
    // The id of the chosen choice; vexa::InvalidCurrentValueID for a field that is no enumeration.
    virtual const wchar_t* GetCurrentValueId() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool HasClear() const = 0;
    // Ids of the fields that depend on this one, in the order they were added.
    virtual const std::vector<std::wstring>& GetDependentFields() const = 0;
    virtual void Reset() = 0;
    // Deletes the dependent fields too.
    virtual ~IField() = default;
};

} // namespace vexa
