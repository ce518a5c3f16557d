#pragma once

#include <QRect>
#include <array>

namespace velmora {

// Position and size of every placed control of the main window, in twips,
// relative to its container (as the window inventory gives them). Pure data:
// the design layout and the layout for a window size are functions that
// return it; the window applies it.
struct FormLayout {
    // Under the menu bar
    QRect SSTab1, Label6, Command2;
    // Settings page
    QRect Frame1, Label1, Combo2, Label4, Combo1, Label8, Text2, Label3, Text1, Check1;
    std::array<QRect, 4> Command7;
    QRect Frame5, Text3, Command5, Frame7, Text4, Command8, Command6;
    // Mark page
    QRect Frame2, Label5, txtOutput, Picture2, Label10, Frame3, txtSend, Command1;
    std::array<QRect, 12> Command3;
    // Sent-marks page
    QRect Frame4, Picture1, Command4, ListView1;
    std::array<QRect, 2> Label7, Combo3;

    bool operator==(const FormLayout &) const = default;
};

// The layout as designed, for the outer size 6810 x 8115.
FormLayout designLayout();

} // namespace velmora
