#pragma once
// A discrete setting whose values are objects of the device configuration (a loaded medium, a
// media-size description, a fold program), compared by address; null means none is chosen and
// is always allowed.
//
// The device configuration replaces its objects when it reloads them, while the setting keeps
// its list from construction. So the setting shares the ownership of every object it may hold:
// a reload leaves the objects of the setting valid until the setting goes. A default or initial
// object that is not in the list gives way to null at construction.
#include <memory>
#include <vector>

#include "settings/DiscreteSetting.h"

namespace vexa {

template <class I>
class DeviceObjectSetting : public DiscreteSetting<I*> {
public:
    using Objects = std::vector<std::shared_ptr<I>>;

    DeviceObjectSetting(I* initial, I* defaultValue, const Objects& allowed)
        : DeviceObjectSetting(initial, defaultValue, allowed, Pointers(allowed))
    {
    }
    ~DeviceObjectSetting() override = default;

    // setPreviousValue and setDefaultValue store their object as given, like every setting's
    // (no check, no notification): an object outside the list is not shared, so whoever passes
    // one keeps it alive while the setting may hand it out.

    // The list is fixed at construction.
    void setAllowedValues(const std::vector<I*>&, I*) = delete;

private:
    DeviceObjectSetting(I* initial, I* defaultValue, const Objects& allowed, const std::vector<I*>& pointers)
        : DiscreteSetting<I*>(initial, defaultValue, pointers.cbegin(), pointers.cend()), m_objects(allowed)
    {
        if (!this->contains(this->m_defaultValue))
            this->m_defaultValue = nullptr;
        if (!this->contains(this->m_value)) {
            this->m_value = nullptr;
            this->m_computedValue = nullptr;
            this->m_previousValue = nullptr;
        }
    }

    static std::vector<I*> Pointers(const Objects& objects)
    {
        std::vector<I*> pointers;
        pointers.reserve(objects.size());
        for (const std::shared_ptr<I>& object : objects)
            pointers.push_back(object.get());
        return pointers;
    }

    Objects m_objects;
};

} // namespace vexa
