#pragma once
// Registration of an observer with its source setting for the observer's lifetime.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "settings/Setting.h"

namespace vexa::wiring {

// The observer Obs, registered with its source from construction to destruction.
template <class Obs, class T>
class Registered final : public Obs {
public:
    template <class... Args>
    explicit Registered(Setting<T>& source, Args&&... args) : Obs(std::forward<Args>(args)...), m_source(&source)
    {
        source.addObserver(this);
    }
    ~Registered() override { m_source->removeObserver(this); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

private:
    Setting<T>* m_source;
};

} // namespace vexa::wiring
