#pragma once

namespace talebound {

class StoryUIController;

// The open chapter's interface, or nullptr when no chapter is open (the authoring tool).
StoryUIController* OpenStoryInterface();

}  // namespace talebound
