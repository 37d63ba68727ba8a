#pragma once
// The windows of the composed tiles by the tile's name. Each window folder registers its own
// windows (`RegisterLengthWindows` and the like); the presenter fills its table once from them
// and opens a tile's window by its name.
#include <string>
#include <vector>

class MorvuiPresenter;
class ResourceManager;
namespace qelan {
struct ActionEvent;
}

class ComposedWindowTable {
public:
    // Runs the window of a composed tile for the presenter, placed at the control that started
    // it (null: none); true when the window changed settings.
    using Opener = bool (*)(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor);

    // Throws MorvuiException for a null opener or a name that is already registered.
    void Register(const std::wstring& name, Opener opener);
    // The opener of a name; null for a name that was not registered.
    Opener Find(const std::wstring& name) const;
    // The names in the order they were registered.
    std::vector<std::wstring> Names() const;

private:
    struct Row {
        std::wstring name;
        Opener open { nullptr };
    };
    std::vector<Row> m_rows;
};
