/*
 * Fills a command registry with the story commands, so that a chapter's command names lead to
 * classes. Each entry ties a command class to its name, the group it is listed under, a label, a
 * description and a colour. The class comes from the template argument and the name from the
 * string, so the two have to be kept in step by hand. Nothing is kept here between calls; the
 * registry passed in takes all the results.
 */
#include "game/narrative/commands/StoryCommands.h"

#include "engine/flow/CommandRegistry.h"
#include "game/narrative/commands/CharacterCommands.h"
#include "game/narrative/commands/InputNameCommand.h"
#include "game/narrative/commands/ItemCommands.h"
#include "game/narrative/commands/LoadingCommands.h"
#include "game/narrative/commands/MenuDiamondCommand.h"
#include "game/narrative/commands/MessageCommands.h"
#include "game/narrative/commands/SayMiddleDialogCommand.h"

namespace talebound {

void RegisterStoryCommands(engine::flow::CommandRegistry& registry) {
    // Colours shared by related commands: white for parameters and stats, pink for appearance and
    // items, cyan for input, emotion and loading, sky blue for the centre line and the diamond
    // menu. Commands with a colour of their own write it in their entry.
    constexpr engine::Color Cyan{0, 1, 1, 1};
    constexpr engine::Color White{1, 1, 1, 1};
    constexpr engine::Color Pink{1, 0.6f, 0.95f, 1};
    // The float divisor matters: 184 / 255.0f gives about 0.72, while whole-number division would
    // give 0.
    constexpr engine::Color SkyBlue{184 / 255.0f, 210 / 255.0f, 235 / 255.0f, 1};

    registry.Register<ChangeVariablesCommand>(
        {"ChangeVariablesCommand", "Команды", "Изменить параметр",
         "Изменение значения переменной параметра и вывести сообщение об изменении", White});
    // The authoring view draws the green channel, above 1, saturated.
    registry.Register<CompleteScreenCommand>({"CompleteScreenCommand",
                                              "Команды",
                                              "Завершить главу",
                                              "Показывает окно завершения главы",
                                              {0, 7, 0.4f, 0.9f}});
    registry.Register<InputNameCommand>(
        {"InputNameCommand", "Команды", "Ввести текст",
         "Показывает окно ввода текста и сохраняет текст в указанную переменную", Cyan});
    registry.Register<InitPersonCommand>(
        {"InitPersonCommand", "Команды", "Создать ГГ", "Показывает окно выбора внешности", Pink});
    // "Narrative" is the second group; the commands that speak, offer choices or change the
    // portrait go there, the others under "Команды".
    registry.Register<MenuDiamondCommand>({"MenuDiamondCommand", "Narrative", "Menu с кристаллами",
                                           "Отобразит кнопку выбора за кристаллы", SkyBlue});
    registry.Register<SelectItemCommand>({"SelectItemCommand", "Команды", "Выбрать предмет",
                                          "Показывает окно выбора предмета", Pink});
    registry.Register<SayMiddleDialogCommand>({"SayMiddleDialogCommand", "Narrative", "Say middle",
                                               "Вызывает диалог посередине экрана", SkyBlue});
    registry.Register<SetEmotionCommand>(
        {"SetEmotionCommand", "Narrative", "Portrait Emotion", "Меняет эмоцию ГГ", Cyan});
    registry.Register<SetStatsCommand>({"SetStatsCommand", "Команды", "Создать характеристики",
                                        "Инициализирует названия и значения характеристик", White});
    registry.Register<StoryLoadedCommand>({"StoryLoadedCommand", "Команды", "Конец загрузки",
                                           "Завершает процесс загрузки истории", Cyan});
    // Chapters refer to a command by this string, so its spelling is part of their data: changing
    // it here alone would leave chapters that use it without their command.
    registry.Register<UnlockAwailableItemsCommand>(
        {"UnlockAwailableItemsCommand", "Команды", "Разблокировать предметы",
         "Добавляет выбранные предметы в инвентарь персонажа", Pink});
    registry.Register<UpperMessageCommand>({"UpperMessageCommand",
                                            "Narrative",
                                            "Say upper",
                                            "Показывает сообщение сверху",
                                            {0.6f, 1, 0.2f, 1}});
    // The label means "start of loading" and is the counterpart of StoryLoadedCommand's "end of
    // loading".
    registry.Register<WaitForLoadedCommand>({"WaitForLoadedCommand", "Команды", "Начало загрузки",
                                             "Ждет загрузки данных истории", Cyan});
}

}  // namespace talebound
