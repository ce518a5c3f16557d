/*
 * Builds the designed layout of the main window as plain numbers, with no widgets involved. Each
 * entry is a QRect of left, top, width and height in twips, relative to the control's own
 * container. That is why controls inside a group box (Text3 inside Frame5, for example) have small
 * coordinates. The function only returns the layout; applying it is left to the window.
 */
#include "FormLayout.h"

namespace velmora {

FormLayout designLayout() {
    FormLayout f;
    f.SSTab1 = {0, 30, 6645, 6225};
    f.Label6 = {30, 6270, 6615, 315};
    f.Command2 = {30, 6600, 6615, 435};

    f.Frame1 = {90, 420, 6435, 5715};
    f.Label1 = {150, 270, 1905, 285};
    f.Combo2 = {120, 510, 6225, 420};
    f.Label4 = {90, 960, 2475, 195};
    f.Combo1 = {90, 1170, 6255, 420};
    f.Label8 = {90, 1620, 1305, 285};
    f.Text2 = {90, 1860, 5565, 405};
    // Copy and paste for Text2 are entries 2 and 3; those for Text1 are entries 0 and 1.
    f.Command7[2] = {5640, 1830, 345, 375};
    f.Command7[3] = {5970, 1830, 345, 375};
    f.Label3 = {90, 2280, 1875, 225};
    f.Text1 = {90, 2490, 5535, 375};
    f.Command7[0] = {5640, 2460, 345, 375};
    f.Command7[1] = {5970, 2460, 345, 375};
    f.Check1 = {90, 2910, 6225, 555};
    f.Frame5 = {90, 3450, 6225, 855};
    f.Text3 = {60, 210, 4875, 555};
    f.Command5 = {4890, 180, 1245, 585};
    f.Frame7 = {90, 4290, 6225, 855};
    f.Text4 = {60, 210, 4875, 555};
    f.Command8 = {4890, 180, 1245, 585};
    f.Command6 = {60, 5160, 6255, 495};

    f.Frame2 = {60, 480, 6525, 5685};
    f.Label5 = {120, 210, 6285, 1155};
    f.txtOutput = {120, 1350, 6285, 480};
    f.Picture2 = {120, 1830, 6255, 285};
    f.Label10 = {30, 30, 6165, 315};
    f.Frame3 = {120, 2130, 6285, 3495};
    f.txtSend = {120, 270, 6045, 585};
    f.Command1 = {60, 2790, 6105, 645};
    // Keypad entry 4*r+c sits at row r and column c. For example, r=1 and c=2 gives entry 6 at
    // (3150, 1530), 1485 wide. Column 1 is 30 twips wider than the others.
    const int rowTops[3] = {900, 1530, 2160};
    const int colLefts[4] = {60, 1590, 3150, 4680};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            f.Command3[static_cast<size_t>(4 * r + c)] = {colLefts[c], rowTops[r], c == 1 ? 1515 : 1485, 585};

    f.Frame4 = {60, 420, 6495, 5715};
    f.Picture1 = {120, 210, 6255, 435};
    f.Label7[0] = {30, 150, 465, 375};
    f.Combo3[0] = {570, 30, 1275, 315};
    f.Label7[1] = {1890, 150, 885, 375};
    f.Combo3[1] = {2820, 30, 2955, 315};
    f.Command4 = {5790, 30, 420, 345};
    f.ListView1 = {120, 660, 6255, 4935};
    return f;
}

} // namespace velmora
