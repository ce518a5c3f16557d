#pragma once

#include <QChar>
#include <QString>

namespace velmora::marks {

// The question asked before a mark of 100 or more is kept.
inline const QString kOver100Question = QStringLiteral("Ваша оценка действительно больше 100?");

// ---- Typing filter of the mark box ----------------------------------------

inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kEnter = 13;

// One typed character as the mark box takes it: ".", "/", "?", "б" and "ю"
// (the comma and full-stop keys of a Russian layout) become ","; digits, the
// comma, Backspace and Tab pass; a comma is dropped when the box already holds
// one. Returns the character to hand on, or a null QChar when it is dropped
// (every other character, Enter and the other control characters included).
QChar filterTypedChar(QChar typed, bool boxHasComma);

// ---- Keypad ---------------------------------------------------------------

inline constexpr int kKeypadComma = 10;
inline constexpr int kKeypadClear = 11;

// The mark box after a keypad key: keys 0..9 append their digit, key 10
// appends "," unless the box holds one already, key 11 empties the box. Any
// other index leaves the text alone.
QString applyKeypadKey(const QString &text, int key);

// ---- Mark normalisation -----------------------------------------------------

// True when the number at the start of the text (digits with "." as the
// decimal point; a comma or any other character ends it) is greater than 10.
// Decided on the digits themselves, so any number of digits is read safely.
bool valueGreaterThan10(const QString &text);

// True when the first comma stands at position 4 or later: the mark has three
// or more digits before the comma and must be confirmed.
bool needsOver100Question(const QString &text);

// The text after the judge's answer to the over-100 question: No empties it;
// Yes pads "100," to "100,00" and "100,5" to "100,50" (4 or 5 characters).
QString applyOver100Answer(const QString &text, bool yes);

// The normalisation of a text that does not need the question: a mark keyed
// without a comma is read with the comma after its first digit (95 -> 9,50),
// "10" becomes "10,00", zeros are padded to two decimals, ",0" and ",,00"
// become empty, a lone "," becomes ",,00".
QString normaliseMark(const QString &text);

} // namespace velmora::marks
