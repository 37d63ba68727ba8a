#pragma once
// The callbacks of the main dialog's tiles: a click toggles a two-value setting or opens the
// window or list of the tile's setting; a numeric tile's new value goes to its setting.
#include "toolkit/components/Widget.h"

#include <string>
#include <vector>

class DialogHost;

class BooleanTileCallback : public qelan::ItemsActionCallback {
public:
    BooleanTileCallback(std::wstring name, DialogHost* presenter);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    std::wstring m_name;
    DialogHost* m_presenter { nullptr };
};

class ComposedTileCallback : public qelan::ItemsActionCallback {
public:
    ComposedTileCallback(std::wstring composedName, std::vector<std::wstring> settingNames, DialogHost* presenter);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    std::wstring m_name;
    std::vector<std::wstring> m_settingNames;
    DialogHost* m_presenter { nullptr };
};

class DiscreteTileCallback : public qelan::ItemsActionCallback {
public:
    DiscreteTileCallback(std::wstring name, DialogHost* presenter);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    std::wstring m_name;
    DialogHost* m_presenter { nullptr };
};

class NumericTileCallback : public qelan::IntChangedCallback {
public:
    NumericTileCallback(std::wstring name, DialogHost* presenter);
    int Execute(qelan::IStatefulWidget<int>* source, qelan::ChangeEvent<int>* event) override;

private:
    std::wstring m_name;
    DialogHost* m_presenter { nullptr };
};
