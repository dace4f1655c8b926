#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace talebound {

// The shipped table's languages, as stored under "ui_lang".
enum class AppLanguage { EN = 0, RU = 1 };

// The single owner of the localisation table and of the current language, for the whole run.
// Configure csvFile before the component's node becomes active: creation loads the table, picks
// the language (stored choice, else the device's language) and, one frame later, raises
// OnLanguageChanged so that texts built in the same frame receive it.
class UILocalizationManager final : public engine::Component {
public:
    static constexpr char SEP = ',';

    // The live instance, or nullptr before one has been created.
    static UILocalizationManager* Instance();

    // The CSV text; empty when no asset is configured.
    std::optional<std::string> csvFile;

    const std::string& CurrentLanguage() const { return currentLanguage; }
    // The header's language codes in header order.
    const std::vector<std::string>& Languages() const { return _languages; }

    // The text of `key` for the current language; see the header of the .cpp for the fallbacks.
    std::string Get(std::string_view key) const;
    // Switches language (trimmed code) and raises OnLanguageChanged, also for the current code; an
    // unknown code only logs a warning.
    void SetLanguage(std::string_view code);

    // Reloads the table from csvFile.
    void LoadCsv();
    // Cuts one CSV line into cells: quotes toggle quoting and are never copied, there is no escape.
    static std::vector<std::string> SplitCsvLine(std::string_view line);

    // Raised with no arguments when the language changes; listeners re-read their texts.
    static engine::Event<>& OnLanguageChanged();

    // The device's language as a lower-case ISO 639 code ("uk", "de"), empty when it cannot tell.
    // Tests replace it; the default reads LC_ALL, LC_MESSAGES and LANG.
    static std::function<std::string()>& SystemLanguage();
    // "RU" for Belarusian, Russian and Ukrainian, "EN" for everything else.
    static std::string MapSystemLanguage(std::string_view isoCode);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool HasLanguage(std::string_view code) const;
    void StoreLanguage();
    engine::Routine AnnounceNextFrame();

    std::string currentLanguage = "EN";
    std::map<std::string, std::map<std::string, std::string>, std::less<>> _table;
    std::vector<std::string> _languages;
    bool _registered = false;
};

}  // namespace talebound
