// The file pane beyond its design: F5 in the folder list or the file list reads their folder
// again, Backspace goes to the parent folder.

#include "main_window/main_form.h"

#include "main_window/dir_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/key_codes.h"

void Main::Lists_KeyDown(int KeyCode, int)
{
    if (KeyCode == kKeyBack) {
        Dir1->OpenParent();
    } else if (KeyCode == kKeyF5) {
        const QString reason = ReadListsAgain();
        if (!reason.isEmpty())
            ReportUnreadable(QStringLiteral("フォルダ"), Dir1->Path(), reason);
    }
}

// One reading of the folder serves both lists, as when the folder list moves.
QString Main::ReadListsAgain()
{
    const QString reason = Dir1->Reread();
    return reason.isEmpty() ? File1->Reread(Dir1->TakeReading()) : reason;
}
