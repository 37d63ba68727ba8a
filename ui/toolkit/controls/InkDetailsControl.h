#pragma once
// The ink details picture: up to five ink bars (level, low and error states, names under them),
// a separator, and two columns of status entries (icon, title, detail). It only paints and
// measures; its data is fixed at construction.
#include "toolkit/controls/StaticControls.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

struct InkDetailsEntry {
    bool available { true };
    std::wstring detail;
    std::wstring title;
    std::uint16_t icon { 0 };
};

// Five inks in the order black 1, black 2, cyan, magenta, yellow; level -1: absent.
struct InkLevels {
    std::array<int, 5> levels { -1, -1, -1, -1, -1 };
    std::array<bool, 5> low {};
    std::array<bool, 5> error {};
};

class InkDetailsBackgroundControl : public BaseStaticControl {
public:
    InkDetailsBackgroundControl(IDoubleBuffer* host, Component* owner, const InkLevels& inks,
                                std::vector<InkDetailsEntry> entries, bool symbolicBlack,
                                std::array<std::wstring, 4> names);
    ~InkDetailsBackgroundControl() override;
    bool CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    int MeasureTextWidth() const;
    int GetContentHeight() const;
    int LastBarIndex() const { return m_lastBar; }
    int TextColumnWidth() const { return m_textColumn; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;

private:
    struct Bar {
        Gp::ARGB colour, light;
        const std::wstring* name;
        int level;
        bool low, error, symbolic;
    };
    void DrawBar(Gp::Graphics* g, const Bar& bar, int x, int y);
    void DrawEntry(Gp::Graphics* g, const InkDetailsEntry& entry, int x, int y);
    int MeasureWidth(Gp::Graphics* g, const std::wstring& text) const;

    Gp::ARGB m_background { 0xFFEFF0ED };
    std::unique_ptr<Gp::Font> m_font;
    std::unique_ptr<Gp::Font> m_entryFont;
    int m_lastBar { -1 };
    InkLevels m_inks;
    std::vector<InkDetailsEntry> m_entries;
    std::array<std::wstring, 4> m_names;
    bool m_symbolicBlack { false };
    std::map<std::uint16_t, std::unique_ptr<Gp::Bitmap>> m_images;
    int m_textColumn { 0 };
};

} // namespace qelan
