// The settings roots' common base: the families by name, their interface parts, the collection
// failures, and the dependency handler going before the families.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "families/DriverSettings.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"

using namespace vexa;

namespace {

class DriverSettingsTest : public modeltest::ModelTest {
protected:
    PlotDevMode DevMode() const
    {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.resolutionInDpi = 999;
        return dm;
    }
};

TEST_F(DriverSettingsTest, AccessorsHandOutTheFamiliesInterfaceParts)
{
    PrinterConfig& config = OpenModel(L"QW7000");
    const PlotDevMode dm = DevMode();
    boost::shared_ptr<JobSettings> job(new JobSettings(config, dm));
    boost::shared_ptr<LayoutSettings> layout(new LayoutSettings(config, dm));
    boost::shared_ptr<MediaSettings> media(new MediaSettings(config, dm));
    boost::shared_ptr<OriginalSettings> original(new OriginalSettings(config, dm));
    boost::shared_ptr<ImageSettings> image(new ImageSettings(config, dm));
    boost::shared_ptr<FinishingSettings> finishing(new FinishingSettings(config, dm));

    DriverSettings root;
    EXPECT_EQ(root.GetDependencyHandler(), nullptr);
    MapCollection& families = root.GetCollection();
    families.add("jobSettings", job);
    families.add("layoutSettings", layout);
    families.add("mediaSettings", media);
    families.add("originalSettings", original);
    families.add("imageSettings", image);
    families.add("finishingSettings", finishing);

    const DriverSettings& constRoot = root;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(root.GetJobSettings(), static_cast<IJobSettings*>(job.get()));
        EXPECT_EQ(root.GetLayoutSettings(), static_cast<ILayoutSettings*>(layout.get()));
        EXPECT_EQ(root.GetMediaSettings(), static_cast<IMediaSettings*>(media.get()));
        EXPECT_EQ(root.GetOriginalSettings(), static_cast<IOriginalSettings*>(original.get()));
        EXPECT_EQ(root.GetImageSettings(), static_cast<IImageSettings*>(image.get()));
        EXPECT_EQ(root.GetFinishingSettings(), static_cast<IFinishingSettings*>(finishing.get()));
        EXPECT_EQ(constRoot.GetJobSettings(), root.GetJobSettings());
        EXPECT_EQ(constRoot.GetFinishingSettings(), root.GetFinishingSettings());
    }
    // Lookups share nothing: the collection and the test hold each family.
    for (long count : { job.use_count(), layout.use_count(), media.use_count(), original.use_count(),
             image.use_count(), finishing.use_count() })
        EXPECT_EQ(count, 2);
}

TEST_F(DriverSettingsTest, CollectionFailures)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    DriverSettings root;
    const std::vector<std::function<void()>> lookups { [&] { root.GetJobSettings(); },
        [&] { root.GetLayoutSettings(); }, [&] { root.GetMediaSettings(); }, [&] { root.GetOriginalSettings(); },
        [&] { root.GetImageSettings(); }, [&] { root.GetFinishingSettings(); } };
    for (const auto& lookup : lookups) {
        try {
            lookup();
            ADD_FAILURE() << "an empty root found a family";
        } catch (const CollectionException& e) {
            EXPECT_NE(dynamic_cast<const ObjectNotFoundInCollection*>(&e), nullptr);
            EXPECT_STREQ(e.what(), "Object Not Found In Collection");
        }
    }
    try {
        root.GetCollection().add("jobSettings", boost::shared_ptr<JobSettings>());
        ADD_FAILURE() << "a null family was added";
    } catch (const CollectionException& e) {
        EXPECT_STREQ(e.what(), "Null Object In Collection");
    }
    // Another family under the key.
    root.GetCollection().add("layoutSettings",
        boost::shared_ptr<JobSettings>(new JobSettings(config, modeltest::HeaderOnlyDevMode())));
    EXPECT_THROW(root.GetLayoutSettings(), boost::bad_any_cast);
}

// Records when it goes.
struct Goodbye {
    std::vector<std::string>& order;
    std::string name;
    ~Goodbye() { order.push_back(name); }
};

class GoodbyeObserver : public Base {
public:
    GoodbyeObserver(std::vector<std::string>& order, std::string name) : m_goodbye { order, std::move(name) } {}

private:
    Goodbye m_goodbye;
};

std::unique_ptr<DependencyHandler> HandlerWith(std::vector<std::string>& order, const std::string& name)
{
    auto handler = std::make_unique<DependencyHandler>();
    handler->AddObserver(std::make_unique<GoodbyeObserver>(order, name));
    return handler;
}

TEST_F(DriverSettingsTest, TheHandlerGoesBeforeTheFamilies)
{
    std::vector<std::string> order;
    {
        auto root = std::make_unique<DriverSettings>();
        root->GetCollection().add("mediaSettings", boost::shared_ptr<Goodbye>(new Goodbye { order, "family" }));
        root->SetDependencyHandler(HandlerWith(order, "first observer"));
        // A new handler replaces the old one, whose observers go at once.
        root->SetDependencyHandler(HandlerWith(order, "second observer"));
        EXPECT_EQ(order, (std::vector<std::string> { "first observer" }));
        root.reset();
    }
    EXPECT_EQ(order, (std::vector<std::string> { "first observer", "second observer", "family" }));
}

} // namespace
