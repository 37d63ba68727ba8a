#pragma once
// Registration of an observer with its source setting for the observer's lifetime, and the keeper
// of the observers that the handler owns without listing them for UpdateAll.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "settings/Setting.h"

namespace vexa::wiring {

// Takes an observer off a setting's list (the settings have no operation for it).
template <class T>
class SettingObservers : public Setting<T> {
public:
    static void remove(Setting<T>& setting, ObserverBase<T>* observer)
    {
        auto& observers = setting.*(&SettingObservers::m_observers);
        observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
    }
};

// The observer Obs, registered with its source from construction to destruction.
template <class Obs, class T>
class Registered final : public Obs {
public:
    template <class... Args>
    explicit Registered(Setting<T>& source, Args&&... args) : Obs(std::forward<Args>(args)...), m_source(&source)
    {
        source.addObserver(this);
    }
    ~Registered() override { SettingObservers<T>::remove(*m_source, this); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

private:
    Setting<T>* m_source;
};

// Owns observers that stay registered but are not in the handler's list; destroyed with the
// handler. Its state is 0 and its update does nothing.
class ObserverKeeper final : public Base {
public:
    ~ObserverKeeper() override
    {
        for (auto& observer : m_observers)
            observer.reset();
    }

    void keep(std::unique_ptr<Base> observer)
    {
        if (observer)
            m_observers.push_back(std::move(observer));
    }
    bool empty() const { return m_observers.empty(); }

private:
    std::vector<std::unique_ptr<Base>> m_observers;
};

} // namespace vexa::wiring
