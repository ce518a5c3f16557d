#pragma once

#include <QRect>
#include <array>

namespace velmora {

// Every placed control of the main window, written once: the window's
// members, the layout's fields, the placing of the controls and their object
// names all follow from these lists. Each entry is the control's kind and its
// inventory name; arrays of like controls also give their count.
// clang-format off
#define VELMORA_PLACED_CONTROLS(X)                                                                   \
    /* under the menu bar */                                                                         \
    X(TabControl, SSTab1) X(QLabel, Label6) X(QPushButton, Command2)                                 \
    /* settings page; Check1 is a check box drawn as a toggle button: checked is value 1 */          \
    X(QGroupBox, Frame1) X(QLabel, Label1) X(QComboBox, Combo2) X(QLabel, Label4)                    \
    X(QComboBox, Combo1) X(QLabel, Label8) X(QLineEdit, Text2) X(QLabel, Label3) X(QLineEdit, Text1) \
    X(QPushButton, Check1) X(QGroupBox, Frame5) X(QPlainTextEdit, Text3) X(QPushButton, Command5)    \
    X(QGroupBox, Frame7) X(QPlainTextEdit, Text4) X(QPushButton, Command8) X(QPushButton, Command6)  \
    /* mark page */                                                                                  \
    X(QGroupBox, Frame2) X(QLabel, Label5) X(QLineEdit, txtOutput) X(QFrame, Picture2)               \
    X(QLabel, Label10) X(QGroupBox, Frame3) X(QLineEdit, txtSend) X(QPushButton, Command1)           \
    /* sent-marks page; the list view shows its header until the journal gives it rows */            \
    X(QGroupBox, Frame4) X(QFrame, Picture1) X(QPushButton, Command4) X(QTreeView, ListView1)

#define VELMORA_PLACED_CONTROL_ARRAYS(X)                                                             \
    /* copy and paste beside the two names; the keypad; the filters of the sent marks */             \
    X(QPushButton, Command7, 4) X(QPushButton, Command3, 12) X(QLabel, Label7, 2) X(QComboBox, Combo3, 2)
// clang-format on

// Position and size of every placed control of the main window, in twips,
// relative to its container (as the window inventory gives them). Pure data:
// the design layout and the layout for a window size are functions that
// return it; the window applies it.
struct FormLayout {
#define VELMORA_LAYOUT_FIELD(Kind, name) QRect name;
#define VELMORA_LAYOUT_ARRAY(Kind, name, count) std::array<QRect, count> name;
    VELMORA_PLACED_CONTROLS(VELMORA_LAYOUT_FIELD)
    VELMORA_PLACED_CONTROL_ARRAYS(VELMORA_LAYOUT_ARRAY)
#undef VELMORA_LAYOUT_FIELD
#undef VELMORA_LAYOUT_ARRAY

    bool operator==(const FormLayout &) const = default;
};

// The layout as designed, for the outer size 6810 x 8115.
FormLayout designLayout();

} // namespace velmora
