/*
 * Checks the media settings that hold an enumeration value, those that hold a pointer to a device
 * object, and the observer that carries a change of media source over to the media type. Each
 * setting is built from a value, a default and an allowed list, then driven through its setters
 * and read back through its getters. The pointer settings compare by address and share ownership
 * of the listed objects. In the chain tests the observer is registered ahead of a recorder, so the
 * recorder shows whether a notification got past the observer.
 */
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Collections.h"
#include "DeviceFakes.h"
#include "Recorder.h"
#include "settings/MediaSettings.h"
#include "device/MediaTypeObserverFromMediaSource.h"

using namespace settings_test;
using vexa::InvalidValue;
using E = dm::CEnumerations;
using F = dm::CClassFactory;

TEST(MediaSettings, EnumerationSettingsKeepTheirListAndFallBack)
{
    // TRAY_3 is not among the four listed values, so construction falls back to the default, ANY.
    // The list keeps the order 0, 2, 1, 7 it was given; it is not sorted.
    vexa::MediaSource source(E::MEDIA_SOURCE_ENUM_TRAY_3, E::MEDIA_SOURCE_ENUM_ANY,
        EnumList<dm::CMEDIA_SOURCE_ENUMCol>(F::ClsName_CMEDIA_SOURCE_ENUMCol, { 0, 2, 1, 7 }));
    EXPECT_EQ(source.getValue(), E::MEDIA_SOURCE_ENUM_ANY);
    EXPECT_EQ(source.getAllowedValues(), (std::vector<E::MEDIA_SOURCE_ENUM> { E::MEDIA_SOURCE_ENUM_ANY,
                                             E::MEDIA_SOURCE_ENUM_ROLL_2, E::MEDIA_SOURCE_ENUM_ROLL_1,
                                             E::MEDIA_SOURCE_ENUM_MANUAL_FEED }));

    // Same fallback with a plain list: VELLUM is missing, so the value becomes ANY. PLAINPAPER_75G
    // is listed twice and both entries count towards the size of 3.
    vexa::MediaType type(E::MEDIA_TYPE_ENUM_VELLUM, E::MEDIA_TYPE_ENUM_ANY,
        { E::MEDIA_TYPE_ENUM_PLAINPAPER_75G, E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_PLAINPAPER_75G });
    EXPECT_EQ(type.getValue(), E::MEDIA_TYPE_ENUM_ANY);
    EXPECT_EQ(type.getAllowedValues().size(), 3u); // duplicates stay
    // The refusal must also hold for callers that know only the interface, and the interface must
    // still lead back to the concrete class by dynamic_cast.
    vexa::IMediaType& asInterface = type;
    EXPECT_THROW(asInterface.setValue(E::MEDIA_TYPE_ENUM_VELLUM), InvalidValue);
    EXPECT_NE(dynamic_cast<vexa::MediaType*>(&asInterface), nullptr);

    // The default A0 is not listed, but the initial value A1 is, so construction keeps A1 and has
    // no need of the default.
    vexa::MediaSize size(E::FORMAT_ID_ENUM_A1, E::FORMAT_ID_ENUM_A0, { E::FORMAT_ID_ENUM_A1 });
    EXPECT_EQ(size.getValue(), E::FORMAT_ID_ENUM_A1);
    // Neither the value nor the default allowed: the value stays (and is logged).
    vexa::MediaDeposit deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER, E::MEDIA_DEPOSIT_ENUM_CDT, { E::MEDIA_DEPOSIT_ENUM_TDT });
    EXPECT_EQ(deposit.getValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // The value is checked against the list before it is compared with the current one, so even
    // setting the value already held is refused. The reset fails in the same way, because the
    // default CDT is not listed.
    EXPECT_THROW(deposit.setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER), InvalidValue);
    EXPECT_THROW(deposit.resetToDefault(), InvalidValue);
}

// Null is accepted as "nothing chosen" whatever the list holds; any other pointer must be the
// address of a listed object.
TEST(DynamicMediaSettings, AllowNullAndTheirOwnObjectsOnly)
{
    auto roll = std::make_shared<TestMedia>(L"Plain");
    auto twin = std::make_shared<TestMedia>(L"Plain"); // equal content, another object
    vexa::DynamicMediaType type(nullptr, nullptr, { roll });
    // A recorder of its own, because the shared Recorder turns pointers into text as if they were
    // strings, which does not work for media objects.
    struct : vexa::ObserverBase<vexa::IMedia*> {
        void onValueChanged(vexa::IMedia* value) override { told.push_back(value); }
        std::vector<vexa::IMedia*> told;
    } recorder;
    type.addObserver(&recorder);

    // The twin has the same name but another address, so both setters refuse it. Neither refusal
    // may reach the recorder, which later holds just the two accepted changes.
    EXPECT_THROW(type.setValue(twin.get()), InvalidValue);
    EXPECT_THROW(type.setComputedValue(twin.get()), InvalidValue);
    type.setValue(roll.get());
    type.setValue(nullptr);
    EXPECT_EQ(recorder.told, (std::vector<vexa::IMedia*> { roll.get(), nullptr }));
    EXPECT_EQ(type.getPreviousValue(), roll.get());

    // With an empty list null is still allowed, while a real object is refused.
    vexa::DynamicMediaSize nothingAllowed(nullptr, nullptr, {});
    auto description = std::make_shared<TestMediaSize>(914000);
    nothingAllowed.setValue(nullptr);
    EXPECT_THROW(nothingAllowed.setValue(description.get()), InvalidValue);
    EXPECT_TRUE(nothingAllowed.getAllowedValues().empty());
}

// Construction replaces an unlisted pointer by the default if that is listed, and otherwise by
// null. This differs from the enumeration settings, which keep a refused value when the default is
// refused too.
TEST(DynamicMediaSettings, ObjectsOutsideTheListGiveWayToNull)
{
    auto listed = std::make_shared<TestMedia>(L"Listed");
    auto other = std::make_shared<TestMedia>(L"Other");
    struct Row {
        vexa::IMedia* initial;
        vexa::IMedia* defaultValue;
        vexa::IMedia* value;
        // The default is cleaned up as well: an unlisted default becomes null, as in the last two
        // rows, where other is given and null is read back.
        vexa::IMedia* defaultAfter;
    } rows[] = {
        { listed.get(), nullptr, listed.get(), nullptr },
        { other.get(), nullptr, nullptr, nullptr },
        { other.get(), listed.get(), listed.get(), listed.get() },
        // Neither allowed: null, never a pointer the setting does not keep.
        { other.get(), other.get(), nullptr, nullptr },
        { nullptr, other.get(), nullptr, nullptr },
    };
    for (const Row& r : rows) {
        vexa::DynamicMediaType type(r.initial, r.defaultValue, { listed });
        EXPECT_EQ(type.getValue(), r.value);
        EXPECT_EQ(type.getComputedValue(), r.value);
        EXPECT_EQ(type.getPreviousValue(), r.value);
        EXPECT_EQ(type.getDefaultValue(), r.defaultAfter);
        // Since the stored default is now either listed or null, a reset after construction has
        // nothing to refuse.
        EXPECT_NO_THROW(type.resetToDefault());
    }

    // setDefaultValue and setPreviousValue store what they are given, listed or not.
    vexa::DynamicMediaType type(listed.get(), nullptr, { listed });
    // An unlisted pointer stored this way is not owned by the setting, so the caller has to keep
    // the object alive; here other lives to the end of the test.
    type.setDefaultValue(other.get());
    EXPECT_EQ(type.getDefaultValue(), other.get());
    type.setPreviousValue(other.get());
    EXPECT_EQ(type.getPreviousValue(), other.get());
    EXPECT_EQ(type.getValue(), listed.get());
    // Replaces the unlisted pointer before the restore, which then brings null into the value.
    type.setPreviousValue(nullptr);
    type.restorePrevious();
    EXPECT_EQ(type.getValue(), nullptr);
}

// The device configuration drops its objects when it reloads them; a dynamic setting keeps
// the objects of its list alive until it goes.
TEST(DynamicMediaSettings, AReloadOfTheDeviceConfigurationLeavesTheirObjectsValid)
{
    std::vector<std::shared_ptr<vexa::IMedia>> catalogue { std::make_shared<TestMedia>(L"Plain"),
        std::make_shared<TestMedia>(L"Film") };
    std::vector<std::shared_ptr<vexa::IDynamicMediaSizeDescription>> sizes { std::make_shared<TestMediaSize>(914000) };
    std::vector<std::shared_ptr<vexa::IFoldProgram>> programs { std::make_shared<TestFoldProgram>(L"DIN") };
    // Weak pointers watch the objects without keeping them alive, so expiry shows exactly when the
    // last owner lets go.
    const std::weak_ptr<vexa::IMedia> film = catalogue[1];
    const std::weak_ptr<vexa::IDynamicMediaSizeDescription> roll = sizes[0];

    // The setting is given raw pointers for value and default, but the list of shared pointers is
    // what keeps the objects alive. Film is both the chosen value and a listed object.
    auto type = std::make_unique<vexa::DynamicMediaType>(catalogue[1].get(), nullptr, catalogue);
    auto size = std::make_unique<vexa::DynamicMediaSize>(sizes[0].get(), nullptr, sizes);
    // Drops the catalogue's references to the old Plain and Film. From here on only the setting's
    // list holds them.
    catalogue.assign({ std::make_shared<TestMedia>(L"Plain") }); // the reload
    sizes.clear();

    // An assertion rather than an expectation, because the next lines dereference the pointer and
    // must not run if the object is gone.
    ASSERT_FALSE(film.expired());
    EXPECT_STREQ(type->getValue()->getName(), L"Film");
    EXPECT_EQ(size->getValue()->getWidth(), 914000);
    // The front entry is the old Plain, so Film moves to the previous value and must still be
    // readable there.
    type->setValue(type->getAllowedValues().front());
    EXPECT_STREQ(type->getPreviousValue()->getName(), L"Film");
    // The new catalogue's objects are not in the setting's list.
    EXPECT_THROW(type->setValue(catalogue[0].get()), InvalidValue);

    // Destroying the settings releases the last references. Raw pointers taken from them earlier
    // are invalid after this.
    type.reset();
    size.reset();
    EXPECT_TRUE(film.expired());
    EXPECT_TRUE(roll.expired());
}

namespace {

// The media source with the observer and a recorder behind it, as the dependency wiring links
// them.
struct MediaSourceChain {
    // The observer must be added before the recorder: observers are told in the order of
    // registration, so the recorder gets an event only if the observer did not throw.
    explicit MediaSourceChain(int model, std::vector<E::MEDIA_TYPE_ENUM> types)
        : printer(model),
          source(E::MEDIA_SOURCE_ENUM_ANY, E::MEDIA_SOURCE_ENUM_ANY,
              EnumList<dm::CMEDIA_SOURCE_ENUMCol>(F::ClsName_CMEDIA_SOURCE_ENUMCol, { 0, 1, 2, 3, 7 })),
          type(E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_ANY, std::move(types)),
          observer(&type, &printer, &handler),
          later(events, "later")
    {
        source.addObserver(&observer);
        source.addObserver(&later);
    }

    // Members are initialised in this order, not in that of the initialiser list. The observer
    // takes the addresses of type, printer and handler, and the recorder refers to events, so
    // those must stay declared ahead of them. A chain must not be copied, as the copy's pointers
    // would lead into the original.
    TestPrinterConfig printer;
    vexa::DependencyHandler handler;
    vexa::MediaSource source;
    vexa::MediaType type;
    vexa::MediaTypeObserverFromMediaSource observer;
    Events events;
    Recorder<E::MEDIA_SOURCE_ENUM> later;
};

} // namespace

TEST(MediaTypeObserverFromMediaSource, SetsTheTypeLoadedOnTheSource)
{
    using Marks = std::map<std::wstring, int>;
    const std::vector<E::MEDIA_TYPE_ENUM> allowed { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_CUSTOM,
        E::MEDIA_TYPE_ENUM_PLAINPAPER_75G, E::MEDIA_TYPE_ENUM_VELLUM };
    // A CUSTOM medium is looked up by its name on models 49 and 69: PLAINPAPER_75G on 49 gives
    // that type, while on 51 it stays CUSTOM. An unknown name stays CUSTOM on 49 too. The marks
    // name the settings touched: mediaSource in every row, mediaType only where the type was set.
    struct Row {
        const char* what;
        int model;
        E::MEDIA_SOURCE_ENUM chosen;
        int loadedType;
        const wchar_t* loadedName;
        E::MEDIA_TYPE_ENUM expected;
        Marks marks;
    } rows[] = {
        { "no feeder for the source", 49, E::MEDIA_SOURCE_ENUM_MANUAL_FEED, E::MEDIA_TYPE_ENUM_VELLUM, L"",
            E::MEDIA_TYPE_ENUM_ANY, { { L"mediaSource", 1 } } },
        { "type already chosen", 6, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_ANY, L"", E::MEDIA_TYPE_ENUM_ANY,
            { { L"mediaSource", 1 } } },
        { "another type", 6, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_VELLUM, L"", E::MEDIA_TYPE_ENUM_VELLUM,
            { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
        { "named medium on model 49", 49, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"PLAINPAPER_75G",
            E::MEDIA_TYPE_ENUM_PLAINPAPER_75G, { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
        { "named medium on model 69", 69, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"VELLUM",
            E::MEDIA_TYPE_ENUM_VELLUM, { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
        { "unknown name on model 49", 49, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"Glossy photo",
            E::MEDIA_TYPE_ENUM_CUSTOM, { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
        { "named medium on model 51", 51, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"PLAINPAPER_75G",
            E::MEDIA_TYPE_ENUM_CUSTOM, { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
        { "named medium on model 53", 53, E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, L"VELLUM",
            E::MEDIA_TYPE_ENUM_CUSTOM, { { L"mediaSource", 1 }, { L"mediaType", 1 } } },
    };
    for (const Row& r : rows) {
        MediaSourceChain chain(r.model, allowed);
        // The feeder has to be there before the source changes, since the observer looks it up
        // while it is being notified. It is on ROLL_1 in every row, so choosing MANUAL_FEED finds
        // none.
        chain.printer.AddFeeder(E::MEDIA_SOURCE_ENUM_ROLL_1, r.loadedType, r.loadedName);
        chain.source.setValue(r.chosen);
        EXPECT_EQ(chain.source.getValue(), r.chosen) << r.what;
        EXPECT_EQ(chain.type.getValue(), r.expected) << r.what;
        EXPECT_EQ(chain.handler.GetMarks(), r.marks) << r.what;
        // The recorder behind the observer is told once, whether or not the type changed.
        EXPECT_EQ(chain.events.size(), 1u) << r.what;
    }
}

// A loaded type that the media type does not allow: the change of the media source fails as a
// whole, and the observers after this one are not told.
TEST(MediaTypeObserverFromMediaSource, ARefusedTypeUndoesTheSourceChange)
{
    // VELLUM is left out of the allowed types, so the observer's attempt to set it throws from
    // within the source's notification.
    MediaSourceChain chain(6, { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_PLAINPAPER_75G });
    // A first, accepted change makes the value (ROLL_2) and the previous value (ANY) differ, so
    // the checks below can tell a full rollback from a partial one.
    chain.source.setValue(E::MEDIA_SOURCE_ENUM_ROLL_2); // no feeder: only marked
    chain.printer.AddFeeder(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_VELLUM);
    chain.events.clear();

    EXPECT_THROW(chain.source.setValue(E::MEDIA_SOURCE_ENUM_ROLL_1), InvalidValue);
    EXPECT_EQ(chain.source.getValue(), E::MEDIA_SOURCE_ENUM_ROLL_2);
    EXPECT_EQ(chain.source.getComputedValue(), E::MEDIA_SOURCE_ENUM_ROLL_2);
    // Still ANY: undoing the change by setting the old value again would have altered the previous
    // value.
    EXPECT_EQ(chain.source.getPreviousValue(), E::MEDIA_SOURCE_ENUM_ANY);
    EXPECT_EQ(chain.type.getValue(), E::MEDIA_TYPE_ENUM_ANY);
    EXPECT_TRUE(chain.events.empty());
}
