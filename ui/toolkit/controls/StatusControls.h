#pragma once
// Read-only status rows: media status (one line per item: a 16 x 16 icon and formatted text,
// an optional corner icon) and consumable status (one column per item: a 20 x 30 picture and
// short lines of formatted text).
#include "toolkit/components/Widget.h"
#include "toolkit/controls/DialogControls.h"

#include <memory>
#include <vector>

namespace qelan {

// The shared fields and drawing of both status controls; the item layout is the kind's.
class StatusControlBase : public DialogControl {
public:
    StatusControlBase(IDoubleBuffer* host, Component* owner);
    ~StatusControlBase() override;
    void SetItems(std::vector<Item> items);
    void SetMaxItems(int count);
    const std::vector<Item>& Items() const { return m_items; }
    int MaxItems() const { return m_maxItems; }
    void LoadSkin() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

    struct PlacedRun {
        TextRun run;
        Gp::Rect box;
    };
    // Where the runs of item k go (only those drawn); empty without fonts or graphics.
    virtual std::vector<PlacedRun> PlaceRuns(std::size_t k) = 0;

protected:
    static void MakeFormat(Gp::StringFormat& format);
    int MeasureRun(const TextRun& run); // measured width + 1, truncated; 0 without graphics
    void DrawRuns(Gp::Graphics* g, std::size_t k);
    void DrawImagePart(Gp::Graphics* g, int id, int x, int y, int w, int h);
    std::size_t Shown() const;

    std::unique_ptr<Gp::Font> m_regular, m_bold;
    int m_maxItems { 4 };
    std::vector<Item> m_items;
};

class MediaStatusControl : public StatusControlBase {
public:
    MediaStatusControl(IDoubleBuffer* host, Component* owner);
    int GetTotalWidth() override;
    std::vector<PlacedRun> PlaceRuns(std::size_t k) override;
    void Draw() override;
};

class ConsumableStatusControl : public StatusControlBase {
public:
    ConsumableStatusControl(IDoubleBuffer* host, Component* owner);
    int GetTotalWidth() override { return 432; }
    std::vector<PlacedRun> PlaceRuns(std::size_t k) override;
    void Draw() override;
};

} // namespace qelan
