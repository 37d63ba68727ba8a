#pragma once
// Observers that write what they are told into a shared list, for checking order and content.
#include <string>
#include <vector>

#include "settings/SettingChangeNotifier.h"

namespace settings_test {

using Events = std::vector<std::string>;

template <class T>
std::string Text(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        std::string out;
        for (const auto* p = value; p && *p; ++p)
            out += static_cast<char>(*p);
        return out;
    } else {
        return std::to_string(value);
    }
}

template <class T>
class Recorder : public vexa::ObserverBase<T> {
public:
    Recorder(Events& events, std::string name) : m_events(events), m_name(std::move(name)) {}

    void onValueChanged(T value) override { m_events.push_back(m_name + ":" + Text(value)); }
    void onRestore() override { m_events.push_back(m_name + ":restore"); }

private:
    Events& m_events;
    std::string m_name;
};

} // namespace settings_test
