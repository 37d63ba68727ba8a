#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "core/MorvuiException.h"
#include "softproof/model/PagesManager.h"

namespace {

using ui_test::LogRecorder;

const std::wstring kSource = L"Morvui Pages Manager";

long Count(const LogRecorder& log, const std::wstring& message)
{
    const std::vector<std::wstring> messages = log.Messages(kSource);
    return std::count(messages.begin(), messages.end(), message);
}

struct NavigationCase {
    const char* name;
    std::vector<std::uint32_t> arrivals;
    std::uint32_t first;
    std::uint32_t last;
    // (n, next after n, previous before n)
    std::vector<std::array<std::uint32_t, 3>> steps;
};

TEST(PagesManager, NavigatesByNumberWhateverTheOrderOfArrival)
{
    const std::vector<NavigationCase> cases = {
        { "empty", {}, PagesManager::kNoFirstPage, 0, {} },
        { "in order", { 1, 2, 3 }, 1, 3, { { 1, 2, 1 }, { 2, 3, 1 }, { 3, 3, 2 }, { 5, 3, 3 } } },
        { "out of order", { 3, 1, 2 }, 1, 3, { { 1, 2, 1 }, { 2, 3, 1 }, { 3, 3, 2 } } },
        { "gaps", { 10, 4, 7 }, 4, 10, { { 4, 7, 4 }, { 5, 7, 4 }, { 7, 10, 4 }, { 9, 10, 7 }, { 10, 10, 7 } } },
        { "one page", { 6 }, 6, 6, { { 6, 6, 6 }, { 1, 6, 6 } } },
        // Unsigned: the largest number sorts last.
        { "top of range", { 1, 0xFFFFFFFFu }, 1, 0xFFFFFFFFu, { { 1, 0xFFFFFFFFu, 1 }, { 0xFFFFFFFFu, 0xFFFFFFFFu, 1 } } },
    };
    for (const NavigationCase& c : cases) {
        SCOPED_TRACE(c.name);
        PagesManager pages;
        for (std::uint32_t number : c.arrivals)
            pages.AddPage(number);
        EXPECT_EQ(pages.GetPageCount(), c.arrivals.size());
        EXPECT_EQ(pages.GetFirstPageNumber(), c.first);
        EXPECT_EQ(pages.GetLastPageNumber(), c.last);
        for (const auto& [n, next, previous] : c.steps) {
            EXPECT_EQ(pages.GetNextPageNumber(n), next) << "next after " << n;
            EXPECT_EQ(pages.GetPreviousPageNumber(n), previous) << "previous before " << n;
        }
    }
}

TEST(PagesManager, ThumbnailsDuplicatesAndMissingPages)
{
    LogRecorder log;
    PagesManager pages;
    pages.AddPage(2);
    pages.AddPage(1);
    pages.AddPage(2);
    EXPECT_EQ(pages.GetPageCount(), 3u);
    EXPECT_EQ(Count(log, L"Created new page"), 3);

    // The first page of a number is the one that is found and changed.
    pages.SetThumbnailPath(2, L"/tmp/job_2_thumb_gl.qelkpx2");
    EXPECT_EQ(pages.GetPage(2).GetThumbnailPath(), L"/tmp/job_2_thumb_gl.qelkpx2");
    const std::vector<ProofPage> all = pages.GetPages();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].GetThumbnailPath(), L"/tmp/job_2_thumb_gl.qelkpx2");
    EXPECT_TRUE(all[1].GetThumbnailPath().empty());
    EXPECT_TRUE(all[2].GetThumbnailPath().empty());
    EXPECT_EQ(Count(log, L"Thumbnail set"), 1);
    // Copies handed out neither log creation nor change the manager.
    EXPECT_EQ(Count(log, L"Created new page"), 3);
    ProofPage copy = pages.GetPage(1);
    copy.SetThumbnailPath(L"elsewhere");
    EXPECT_TRUE(pages.GetPage(1).GetThumbnailPath().empty());

    for (bool setting : { false, true }) {
        log.Clear();
        try {
            if (setting)
                pages.SetThumbnailPath(9, L"x");
            else
                pages.GetPage(9);
            ADD_FAILURE() << "no exception for a page never added";
        } catch (const MorvuiException& e) {
            EXPECT_STREQ(e.what(), "Requested page does not exist");
        }
        EXPECT_EQ(Count(log, L"Requested page does not exist!"), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(pages.GetPageCount(), 3u);
}

TEST(PagesManager, DocumentFacts)
{
    LogRecorder log;
    PagesManager pages;
    EXPECT_EQ(pages.GetStartPage(), 1);
    EXPECT_FALSE(pages.GetDocumentId());
    EXPECT_FALSE(pages.IsDocumentComplete());

    pages.SetStartPage(3);
    EXPECT_EQ(pages.GetStartPage(), 3);
    std::wstring id = L"job7";
    pages.SetDocumentId(id.c_str());
    id = L"changed";
    EXPECT_EQ(pages.GetDocumentId(), std::wstring(L"job7"));
    pages.SetDocumentId(nullptr);
    EXPECT_FALSE(pages.GetDocumentId());

    pages.SetDocumentComplete();
    EXPECT_TRUE(pages.IsDocumentComplete());
    EXPECT_EQ(Count(log, L"Document marked complete"), 1);
}

// The host's threads add pages and thumbnails while the window's thread navigates and reads:
// every reader sees whole pages whose numbers and thumbnail paths belong together.
TEST(PagesManager, WindowReadsWhileTheHostAddsPages)
{
    constexpr std::uint32_t kPages = 300;
    PagesManager pages;
    const auto pathOf = [](std::uint32_t number) { return L"/tmp/job_" + std::to_wstring(number) + L"_thumb_gl.qelkpx2"; };
    std::atomic<bool> done { false };

    std::thread host([&] {
        for (std::uint32_t number = 1; number <= kPages; ++number) {
            pages.AddPage(number);
            pages.SetThumbnailPath(number, pathOf(number));
            if (number % 50 == 0)
                pages.SetStartPage(static_cast<std::int32_t>(number));
        }
        pages.SetDocumentComplete();
        done = true;
    });
    std::thread window([&] {
        std::uint32_t current = 1;
        bool complete = false;
        while (!complete) {
            complete = pages.IsDocumentComplete();
            if (pages.GetLastPageNumber() == 0)
                continue;
            const std::uint32_t next = pages.GetNextPageNumber(current);
            // Pages only come: the last page read after the step bounds it.
            const std::uint32_t last = pages.GetLastPageNumber();
            ASSERT_GE(next, current);
            ASSERT_LE(next, last);
            current = next;
            const ProofPage page = pages.GetPage(current);
            ASSERT_EQ(page.GetNumber(), current);
            ASSERT_TRUE(page.GetThumbnailPath().empty() || page.GetThumbnailPath() == pathOf(current));
            for (const ProofPage& each : pages.GetPages())
                ASSERT_TRUE(each.GetThumbnailPath().empty() || each.GetThumbnailPath() == pathOf(each.GetNumber()));
            ASSERT_EQ(pages.GetPreviousPageNumber(1), 1u);
            (void)pages.GetStartPage();
        }
        // Once complete, stepping on reaches the last page and stays there.
        for (std::uint32_t step = current; step < kPages; ++step)
            current = pages.GetNextPageNumber(current);
        EXPECT_EQ(current, kPages);
        EXPECT_EQ(pages.GetNextPageNumber(current), kPages);
    });
    host.join();
    window.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(pages.GetPageCount(), kPages);
    EXPECT_EQ(pages.GetStartPage(), 300);
}

} // namespace
