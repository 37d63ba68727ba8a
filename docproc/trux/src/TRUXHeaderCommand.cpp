#include "trux/TRUXHeaderCommand.h"

#include <algorithm>

#include "trux/TRUXOperation.h"
#include "trux/TRUXParameter.h"
#include "trux/TRUXTables.h"

TRUXHeaderCommand::TRUXHeaderCommand(std::string operation)
{
    m_children.push_back(std::make_unique<TRUXOperation>(std::move(operation)));
}

bool TRUXHeaderCommand::AddChild(TRUXTag* child)
{
    if (!child || !IsOperationSet(*this) || child->GetName().empty() || !IsParameterAllowed(*this, child->GetName()))
        return false;
    m_children.emplace_back(child);
    return true;
}

void TRUXHeaderCommand::Add(const char* name, std::string value)
{
    auto parameter = std::make_unique<TRUXParameter>(name, std::move(value));
    if (AddChild(parameter.get()))
        parameter.release();
}

void TRUXHeaderCommand::AddWide(const char* name, const wchar_t* value)
{
    auto parameter = std::make_unique<TRUXParameter>(name, value);
    if (AddChild(parameter.get()))
        parameter.release();
}

const std::string& TRUXHeaderCommand::GetName() const
{
    return m_children.front()->GetName();
}

bool TRUXHeaderCommand::Serialize(std::string& output)
{
    if (!IsOperationSet(*this))
        return false;
    output = R"(<?xml version="1.0" encoding="utf-8"?>)";
    output += std::string("<cmd xmlns:trux=\"") + kTruxCommonNamespace + "\" xmlns:vyq=\"" + kTruxVendorNamespace
        + "\"><trux:contents>";
    std::string scratch;
    bool result = m_children.front()->Serialize(scratch);
    output += scratch;
    output += "<trux:param_set servicetype=\"" + m_serviceType + "\">";
    for (std::size_t i = 1; result && i < m_children.size(); ++i) {
        scratch.clear();
        result = m_children[i]->Serialize(scratch);
        output += scratch;
    }
    output += "</trux:param_set></trux:contents></cmd>";
    return result;
}

bool IsOperationSet(const TRUXHeaderCommand& command)
{
    std::string name;
    return command.Children().front()->GetStringValue(name);
}

bool IsParameterAllowed(const TRUXHeaderCommand& command, const std::string& parameter)
{
    std::string operation;
    command.Children().front()->GetStringValue(operation);
    return trux::IsAllowed(operation, parameter);
}

namespace {

bool Matches(const TRUXTag& a, const TRUXTag& b)
{
    if (a.GetName() != b.GetName())
        return false;
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (a.GetIntValue(first) && b.GetIntValue(second))
        return first == second;
    std::string left;
    std::string right;
    return a.GetStringValue(left) && b.GetStringValue(right) && left == right;
}

} // namespace

bool IsSameCommand(const TRUXHeaderCommand& earlier, const TRUXHeaderCommand& command)
{
    if (earlier.GetName() != command.GetName() || earlier.Children().size() != command.Children().size())
        return false;
    const auto& candidates = command.Children();
    return std::all_of(earlier.Children().begin() + 1, earlier.Children().end(), [&](const auto& child) {
        return std::any_of(candidates.begin(), candidates.end(),
            [&](const auto& candidate) { return Matches(*child, *candidate); });
    });
}
