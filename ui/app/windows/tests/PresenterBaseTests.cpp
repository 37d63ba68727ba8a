// The dynamic presenter's one decision: full window, plain list, or nothing.
#include <gtest/gtest.h>

#include "windows/DynamicPresenter.h"
#include "windows/HandlingPresenter.h"

namespace {

class Sample : public HandlingPresenter, public DynamicPresenter {
public:
    Sample(int kind, int windowResult) : m_kindToSelect(kind), m_windowResult(windowResult) { Initialize(); }
    void Handle() override { }
    int SelectKind() override { return m_kindToSelect; }
    int BuildWindow() override
    {
        ++built;
        return 0;
    }
    int OpenSimpleList() override
    {
        ++listed;
        return 0;
    }
    int ShowWindow() override
    {
        ++shown;
        return m_windowResult;
    }
    int built { 0 }, listed { 0 }, shown { 0 };

private:
    int m_kindToSelect;
    int m_windowResult;
};

TEST(DynamicPresenter, TheKindChosenWhileBuiltDecidesWhatShowDoes)
{
    struct Row {
        int kind, windowResult;
        int built, listed, shown, showResult;
    };
    const Row rows[] = {
        { 0, 0, 1, 0, 1, 0 },  // full window, confirmed
        { 0, 1, 1, 0, 1, 1 },  // full window, cancelled: the window's own answer
        { 1, 0, 0, 1, 0, 2 },  // plain list, shown while built; nothing to confirm
        { 7, 0, 0, 0, 0, 2 },  // nothing could be built
        { -1, 0, 0, 0, 0, 2 },
    };
    for (const Row& row : rows) {
        Sample sample(row.kind, row.windowResult);
        // Through the one Presenter part of a class with both bases.
        Presenter& presenter = sample;
        EXPECT_EQ(presenter.Show(), row.showResult) << "kind " << row.kind;
        EXPECT_EQ(sample.GetKind(), row.kind);
        EXPECT_EQ(sample.built, row.built) << "kind " << row.kind;
        EXPECT_EQ(sample.listed, row.listed) << "kind " << row.kind;
        EXPECT_EQ(sample.shown, row.shown) << "kind " << row.kind;
    }
}

TEST(DynamicPresenter, InitializeAnswersMinusOneForAnUnknownKind)
{
    Sample sample(3, 0);
    EXPECT_EQ(sample.Initialize(), -1);
    EXPECT_EQ(Presenter().Show(), 2);
}

} // namespace
