#pragma once

// The pages of the main window's tab control, in the order the window adds them.
namespace velmora {

enum WindowPage : int {
    SettingsPage = 0, // "Настройки": server, judge, sport and workstation
    MarkPage = 1,     // "Оценка": the athlete, the keypad and the mark
    JournalPage = 2,  // "Таблица оценок": the sent marks
};

} // namespace velmora
