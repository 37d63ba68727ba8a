#include "settings/DependencyHandler.h"

namespace vexa {

DependencyHandler::~DependencyHandler() { DeleteObservers(); }

void DependencyHandler::DeleteObservers()
{
    for (Base* observer : m_observers)
        delete observer;
    m_observers.clear();
    for (auto& observer : m_kept)
        observer.reset();
    m_kept.clear();
}

void DependencyHandler::Mark(const wchar_t* name, int value)
{
    if (!name)
        return;
    const auto [it, inserted] = m_marks.emplace(name, value);
    if (!inserted && it->second == 1 && value == 0)
        it->second = 0;
}

std::vector<Base*> DependencyHandler::GetObservers() const
{
    return m_observers;
}

void DependencyHandler::UpdateAll()
{
    const auto count = m_observers.size();
    for (decltype(m_observers.size()) i = 0; i < count; ++i)
        m_observers[i]->update();
}

void DependencyHandler::AddObserver(std::unique_ptr<Base> observer)
{
    if (!observer)
        return;
    m_observers.reserve(m_observers.size() + 1);
    m_observers.push_back(observer.release());
}

void DependencyHandler::KeepObserver(std::unique_ptr<Base> observer)
{
    if (observer)
        m_kept.push_back(std::move(observer));
}

bool DependencyHandler::IsMarkedZero(const std::wstring& name) const
{
    const auto it = m_marks.find(name);
    return it != m_marks.end() && it->second == 0;
}

} // namespace vexa
