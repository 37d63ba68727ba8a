#pragma once
#include <memory>
#include <vector>

#include "trux/TRUXTag.h"

// One command document: its operation (always the first child) and the parameters in the order
// they were added, written as one complete XML document without white space between elements.
class TRUXHeaderCommand : public TRUXTag {
public:
    explicit TRUXHeaderCommand(std::string operation);

    // Takes the child when the operation has a name, the child has a name and the operation
    // allows it; a refused child stays the caller's.
    bool AddChild(TRUXTag* child) override;
    // False, output untouched, when the operation has no name.
    bool Serialize(std::string& output) override;
    // The operation's name.
    const std::string& GetName() const override;
    bool GetFloatValue(float&) const override { return false; }
    bool GetIntValue(std::int32_t&) const override { return false; }
    bool GetStringValue(std::string&) const override { return false; }

    const std::vector<std::unique_ptr<TRUXTag>>& Children() const { return m_children; }

    // Adds a parameter made here; a refused one is dropped. The ticket never has one refused.
    void Add(const char* name, std::string value);
    void AddWide(const char* name, const wchar_t* value);

private:
    std::vector<std::unique_ptr<TRUXTag>> m_children;
    std::string m_serviceType { "print" };
};

// The common and vendor namespace URIs of the command documents.
inline constexpr const char* kTruxCommonNamespace = "http://printer.example.com/ns/cmd/2008/07/common/";
inline constexpr const char* kTruxVendorNamespace = "http://printer.example.com/ns/cmd/2008/07/duvak/";

bool IsOperationSet(const TRUXHeaderCommand& command);
bool IsParameterAllowed(const TRUXHeaderCommand& command, const std::string& parameter);
// Same operation, same number of children, and every parameter of the earlier command found in
// the new one with an equal value (as integers when both read as integers, else as text).
bool IsSameCommand(const TRUXHeaderCommand& earlier, const TRUXHeaderCommand& command);
