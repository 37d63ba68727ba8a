#pragma once
// The windows of the options menu's entries whose folders lie above the callbacks (regional
// settings, advanced options). The folder that owns a window registers its opener under the
// entry (`RegisterOptionsWindows`); the gateway fills the process's table once, before its first
// driver dialog, and the menu opens an entry's window by its id.
#include <mutex>
#include <vector>

class Model;
class MorvuiPresenter;
namespace qelan {
struct ActionEvent;
}

class OptionsMenuWindows {
public:
    // Runs the window of a menu entry for the presenter, placed at the menu's anchor.
    using Opener = void (*)(Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent& anchor);

    // The process's table.
    static OptionsMenuWindows& Instance();

    // Throws MorvuiException for a null opener or an entry that is already registered.
    void Register(int entry, Opener opener);
    // The opener of an entry; null for an entry that was not registered.
    Opener Find(int entry) const;

private:
    struct Row {
        int entry { 0 };
        Opener open { nullptr };
    };
    mutable std::mutex m_lock;
    std::vector<Row> m_rows;
};
