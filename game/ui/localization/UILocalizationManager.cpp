/*
 * Loads a CSV of texts, chooses the current language and answers key look-ups. Awake claims the
 * single instance, fills the table and only then picks a language, because a code is accepted only
 * if the header lists it. SetLanguage changes the language, stores it and raises the shared event,
 * on which listeners call Get again. The language list keeps header order, which also decides the
 * fallback order of Get.
 */
#include "game/ui/localization/UILocalizationManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"

namespace talebound {

namespace {

// Set by the first instance to awake and cleared when that same instance is destroyed.
UILocalizationManager* gInstance = nullptr;

constexpr std::string_view LanguageCodeKey = "language_code";
constexpr std::string_view AppLanguageKey = "ui_lang";

std::string Trim(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Lines end at "\r\n" or "\n"; empty lines are dropped.
std::vector<std::string_view> CutLines(std::string_view text) {
    // The views point into the argument, so the text must outlive the result. Cutting ignores
    // quotes, so a cell cannot contain a line break.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A line holding only "\r" becomes empty here and is dropped by the next test.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string DefaultSystemLanguage() {
    // The first variable with a value decides, even if it names no language: LC_ALL=C returns the
    // empty code without looking at LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string locale(value);
        if (locale == "C" || locale == "POSIX") {
            return {};
        }
        // "uk_UA.UTF-8" → "uk".
        size_t end = locale.find_first_of("_.@");
        std::string code = locale.substr(0, end);
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return code;
    }
    return {};
}

}  // namespace

UILocalizationManager* UILocalizationManager::Instance() {
    return gInstance;
}

engine::Event<>& UILocalizationManager::OnLanguageChanged() {
    // A function-local static exists from the first call, so listeners can subscribe before any
    // manager does, and their subscriptions do not depend on one instance.
    static engine::Event<> event;
    return event;
}

std::function<std::string()>& UILocalizationManager::SystemLanguage() {
    static std::function<std::string()> provider = DefaultSystemLanguage;
    return provider;
}

std::string UILocalizationManager::MapSystemLanguage(std::string_view isoCode) {
    if (isoCode == "be" || isoCode == "ru" || isoCode == "uk") {
        return "RU";
    }
    return "EN";
}

void UILocalizationManager::Awake() {
    // A second instance removes its own node and returns before _registered is set, so its
    // destruction leaves the live instance alone.
    if (gInstance != nullptr && gInstance != this) {
        GetEngine().Destroy(GetNode());
        return;
    }
    gInstance = this;
    _registered = true;
    if (GetNode().Parent() == nullptr) {
        GetNode().SetSurvivesSceneLoad(true);
    }
    LoadCsv();

    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    std::string stored =
        prefs != nullptr ? Trim(prefs->GetString(LanguageCodeKey, "")) : std::string();
    // A stored code counts only while the table still has it. Otherwise the device decides: "uk"
    // maps to "RU", which is taken and stored if the header lists RU. An empty provider function
    // counts as an unknown device language and maps to "EN".
    if (!stored.empty() && HasLanguage(stored)) {
        currentLanguage = stored;
    } else {
        std::string mapped = MapSystemLanguage(SystemLanguage() ? SystemLanguage()() : "");
        if (HasLanguage(mapped)) {
            currentLanguage = mapped;
            StoreLanguage();
        }
    }
    if (!HasLanguage(currentLanguage) && !_languages.empty()) {
        currentLanguage = _languages.front();
    }
    StartRoutine(AnnounceNextFrame());
}

void UILocalizationManager::OnDestroy() {
    if (_registered && gInstance == this) {
        gInstance = nullptr;
    }
}

engine::Routine UILocalizationManager::AnnounceNextFrame() {
    co_await engine::NextFrame{};
    OnLanguageChanged().Raise();
}

void UILocalizationManager::LoadCsv() {
    // Cleared before the checks, so a failed load leaves no old texts behind and Get returns the
    // keys themselves.
    _table.clear();
    _languages.clear();
    if (!csvFile.has_value()) {
        engine::Log::Error("UILocalizationManager: CSV File is not assigned.");
        return;
    }
    auto lines = CutLines(*csvFile);
    // One header line and at least one entry are needed; empty lines are already gone.
    if (lines.size() < 2) {
        engine::Log::Error("UILocalizationManager: CSV is empty or has no data rows.");
        return;
    }
    // Column i of the header names the language of column i of every entry; skipped (empty or
    // repeated) codes leave their column unnamed.
    std::vector<std::string> header = SplitCsvLine(lines[0]);
    std::vector<std::optional<std::string>> columnLanguage(header.size());
    // Column 0 holds the keys, so languages start at 1.
    for (size_t i = 1; i < header.size(); ++i) {
        std::string code = Trim(header[i]);
        if (code.empty()) {
            continue;
        }
        columnLanguage[i] = code;
        if (!HasLanguage(code)) {
            _languages.push_back(code);
        }
    }
    for (size_t l = 1; l < lines.size(); ++l) {
        std::vector<std::string> cells = SplitCsvLine(lines[l]);
        // Keys and language codes are trimmed, texts are not. SplitCsvLine returns at least one
        // cell, so index 0 exists.
        std::string key = Trim(cells[0]);
        if (key.empty()) {
            continue;
        }
        // A repeated key reuses its entry, and later cells overwrite earlier ones.
        auto& entry = _table[key];
        // Stops at the shorter of row and header. Under "key,EN,RU" the row "play,Play" stores no
        // RU text, so Get falls back to "Play"; the row "play,Play," stores an empty RU text,
        // which Get returns as it is.
        for (size_t i = 1; i < cells.size() && i < header.size(); ++i) {
            if (columnLanguage[i]) {
                entry[*columnLanguage[i]] = std::move(cells[i]);
            }
        }
    }
    // Keeps the current language valid after a reload. The change is neither stored nor announced
    // here, so listeners keep their texts until the event is next raised.
    if (!HasLanguage(currentLanguage) && !_languages.empty()) {
        currentLanguage = _languages.front();
    }
}

std::vector<std::string> UILocalizationManager::SplitCsvLine(std::string_view line) {
    std::vector<std::string> cells;
    std::string cell;
    bool inQuotes = false;
    for (char c : line) {
        if (c == '"') {
            // The quote itself is dropped, so a,"b,c",d gives the cells a, b,c and d, and a
            // doubled quote inside a cell vanishes. An unclosed quote makes the rest of the line
            // one cell.
            inQuotes = !inQuotes;
        } else if (c == SEP && !inQuotes) {
            cells.push_back(std::move(cell));
            // A moved-from string has no specified content, so it is emptied before reuse.
            cell.clear();
            inQuotes = false;
        } else {
            cell.push_back(c);
        }
    }
    // The last cell has no separator after it; an empty line therefore gives one empty cell.
    cells.push_back(std::move(cell));
    return cells;
}

// Lookup order: the empty key gives the empty text; an unknown key gives itself; then the current
// language's cell (an empty cell counts), then the first language in header order that the entry
// has, then the key.
std::string UILocalizationManager::Get(std::string_view key) const {
    if (key.empty()) {
        return {};
    }
    auto entry = _table.find(key);
    if (entry == _table.end()) {
        return std::string(key);
    }
    const auto& texts = entry->second;
    if (auto it = texts.find(currentLanguage); it != texts.end()) {
        return it->second;
    }
    for (const auto& language : _languages) {
        if (auto it = texts.find(language); it != texts.end()) {
            return it->second;
        }
    }
    return std::string(key);
}

void UILocalizationManager::SetLanguage(std::string_view code) {
    if (code.empty()) {
        return;
    }
    std::string trimmed = Trim(code);
    if (!HasLanguage(trimmed)) {
        engine::Log::Warning("UILocalizationManager: language '" + trimmed +
                             "' not found in CSV header.");
        return;
    }
    // Assigned before the event, because listeners call Get from inside it and must see the new
    // language.
    currentLanguage = trimmed;
    StoreLanguage();
    OnLanguageChanged().Raise();
}

bool UILocalizationManager::HasLanguage(std::string_view code) const {
    return std::find(_languages.begin(), _languages.end(), code) != _languages.end();
}

void UILocalizationManager::StoreLanguage() {
    auto* prefs = GetEngine().Find<engine::PreferenceStore>();
    if (prefs == nullptr) {
        engine::Log::Error("UILocalizationManager: no preference store; the language is not kept");
        return;
    }
    // Languages other than RU are stored as EN in this number, while the string key keeps the
    // exact code, and Awake reads only the string.
    int appLanguage = static_cast<int>(currentLanguage == "RU" ? AppLanguage::RU : AppLanguage::EN);
    (void)prefs->SetString(LanguageCodeKey, currentLanguage);  // a failed write is logged there
    (void)prefs->SetInt(AppLanguageKey, appLanguage);
    (void)prefs->Flush();
}

}  // namespace talebound
