// The file pane beyond its design: the folder list and the file list follow their folder on the
// disk, and move up when it is gone; F5 in either reads it again at once, Backspace goes to the
// parent folder; a folder that a link in the page leads to opens in them.

#include "main_window/main_form.h"

#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"
#include "folders/folder_watch.h"
#include "platform/browser/browser_view.h"
#include "file_pane/key_codes.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QLabel>
#include <QToolButton>

void Main::Lists_KeyDown(int KeyCode, int)
{
    if (KeyCode == kKeyBack) {
        Dir1->OpenParent();
    } else if (KeyCode == kKeyF5) {
        // Asked for, so a failure is told every time; a folder gone is left, and that told once.
        const QString reason = ReadListsAgain();
        if (!reason.isEmpty() && LeaveVanishedFolder())
            return;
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
    QString reason = Dir1->Reread();
    if (reason.isEmpty())
        reason = File1->Reread(Dir1->TakeReading());
    // An editor that saves by removing the file and writing it anew took the choice away with
    // the file: the page shown, back in the list, is chosen again.
    if (reason.isEmpty() && File1->FileName().isEmpty())
        Brow_LocationChange(Brow.LocationURL());
    return reason;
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
    if (reason.isEmpty())
        folderWatch_->Watch(Dir1->Path());  // another folder may have taken the name of the one watched
    else if (LeaveVanishedFolder())
        return;
    const bool told = listsUnreadable_;
    // Marked before the message box opens: changes that come while it is open tell nothing.
    listsUnreadable_ = !reason.isEmpty();
    if (listsUnreadable_ && !told)
        ReportUnreadable(QStringLiteral("フォルダ"), Dir1->Path(), reason);
}

bool Main::LeaveVanishedFolder()
{
    const QString gone = Dir1->Path();
    const std::optional<int> attributes = desktop_.GetAttributes(gone);
    if (gone.isEmpty() || (attributes && (*attributes & DesktopServices::kFolder)))
        return false;
    // The lists move before the box opens, so that they name nothing gone behind it, and the
    // watch follows the folder they show from then on.
    for (QString up = gone, next = platform::FolderOf(up); !next.isEmpty() && next != up;
         up = next, next = platform::FolderOf(up)) {
        if (Dir1->setPath(next).isEmpty()) {
            desktop_.ShowMessage(QStringLiteral("フォルダ %1 が見つかりません。\r\n%2 に移りました。").arg(gone, Dir1->Path()),
                                 DesktopServices::kPlain);
            return true;
        }
    }
    return false;  // not even the root can be read: told as any folder that cannot be read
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
