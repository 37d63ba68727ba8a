#pragma once
// The base of the dependency observers: an observer of one source setting (values E) that acts on
// one target setting (class S) and records in the dependency handler's marks which settings a
// chain of changes has touched (1) or forced (0).
#include "device/PrinterConfig.h"
#include "dm/CEnumerations.h"
#include "settings/DependencyHandler.h"
#include "settings/SettingChangeNotifier.h"

namespace vexa {

template <class S, class E>
class DependencyObserver : public Observer<S, E> {
public:
    // None of the three is owned; the handler owns the observer.
    DependencyObserver(S* target, PrinterConfig* config, DependencyHandler* handler)
        : Observer<S, E>(target, config, handler), m_config(config)
    {
    }

protected:
    // Touched (true) or forced (false); a forced mark stays until the marks are cleared.
    void markChange(const wchar_t* name, bool touched) { this->m_dependencyHandler->Mark(name, touched ? 1 : 0); }
    // Marked forced in the current chain.
    bool wasForced(const wchar_t* name) const { return this->m_dependencyHandler->IsMarkedZero(name); }
    // Marked at all in the current chain.
    bool isMarked(const wchar_t* name) const { return this->m_dependencyHandler->IsMarked(name); }

    PrinterConfig* m_config { nullptr };
};

} // namespace vexa
