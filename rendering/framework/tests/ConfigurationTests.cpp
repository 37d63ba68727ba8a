#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Poco/AutoPtr.h>
#include <Poco/Util/AbstractConfiguration.h>

#include "quorb/Exceptions.h"
#include "quorb/config/ConfigurationView.h"

namespace {

using namespace quorb;
using config::Configurator;
using config::IConfigurationView;

const std::string kData = std::string(QEL_SOURCE_DIR) + "/rendering/framework/tests/data/";

struct ViewDeleter {
    void operator()(IConfigurationView* view) const { view->release(); }
};
using ViewPtr = std::unique_ptr<IConfigurationView, ViewDeleter>;

ViewPtr Open(const std::string& name, int flags = -1, bool layered = false)
{
    return ViewPtr(Configurator::CreateConfigurationFromFile((kData + name).c_str(), flags,
        factory_strategy_plain, layered));
}

TEST(QuorbConfiguration, FileKindsByFlagsAndExtension)
{
    EXPECT_EQ(Open("upper.CONFIG")->GetInt("page.height"), 200);
    EXPECT_STREQ(Open("view.xml")->GetString("page.unit").chars(), "mm");
    EXPECT_EQ(Open("notes.txt", 1)->GetInt("width"), 1);
    struct Row {
        const char* path;
        int flags;
        const char* argument;
        std::string message;
    };
    const std::string missing = kData + "none.properties";
    const Row rows[] = {
        { nullptr, -1, "path", "Invalid configfile path null" },
        { missing.c_str(), -1, "path", "Invalid configfile path '" + missing + "'" },
        { "", -1, "path", "Invalid configfile path ''" },
    };
    for (const Row& row : rows) {
        try {
            Configurator::CreateConfigurationFromFile(row.path, row.flags, factory_strategy_plain, false);
            ADD_FAILURE() << row.message;
        } catch (const IArgumentOutOfRangeException& error) {
            EXPECT_STREQ(error.ArgumentName(), row.argument);
            EXPECT_EQ(error.Message(), row.message);
        }
    }
    try {
        Open("notes.txt");
        ADD_FAILURE();
    } catch (const IArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.ArgumentName(), "flags");
        EXPECT_STREQ(error.Message(), "Invalid configfile type");
    }
}

class Keys : public IConfigurationView::IKeyVisitor {
public:
    std::vector<std::string> seen;
    bool stop { false };
    bool Visit(const char* key, void*) override
    {
        seen.push_back(key);
        return !stop;
    }
};

TEST(QuorbConfiguration, KeysAndSubKeys)
{
    ViewPtr view = Open("keys.properties");
    EXPECT_FALSE(view->HasKey("a"));
    EXPECT_TRUE(view->HasKey("a.b"));
    EXPECT_FALSE(view->HasKey(nullptr));
    EXPECT_TRUE(view->HasKeys("a"));
    EXPECT_FALSE(view->HasKeys("a.b"));
    EXPECT_EQ(view->KeyCount(), 1u);
    Keys all;
    EXPECT_EQ(view->EnumKeys("a", all, nullptr), 2u);
    EXPECT_EQ(all.seen, (std::vector<std::string> { "b", "c" }));
    Keys first;
    first.stop = true;
    EXPECT_EQ(view->EnumKeys("a", first, nullptr), 1u);
    Keys top;
    EXPECT_EQ(view->EnumKeys(top, nullptr), 1u);

    EXPECT_EQ(view->FindView("a.b"), nullptr);
    ViewPtr sub(view->FindView("a"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetInt("c"), 2);
    ViewPtr empty(view->CreateView("nothing"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->KeyCount(), 0u);
}

TEST(QuorbConfiguration, TypedReadingAndDefaults)
{
    ViewPtr view = Open("view.properties");
    EXPECT_EQ(view->GetValue("missing", 7), 7);
    EXPECT_EQ(view->GetValue("missing", std::int64_t { 8 }), 8);
    EXPECT_TRUE(view->GetValue("missing", true));
    EXPECT_EQ(view->GetValue("ratio", 0.0), 2.5);
    EXPECT_TRUE(view->GetBool("flag"));
    try {
        view->GetInt("missing");
        ADD_FAILURE();
    } catch (const INotFoundException& error) {
        EXPECT_STREQ(error.NotFound(), "missing");
    }
    EXPECT_THROW(view->GetInt("notnum"), ISyntaxException);
    EXPECT_THROW(view->GetValue("notnum", 7), ISyntaxException);
    EXPECT_EQ(view->GetInt64("num"), 16);
    EXPECT_EQ(view->GetInt64("neg"), -5);
    EXPECT_THROW(view->GetInt64("bad"), ISyntaxException);
    EXPECT_EQ(view->GetInt("num"), 16);

    EXPECT_STREQ(view->GetString("ref").chars(), "two/x");
    EXPECT_STREQ(view->GetRawString("ref").chars(), "${a.c}/x");
    EXPECT_THROW(view->GetString("loop1"), ICircularReferenceException);
    EXPECT_STREQ(view->GetString("loop1", "fallback").chars(), "fallback");
    EXPECT_THROW(view->GetString("missing"), INotFoundException);
    EXPECT_STREQ(view->GetString(nullptr, "d").chars(), "");
    EXPECT_STREQ(view->GetRawString(nullptr, "d").chars(), "d");
    EXPECT_STREQ(view->GetRawString("missing", "d").chars(), "d");
    EXPECT_STREQ(view->Expand("[${a.b}]").chars(), "[1]");
}

TEST(QuorbConfiguration, WritingThroughAView)
{
    ViewPtr view = Open("view.properties");
    view->SetValue("d", 0.1234567);
    EXPECT_STREQ(view->GetRawString("d").chars(), "0.123457");
    view->SetValue("b", true);
    EXPECT_STREQ(view->GetRawString("b").chars(), "1");
    view->SetValue("i", std::int64_t { -9000000000 });
    EXPECT_EQ(view->GetInt64("i"), -9000000000);
    view->SetValue("a.c", static_cast<const char*>(nullptr));
    EXPECT_FALSE(view->HasKey("a.c"));
    try {
        view->SetValue(nullptr, 1);
        ADD_FAILURE();
    } catch (const IArgumentNullException& error) {
        EXPECT_STREQ(error.ArgumentName(), "key");
    }
    ViewPtr none(Configurator::CreateConfiguration(
        Poco::AutoPtr<Poco::Util::AbstractConfiguration>(), factory_strategy_plain, false));
    try {
        none->SetValue("k", 1);
        ADD_FAILURE();
    } catch (const IInvalidOperationException& error) {
        EXPECT_STREQ(error.Message(), "Invalid configuration view");
    }
    EXPECT_FALSE(none->HasKey("k"));
    EXPECT_EQ(none->KeyCount(), 0u);
    EXPECT_THROW(none->GetInt("k"), INotFoundException);
}

TEST(QuorbConfiguration, PathsAgainstTheBaseDirectory)
{
    ViewPtr view = Open("view.properties");
    EXPECT_STREQ(view->GetPath("fonts", true).chars(), "fonts");
    view->SetBaseDirectory("/data/");
    EXPECT_STREQ(view->BaseDirectory().chars(), "/data/");
    EXPECT_STREQ(view->GetPath("fonts", true).chars(), "/data/fonts");
    EXPECT_STREQ(view->GetPath("fonts", false).chars(), "fonts");
    view->SetPath("out", "sub/file.txt", true);
    EXPECT_STREQ(view->GetRawString("out").chars(), "/data/sub/file.txt");
    // A sub-view copies the base directory once.
    ViewPtr sub(view->CreateView("a"));
    view->SetBaseDirectory("/other/");
    EXPECT_STREQ(sub->BaseDirectory().chars(), "/data/");
}

TEST(QuorbConfiguration, LayeredViewSeesTheGlobalConfigurationFirst)
{
    ViewPtr view = Open("view.properties", -1, true);
    const std::string directory = view->GetString("quorb.rurorDirectory").chars();
    EXPECT_NE(directory, "/from/the/file/");
    EXPECT_NE(directory.find("/qelkpx2packaging/"), std::string::npos);
    EXPECT_TRUE(view->HasKey("quorb.rurorDirectory"));
    EXPECT_FALSE(view->HasKey("quorb.rurorFilename"));
    EXPECT_STREQ(view->GetString("quorb.rurorFilename").chars(), "qelplt_ruror-vc100x64.so");
    EXPECT_STREQ(view->GetString("a.c").chars(), "two");
    // Writes land in the file's configuration.
    view->SetValue("new.key", 3);
    EXPECT_TRUE(view->HasKey("new.key"));
    // A sub-view reads through the layers.
    ViewPtr sub(view->FindView("a"));
    EXPECT_STREQ(sub->GetString("c").chars(), "two");
    // Deleting through the interface releases too.
    delete Open("view.properties", -1, true).release();
}

} // namespace
