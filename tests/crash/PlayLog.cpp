/*
 * Condenses the game's log, fed one line at a time, into a record of which writes returned and
 * what was loaded. Read strips the colour markup, tries the patterns in turn and lets the first
 * match update the fields; the checks for damage and errors then run whichever pattern matched.
 * Lines have to arrive in logged order, because the last-write and resume fields depend on it.
 */
#include "tests/crash/PlayLog.h"

#include <regex>

namespace crash_test {

std::string PlainText(const std::string& line) {
    // The colour value is optional, so one pattern removes both opening and closing tags.
    static const std::regex markup("</?color(=#[0-9A-Fa-f]+)?>");
    return std::regex_replace(line, markup, "");
}

void PlayLog::Read(const std::string& raw) {
    ++lines;
    const std::string line = PlainText(raw);
    static const std::regex resource(
        R"(^\[DB\] (Save|Load) (local|remote) (diamonds|cards) (-?\d+)$)");
    static const std::regex items(
        R"(\[DataHandler\]: (SAVE|LOAD) (LOCAL|REMOTE) AwailableItemsData (.*)$)");
    static const std::regex menus(
        R"(\[DataHandler\]: (SAVE|LOAD) (LOCAL|REMOTE) gala/0 SelectedMenu (.*)$)");
    static const std::regex series(
        R"(\[DataHandler\]: (SAVE|LOAD) (LOCAL|REMOTE) SeriesNum (\d+)$)");
    static const std::regex unlocked(R"(\[DataHandler\]: SAVE (LOCAL|REMOTE) awailable True$)");
    static const std::regex saved(R"(^\[StoryController\] save point (\S+) saved in )");
    static const std::regex resumed(R"(^\[StoryController\] resumed at save point (\S+)$)");
    std::smatch m;
    if (std::regex_search(line, m, resource)) {
        // For example, "[DB] Save remote cards -3" gives {true, true, -3}. std::stoi throws if the
        // digits do not fit an int.
        Balance b{m[1] == "Save", m[2] == "remote", std::stoi(m[4])};
        if (b.save && m[3] == "diamonds") {
            lastPurchaseWrite = "diamonds";
        }
        if (b.save && m[3] == "cards") {
            lastOpeningWrite = "cards";
        }
        (m[3] == "diamonds" ? diamonds : cards).push_back(b);
    } else if (std::regex_search(line, m, items)) {
        (m[1] == "SAVE" ? itemsSaved : itemsLoaded) = m[3].str();
        if (m[1] == "SAVE") {
            lastPurchaseWrite = "items";
        } else {
            itemsLoadedRemote = m[2] == "REMOTE";
        }
    } else if (std::regex_search(line, m, menus)) {
        (m[1] == "SAVE" ? menusSaved : menusLoaded) = m[3].str();
        if (m[1] == "SAVE") {
            lastPurchaseWrite = "menus";
        } else {
            menusLoadedRemote = m[2] == "REMOTE";
        }
    } else if (std::regex_search(line, m, series)) {
        (m[1] == "SAVE" ? seriesSaved : seriesLoaded) = std::stoi(m[3]);
        if (m[1] == "LOAD") {
            seriesLoadedRemote = m[2] == "REMOTE";
        }
    } else if (std::regex_search(line, m, unlocked)) {
        lastOpeningWrite = "unlocked";
    } else if (std::regex_search(line, m, saved)) {
        if (!resumedAt) {
            savedBeforeResuming = true;
        }
        savePointsSaved.push_back(m[1]);
    } else if (std::regex_search(line, m, resumed)) {
        // Read sets either resumedAt or savedBeforeResuming, not both: whichever line comes first
        // decides, and later resume lines change nothing.
        if (!resumedAt && !savedBeforeResuming) {
            resumedAt = m[1];
        }
    }
    if (line.find("moved to") != std::string::npos ||
        line.find("could not be read") != std::string::npos ||
        line.find("corrupt") != std::string::npos || line.find("malformed") != std::string::npos) {
        damage.push_back(line);
    }
    // rfind from position 0 matches only at the start, so "error:" further along a line does not
    // count.
    if (line.rfind("error:", 0) == 0) {
        errors.push_back(line);
    }
}

}  // namespace crash_test
