#pragma once

#include <functional>
#include <string>

#include "services/clouddb/RealtimeDatabase.h"

namespace talebound {

// The three operations of the database controller that a story's progress store works with.
struct StoryDataAccess {
    std::function<bool()> IsLogginMode;
    std::function<services::DatabaseReference(const std::string& storyID)> GetStoryDataReference;
    std::function<services::DatabaseReference(const std::string& storyID, int series)>
        GetSeriesDataReference;
};

// What the database controller's load routine needs of one story's progress store. A store is
// built from its story identifier and a StoryDataAccess.
class StoryProgress {
public:
    virtual ~StoryProgress() = default;
    // Starts loading everything of the story from the store the sign-in state selects.
    virtual void LoadAll() = 0;
    // True once everything started by the last LoadAll has arrived.
    virtual bool IsLoaded() const = 0;
};

}  // namespace talebound
