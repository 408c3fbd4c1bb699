// The file pane beyond its design: Backspace in the folder list or the file list goes to the
// parent folder.

#include "main_window/main_form.h"

#include "main_window/dir_list_box.h"
#include "main_window/key_codes.h"

void Main::Lists_KeyDown(int KeyCode, int)
{
    if (KeyCode == kKeyBack)
        Dir1->OpenParent();
}
