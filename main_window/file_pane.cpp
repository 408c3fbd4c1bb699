// The file pane beyond its design: the folder list and the file list follow their folder on the
// disk; F5 in either reads it again at once, Backspace goes to the parent folder; a folder that a
// link in the page leads to opens in them.

#include "main_window/main_form.h"

#include "main_window/dir_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/folder_watch.h"
#include "main_window/key_codes.h"
#include "platform/paths/native_path.h"

#include <QLabel>
#include <QToolButton>

void Main::Lists_KeyDown(int KeyCode, int)
{
    if (KeyCode == kKeyBack) {
        Dir1->OpenParent();
    } else if (KeyCode == kKeyF5) {
        // Asked for, so a failure is told every time.
        const QString reason = ReadListsAgain();
        listsUnreadable_ = !reason.isEmpty();
        if (listsUnreadable_)
            ReportUnreadable(QStringLiteral("フォルダ"), Dir1->Path(), reason);
        else
            folderWatch_->Watch(Dir1->Path());  // a folder that went away and came back
    }
}

// One reading of the folder serves both lists, as when the folder list moves.
QString Main::ReadListsAgain()
{
    const QString reason = Dir1->Reread();
    return reason.isEmpty() ? File1->Reread(Dir1->TakeReading()) : reason;
}

// The folder just shown was read: its changes from now on move the lists.
void Main::WatchShownFolder()
{
    listsUnreadable_ = false;
    folderWatch_->Watch(Dir1->Path());
}

void Main::FolderWatch_Changed()
{
    const QString reason = ReadListsAgain();
    const bool told = listsUnreadable_;
    // Marked before the message box opens: changes that come while it is open tell nothing.
    listsUnreadable_ = !reason.isEmpty();
    if (listsUnreadable_ && !told)
        ReportUnreadable(QStringLiteral("フォルダ"), Dir1->Path(), reason);
}

// The page stays in view; the lists show the folder, and the pane comes back if it was hidden.
void Main::Brow_FolderLinkClicked(const QString& Path)
{
    const QString reason = Dir1->setPath(Path);
    if (!reason.isEmpty()) {
        ReportUnreadable(QStringLiteral("フォルダ"), Path, reason);
        return;
    }
    if (!chkFileWin->isChecked())
        chkFileWin->setChecked(true);
    Label1->setText(QStringLiteral("フォルダ %1 をファイル一覧に開きました").arg(LegibleText(Path)));
}
