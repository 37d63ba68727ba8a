#pragma once
// How the roll is cut behind a page: the calculator's cut kind and type, the shortest and
// longest piece, the fixed sizes a standard cut may produce, and where the final cut length
// goes. Lengths handed out are whole points; the settings hold micrometres.
#include <cstdint>
#include <utility>
#include <vector>

namespace vexa {
class ICut;
class IDynamicMediaSizeDescription;
} // namespace vexa

namespace ab {

using CutSizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

class CutStrategy {
public:
    explicit CutStrategy(vexa::ICut* cut) : m_cut(cut) {}
    virtual ~CutStrategy() = default;
    CutStrategy(const CutStrategy&) = delete;
    CutStrategy& operator=(const CutStrategy&) = delete;

    virtual int GetCutKind() const { return 20; }
    virtual int GetCutType() const { return 85; }
    // The reference stays valid until the next GetCutSizes.
    virtual const CutSizes& GetCutSizes(const vexa::IDynamicMediaSizeDescription*) { return m_cutSizes; }
    virtual const CutSizes& GetCutSizes(int) { return m_cutSizes; }
    // The cut length's effective range; 1000 µm where it is not positive.
    virtual int GetMinCutLength();
    virtual int GetMaxCutLength();
    // Micrometres; a refused value below the minimum or above the maximum stores that bound.
    virtual void SetCutLength(int microns);

protected:
    vexa::ICut* m_cut;
    CutSizes m_cutSizes;
};

class StandardCut : public CutStrategy {
public:
    using CutStrategy::CutStrategy;
    // The description's width with each of its lengths.
    const CutSizes& GetCutSizes(const vexa::IDynamicMediaSizeDescription* size) override;
    // The formats a standard cut may produce on a roll of the format's width.
    const CutSizes& GetCutSizes(int formatId) override;
};

class SynchroCut : public CutStrategy {
public:
    using CutStrategy::CutStrategy;
    int GetCutKind() const override { return 21; }
};

// Every piece is the user's cut length.
class CustomCut : public CutStrategy {
public:
    using CutStrategy::CutStrategy;
    int GetCutKind() const override { return 21; }
    int GetMinCutLength() override;
    int GetMaxCutLength() override;
    void SetCutLength(int) override {}
};

class SheetCut : public CutStrategy {
public:
    using CutStrategy::CutStrategy;
    int GetCutType() const override = 0;
    // The format's own size, or nothing for a format the paper-format table does not know.
    const CutSizes& GetCutSizes(int formatId) override;
    using CutStrategy::GetCutSizes;
    // The setting's plain range.
    int GetMinCutLength() override;
    int GetMaxCutLength() override;
};

class ManualFeedCut : public SheetCut {
public:
    using SheetCut::SheetCut;
    int GetCutType() const override { return 87; }
};

class TrayCut : public SheetCut {
public:
    using SheetCut::SheetCut;
    int GetCutType() const override { return 85; }
    int GetMinCutLength() override;
};

} // namespace ab
