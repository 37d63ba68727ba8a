// The members of a family by name.
#include <gtest/gtest.h>

#include "settings/MapCollection.h"

using namespace vexa;

namespace {
struct Copies {
    int value { 0 };
};
struct Collate {
    bool value { false };
};
} // namespace

TEST(MapCollection, LookupsNameExactlyTheStoredClass)
{
    MapCollection members;
    members.add("copies", boost::shared_ptr<Copies>(new Copies { 3 }));
    EXPECT_EQ(members.get<Copies>("copies")->value, 3);
    EXPECT_THROW(members.get<Copies>("Copies"), ObjectNotFoundInCollection);
    EXPECT_THROW(members.get<Collate>("copies"), boost::bad_any_cast);
    EXPECT_THROW(members.add("collate", boost::shared_ptr<Collate>()), NullObjectInCollection);
    EXPECT_FALSE(members.contains("collate"));

    // A member stored again under the same name replaces the first, which the map releases.
    boost::shared_ptr<Copies> first(new Copies { 1 });
    members.add("first", first);
    EXPECT_EQ(first.use_count(), 2);
    members.add("first", boost::shared_ptr<Copies>(new Copies { 2 }));
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(members.get<Copies>("first")->value, 2);
}
