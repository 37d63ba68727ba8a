#pragma once
// Change notification: observers tell their listeners (the user interface's presenters) that they
// have acted. vexa::Base is the base of every observer.
#include <vector>

namespace vexa {

class ISettingChangeNotifiable {
public:
    virtual ~ISettingChangeNotifiable() = default;
    virtual void onChange(int state) = 0;
};

class ISettingChangeNotifier {
public:
    virtual ~ISettingChangeNotifier() = default;
    virtual void addNotifiable(ISettingChangeNotifiable* listener) = 0;
    virtual int getState() const = 0;
    virtual void notifyAll() = 0;
};

class Base : public ISettingChangeNotifier {
public:
    // The listeners are not owned and not deleted.
    ~Base() override { m_notifiables.clear(); }

    // Appends the listener; duplicates stay, a null listener is ignored.
    void addNotifiable(ISettingChangeNotifiable* listener) override
    {
        if (listener)
            m_notifiables.push_back(listener);
    }
    int getState() const override { return 0; }
    // Tells each listener, in the order added, the current state.
    void notifyAll() override
    {
        const auto count = m_notifiables.size();
        for (decltype(m_notifiables.size()) i = 0; i < count && i < m_notifiables.size(); ++i)
            m_notifiables[i]->onChange(getState());
    }
    // Applies the observer's rule to the current values; nothing in the base.
    virtual void update() {}

protected:
    std::vector<ISettingChangeNotifiable*> m_notifiables;
};

// An observer of one setting whose values are of type T.
template <class T>
class ObserverBase : public Base {
public:
    // The observed setting's value after a change.
    virtual void onValueChanged(T) {}
    // The observed setting went back to its previous value.
    virtual void onRestore() {}
};

class IPrinterConfig;
class DependencyHandler;

// An observer that acts on one target setting.
template <class Target, class T>
class Observer : public ObserverBase<T> {
public:
    Observer(Target* target, IPrinterConfig* printerConfig, DependencyHandler* dependencyHandler)
        : m_target(target), m_printerConfig(printerConfig), m_dependencyHandler(dependencyHandler)
    {
    }

    void update() override
    {
        if (m_target)
            m_target->notifyObservers();
    }
    // Whether a value of the observed setting suits the target; some observers ask first.
    virtual bool isApplicable(T) { return true; }
    // The same question by the setting class's own name for it.
    bool isCompatible(T value) { return isApplicable(value); }

protected:
    Target* m_target { nullptr };
    IPrinterConfig* m_printerConfig { nullptr };
    DependencyHandler* m_dependencyHandler { nullptr };
};

} // namespace vexa
