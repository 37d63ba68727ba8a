#pragma once
// The windows of the composed tiles by the tile's name, and the callbacks of the composed tiles
// that a window folder builds itself (the folding tile). Each window folder registers its own
// rows (`RegisterLengthWindows` and the like, called by the gateway once per process); the
// presenter opens a tile's window by its name.
#include <mutex>
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"

class Model;
class MorvuiDialog;
class MorvuiPresenter;
class ResourceManager;

class ComposedWindowTable {
public:
    // Runs the window of a composed tile for the presenter, placed at the control that started
    // it (null: none); true when the window changed settings.
    using Opener = bool (*)(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor);
    // A new callback of a composed tile's control, owned by the caller.
    using TileCallbackMaker
        = qelan::ItemsActionCallback* (*)(MorvuiDialog* dialog, Model* model, MorvuiPresenter* presenter);

    // Throws MorvuiException for a null opener or a name that is already registered.
    void Register(const std::wstring& name, Opener opener);
    // The opener of a name; null for a name that was not registered.
    Opener Find(const std::wstring& name) const;
    // The names in the order they were registered.
    std::vector<std::wstring> Names() const;

    // The same for the tiles' callbacks.
    void RegisterTileCallback(const std::wstring& name, TileCallbackMaker make);
    TileCallbackMaker FindTileCallback(const std::wstring& name) const;

private:
    struct Row {
        std::wstring name;
        Opener open { nullptr };
    };
    struct TileRow {
        std::wstring name;
        TileCallbackMaker make { nullptr };
    };
    mutable std::mutex m_lock;
    std::vector<Row> m_rows;
    std::vector<TileRow> m_tiles;
};
