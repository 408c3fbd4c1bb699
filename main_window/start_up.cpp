// Start-up and shutdown of the main window: the settings, the command line and the plug-in
// programs are taken in before the window is first shown; closing it writes nothing.

#include "main_window/main_form.h"

#include "customize/prop.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "file_pane/file_list_box.h"
#include "folders/spare_buffers.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "settings/pub_mod.h"

#include <QCloseEvent>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <utility>

void Main::Form_Load()
{
    desktop_.setHelpFile(platform::JoinPath(desktop_.AppDirectory(), QStringLiteral("sorvy.hlp")));
    setWindowTitle(DesktopServices::ApplicationTitle());

    if (!pubMod_.LoadExtList()) {
        desktop_.ShowMessage(QStringLiteral("設定が異常です。\r\n再設定をしてください。"), DesktopServices::kInformation);
        // Recovery mode: Cancel is disabled before the dialog fills itself.
        Prop prop(pubMod_, desktop_, [this](const QString& pattern) { GivePattern(pattern); }, this);
        prop.Command3[1]->setEnabled(false);
        prop.exec();
        OpenStartFolder();
        return;
    }
    // The lists hold no folder yet, so this lists nothing: the folder comes from the command line
    // or, failing that, is the current one.
    File1->setPattern(pubMod_.BuildDisplayPattern());

    const QString commandLine = desktop_.CommandLine();
    if (!FollowCommandLine(commandLine))
        CommandLineFailed();
    OpenStartFolder();
    // No next folder waits for the room of the first listing: the user opened a page to read it.
    ReleaseSpareBuffers();
    pubMod_.LoadPlugInPaths();
}

// False when the command line names something that cannot be followed; what was done stays.
bool Main::FollowCommandLine(const QString& commandLine)
{
    // A relative path names what it names for the shell that started the program.
    const QString path = QDir::isRelativePath(commandLine) && !commandLine.isEmpty()
                             ? QDir::toNativeSeparators(QDir(desktop_.CurrentDirectory()).absoluteFilePath(commandLine))
                             : commandLine;
    const bool found = !desktop_.FindFile(path, DesktopServices::kFilesAndFolders).isEmpty();
    if (commandLine.size() <= 2 || !found)
        return true;
    if (!Drive1->setDrive(path))
        return false;
    const std::optional<int> attributes = desktop_.GetAttributes(path);
    if (!attributes || *attributes > 32767)
        return false;
    // Every folder opens in the folder list, whatever other bits it carries: here a read-only
    // folder or a dot-folder is an everyday thing, and no page.
    if (*attributes & DesktopServices::kFolder)
        return Dir1->setPath(path).isEmpty();
    // A page in a folder of many thousands of files is shown first, and the lists read the
    // folder once it is: both run on this thread, and the engine would wait for the lists.
    if (InBigFolder(path) && Brow.Navigate(AddressOfPath(path))) {
        Brow.setVisible(true);
        listsWaitForPage_ = true;
        listsFor_ = path;
        // The drive list may have moved the folder list to its drive's root: only a folder
        // other than that one is the user's.
        listsWaitFrom_ = Dir1->Path();
        connect(&Brow, &BrowserView::DocumentComplete, this, &Main::FillListsForPage, Qt::SingleShotConnection);
        QTimer::singleShot(kListsWaitMs, this, &Main::FillListsForPage);
        return true;
    }
    return OpenPage(path);
}

// The lists of the page's folder, when the page opened at start has been shown or has taken
// too long; unless the user has opened a folder meanwhile.
void Main::FillListsForPage()
{
    if (!std::exchange(listsWaitForPage_, false))
        return;
    if (Dir1->Path() == listsWaitFrom_) {
        if (!ListPage(listsFor_)) {
            HidePage();
            CommandLineFailed();
        }
        OpenStartFolder();
    }
    ReleaseSpareBuffers();
}

void Main::CommandLineFailed()
{
    const QString commandLine = desktop_.CommandLine();
    desktop_.ShowMessage(QStringLiteral("コマンドラインが異常です。\r\n") + commandLine, DesktopServices::kPlain);
}

// Shows the file at path in the view, its folder in the lists and its name chosen in the file
// list; false when the folder cannot be read or the view cannot take the file. A page whose
// folder cannot be listed is not shown.
bool Main::OpenPage(const QString& path)
{
    if (!InBigFolder(path)) {
        if (!ListPage(path) || !Brow.Navigate(AddressOfPath(path)))
            return false;
        Brow.setVisible(true);
        return true;
    }
    // The page goes to the engine first, which loads it while the lists read its folder: that
    // folder may hold 100,000 files, and the page must not wait for them.
    const bool navigated = Brow.Navigate(AddressOfPath(path));
    if (!ListPage(path)) {
        if (navigated)
            HidePage();
        return false;
    }
    if (!navigated)
        return false;
    Brow.setVisible(true);
    return true;
}

bool Main::InBigFolder(const QString& path)
{
    const std::optional<NativeStatus> folder = StatusOf(platform::FolderOf(path));
    return folder && folder->size >= kBigFolderBytes;
}

// The page was loaded for a file that could not be opened as asked: shown, it would pass for it.
void Main::HidePage()
{
    Brow.setVisible(false);
    setWindowTitle(DesktopServices::ApplicationTitle());
}

// The lists show the folder of the file at path with its name chosen; false when the folder
// cannot be read.
bool Main::ListPage(const QString& path)
{
    // The folder is the text before the last separator; a file directly in the root opens the root.
    const QString folder = platform::FolderOf(path);
    if (!folder.isEmpty() && !Dir1->setPath(folder).isEmpty())
        return false;
    File1->setFileName(path.mid(path.lastIndexOf(platform::kSeparator) + 1));
    return true;
}

// The lists show the current folder when nothing else put them anywhere.
void Main::OpenStartFolder()
{
    if (!Dir1->Path().isEmpty() || listsWaitForPage_)
        return;
    const QString start = desktop_.CurrentDirectory();
    Drive1->setDrive(start);  // a change of drive moves the folder list with it
    const QString reason = Dir1->setPath(start);
    if (!reason.isEmpty()) {
        ReportUnreadable(QStringLiteral("フォルダ"), start, reason);
        if (Dir1->Path().isEmpty())
            Drive1_Change();
    }
}

void Main::Form_Unload(int& Cancel)
{
    Q_UNUSED(Cancel);  // the close always goes ahead, and nothing is saved
    // Windows the main window opened, such as the help, go with it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            child->close();
    }
}

void Main::closeEvent(QCloseEvent* event)
{
    int cancel = 0;
    Form_Unload(cancel);
    QWidget::closeEvent(event);
}
