#pragma once
// A message box as wide as its title needs.

class QMessageBox;

namespace platform {

// Qt sizes a box by its text and leaves its title only a little room beside the window
// manager's buttons: under a short text "Sorvane v1.1a" is cut to "S… a". Call before the box
// is shown.
void MakeRoomForTitle(QMessageBox& box);

}  // namespace platform
