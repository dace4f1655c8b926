/*
 * Turns the JSON reward data into a RewardTable, checking each entry as it goes. Load reads the
 * bytes and hands them to Parse, which passes every row of both lists through ReadReward. The
 * first bad row rejects the whole table, so a caller never receives a partly filled one. Each
 * level puts its own place in front of the message: the row first, then the address.
 */
#include "game/rewards/RewardTable.h"

#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetLoader.h"
#include "engine/core/HexColour.h"

namespace talebound {

namespace {

using Json = nlohmann::json;

// `where` is the row's label, such as daily[3], and starts every error. A missing currency means
// Diamond and a missing picture or color is accepted, but amount is required.
engine::Result<RewardEntry> ReadReward(const Json& entry, const std::string& where) {
    if (!entry.is_object()) {
        return engine::Error{where + " is not an object"};
    }
    RewardEntry reward;
    std::string currency = entry.value("currency", std::string("Diamond"));
    if (currency == "Diamond") {
        reward.currency = CurrencyType::Diamond;
    } else if (currency == "Cards") {
        reward.currency = CurrencyType::Cards;
    } else {
        return engine::Error{
            fmt::format("{}: currency \"{}\" is neither Diamond nor Cards", where, currency)};
    }
    const auto amount = entry.find("amount");
    // The order matters: presence and type are tested before the number is read, and the range is
    // tested as a long long before the value is narrowed to int.
    if (amount == entry.end() || !amount->is_number_integer() || amount->get<long long>() < 0 ||
        amount->get<long long>() > 1'000'000) {
        return engine::Error{where + ": amount must be a whole number from 0 to 1000000"};
    }
    reward.amount = amount->get<int>();
    reward.picture = entry.value("picture", std::string());
    if (auto color = entry.find("color"); color != entry.end()) {
        // A color that is not a string becomes an empty optional, so it fails with the same
        // message as a malformed one.
        auto parsed =
            color->is_string() ? engine::ParseHexColour(color->get<std::string>()) : std::nullopt;
        if (!parsed) {
            return engine::Error{where + ": color must read #RRGGBB or #RRGGBBAA"};
        }
        reward.color = *parsed;
    }
    return reward;
}

}  // namespace

engine::Result<RewardTable> RewardTable::Parse(const std::string& text) {
    // With exceptions turned off, bad syntax gives a discarded value, which the next check turns
    // into an error.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return engine::Error{"the reward table is not a JSON object"};
    }
    RewardTable table;
    // A missing list counts as empty rather than as an error. The conditional yields a temporary,
    // which the const reference keeps alive to the end of the function.
    const Json& daily = root.contains("daily") ? root["daily"] : Json::array();
    const Json& calendar = root.contains("calendar") ? root["calendar"] : Json::array();
    if (!daily.is_array() || !calendar.is_array()) {
        return engine::Error{"\"daily\" and \"calendar\" must be lists"};
    }
    // Starting at 0 lets the first row have any day from 1. Days must then rise strictly: 1, 3, 3
    // is refused at daily[2].
    int previousDay = 0;
    for (size_t i = 0; i < daily.size(); ++i) {
        std::string where = fmt::format("daily[{}]", i);
        auto reward = ReadReward(daily[i], where);
        if (!reward.Ok()) {
            return engine::Error{reward.Message()};
        }
        const auto day = daily[i].find("day");
        if (day == daily[i].end() || !day->is_number_integer() || day->get<long long>() < 1 ||
            day->get<long long>() > 100'000 || day->get<int>() <= previousDay) {
            return engine::Error{where + ": day must be a whole number above the previous row's"};
        }
        previousDay = day->get<int>();
        table.daily.push_back({previousDay, reward.Value()});
    }
    // Calendar rows carry no day of their own; their position sets it. Labels count from 0, so an
    // error at calendar[0] concerns day 1.
    for (size_t i = 0; i < calendar.size(); ++i) {
        auto reward = ReadReward(calendar[i], fmt::format("calendar[{}]", i));
        if (!reward.Ok()) {
            return engine::Error{reward.Message()};
        }
        table.calendar.push_back(reward.Value());
    }
    return table;
}

engine::Result<RewardTable> RewardTable::Load(const std::filesystem::path& contentDir,
                                              const std::string& address) {
    std::vector<char> bytes;
    std::string error;
    if (!engine::AssetLoader::ReadNow(contentDir, address, bytes, error)) {
        return engine::Error{error};
    }
    auto table = Parse(std::string(bytes.begin(), bytes.end()));
    if (!table.Ok()) {
        // Parse does not know which file it was given, so the address is added here.
        return engine::Error{fmt::format("{}: {}", address, table.Message())};
    }
    return table;
}

}  // namespace talebound
