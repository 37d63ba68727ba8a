#pragma once
// One object per process under a name, whichever module asks. Every module links its own copy of
// the platform, so a function-local static would be one per module: a handle opened in a program
// would be unknown to a library it loaded, or name another object there.
//
// The object is created by the first module that asks and never destroyed (it stays valid while
// other code runs its static destructors). T must be a type of the platform's own, built the
// same in every module of one build, and hold no code of the creating module (no virtual
// functions, no custom deleters).
#include <string_view>

namespace plat {

namespace detail {
void* ProcessWideObject(std::string_view name, void* (*create)());
void KeepForTheProcess(const void* object) noexcept;
} // namespace detail

// An object that is never freed by design (`static auto* x = Kept(new X)`): the leak checker
// reports neither it nor what it holds, also once the module that made it is unloaded.
template <class T>
T* Kept(T* object) noexcept
{
    detail::KeepForTheProcess(object);
    return object;
}

template <class T>
T& ProcessWide(std::string_view name)
{
    return *static_cast<T*>(detail::ProcessWideObject(name, [] { return static_cast<void*>(Kept(new T())); }));
}

} // namespace plat
