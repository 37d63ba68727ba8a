#pragma once
// Builds the tiles of one table of the UI definition into the main dialog, column by column, and
// hands each tile with its callbacks to the presenter.
#include <map>
#include <string>

class Model;
class MorvuiDialog;
class MorvuiPresenter;

namespace qelan {
struct Item;
} // namespace qelan

namespace ui {
class CQelanTile;
class CQelanTableColumn;
} // namespace ui

class TileBuilder {
public:
    // The table's first column is `column` of the dialog (0 south-west, 4 south-east).
    TileBuilder(MorvuiPresenter& presenter, MorvuiDialog* dialog, int column);

    // The tiles of one column of the table; the next call fills the next column.
    void LoadColumn(const ui::CQelanTableColumn& column);

private:
    void LoadTile(const ui::CQelanTile& tile);
    void LoadBooleanTile(const ui::CQelanTile& tile);
    void LoadDiscreteTile(const ui::CQelanTile& tile, bool boolean);
    void LoadNumericTile(const ui::CQelanTile& tile);
    void LoadStringTile(const ui::CQelanTile& tile);
    void LoadComposedTile(const ui::CQelanTile& tile);
    void LoadDestinationTile(const std::wstring& composedName, int id, const std::wstring& title,
        const qelan::Item& content, const std::map<std::wstring, std::wstring>& members, const std::wstring& narration);
    void LoadFoldingTile(const std::wstring& composedName, int id, const std::wstring& title,
        const qelan::Item& content, const std::map<std::wstring, std::wstring>& members);

    MorvuiPresenter& m_presenter;
    Model* m_model;
    MorvuiDialog* m_dialog;
    int m_mode;
    int m_column;
};
