#pragma once
// The dependency handler of one settings root: owns the root's observers and keeps the marks
// with which observers record, during one chain of changes, which settings they have touched.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/SettingChangeNotifier.h"

namespace vexa {

class DocumentSettings;
class DriverSettings;
class PageSettings;
class PrintSettings;
class PrinterConfig;

class IDependencyHandler {
public:
    virtual std::map<std::wstring, int>& GetMarks() = 0;
    virtual void ClearMarks() = 0;
    virtual void Mark(const wchar_t* name, int value) = 0;
    virtual std::vector<Base*> GetObservers() const = 0;

protected:
    ~IDependencyHandler() = default;
};

class DependencyHandler final : public IDependencyHandler {
public:
    // A handler of no settings root, with no observers until some are added.
    DependencyHandler() = default;
    // The handler of a settings root: keeps the root's settings and runs the dependency wiring,
    // which creates the root's observers from its settings and the printer configuration. An
    // observer that cannot be created leaves by its exception, the observers made before it
    // deleted. The root runs UpdateAll once it owns the handler.
    DependencyHandler(DocumentSettings& owner, PrinterConfig& config);
    DependencyHandler(PageSettings& owner, PrinterConfig& config);
    DependencyHandler(PrintSettings& owner, PrinterConfig& config);
    // Deletes the listed observers in the order they were added, then the kept ones.
    ~DependencyHandler();
    DependencyHandler(const DependencyHandler&) = delete;
    DependencyHandler& operator=(const DependencyHandler&) = delete;

    std::map<std::wstring, int>& GetMarks() override { return m_marks; }
    void ClearMarks() override { m_marks.clear(); }
    // A name's first mark stands, except that a mark of 1 can be lowered to 0. Null is ignored.
    void Mark(const wchar_t* name, int value) override;
    // The observers in the order added; they stay owned by the handler.
    std::vector<Base*> GetObservers() const override;

    // Where the observers find their settings: the owning root's families (null without a root).
    DriverSettings* GetSettings() const { return m_settings; }

    // Runs update of every observer in the order added.
    void UpdateAll();

    // Takes over an observer that the dependency wiring created; null is ignored.
    void AddObserver(std::unique_ptr<Base> observer);
    // Takes over an observer that stays registered with its source but is not listed: neither
    // GetObservers nor UpdateAll reach it. Null is ignored.
    void KeepObserver(std::unique_ptr<Base> observer);

    // True only when the name is in the map with the mark 0.
    bool IsMarkedZero(const std::wstring& name) const;
    // True when the name is in the map, whatever its mark.
    bool IsMarked(const std::wstring& name) const { return m_marks.count(name) != 0; }

private:
    void Wire(DriverSettings& settings, PrinterConfig& config);
    void DeleteObservers();

    std::map<std::wstring, int> m_marks;
    std::vector<Base*> m_observers;
    DriverSettings* m_settings { nullptr };
    std::vector<std::unique_ptr<Base>> m_kept;
};

} // namespace vexa
