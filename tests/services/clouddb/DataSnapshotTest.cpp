/*
 * Checks, without a server or a store, how a snapshot walks a JSON tree and how database paths are
 * normalised, compared and encoded.
 */
#include <gtest/gtest.h>

#include "services/clouddb/DataSnapshot.h"
#include "services/clouddb/DbPath.h"
#include "services/clouddb/HttpDatabaseBackend.h"

namespace {

TEST(DataSnapshot, ChildrenAndTextsOfATree) {
    auto snapshot = services::DataSnapshot::FromJsonText(
        "st",
        R"({"data":{"last_series_num":4,"is_unlocked":true,"awailable_items":"0:a\t2:b,c"},"s4":{}})");
    EXPECT_TRUE(snapshot.Exists());
    EXPECT_EQ(snapshot.Child("data/last_series_num").ValueText(), "4");
    EXPECT_EQ(snapshot.Child("data").Child("is_unlocked").ValueText(), "True");
    EXPECT_EQ(snapshot.Child("data/awailable_items").ValueText(), "0:a\t2:b,c");
    EXPECT_EQ(snapshot.Child("data/awailable_items").Key(), "awailable_items");
    EXPECT_FALSE(snapshot.Child("data/missing").Exists());
    // Going below a plain value gives an absent snapshot, the same as a missing key.
    EXPECT_FALSE(snapshot.Child("data/last_series_num/deeper").Exists());
    EXPECT_EQ(snapshot.ChildKeys(), (std::vector<std::string>{"data", "s4"}));
    EXPECT_FALSE(services::DataSnapshot::FromJsonText("x", "null").Exists());
    // Text that does not parse ends up like JSON `null`: a snapshot that does not exist.
    EXPECT_FALSE(services::DataSnapshot::FromJsonText("x", "{not json").Exists());
}

TEST(DbPath, SegmentsAreNormalisedAndEncodedForTheServer) {
    EXPECT_EQ(services::DbPath::Normal("/users//u1/data/"), "users/u1/data");
    EXPECT_TRUE(services::DbPath::IsWithin("users/u1/data/x", "users/u1/data"));
    EXPECT_TRUE(services::DbPath::IsWithin("users/u1/data", "users/u1/data"));
    // Containment goes by whole segments, so `database` is not within `data` although the text
    // begins alike.
    EXPECT_FALSE(services::DbPath::IsWithin("users/u1/database", "users/u1/data"));
    // Slashes stay as separators, while a space, `?` and `#` inside a segment are escaped so they
    // cannot end the URL's path early.
    EXPECT_EQ(services::HttpDatabaseBackend::Target("users/u1/st ory/a?b#c"),
              "/v1/db/users/u1/st%20ory/a%3Fb%23c");
}

}  // namespace
