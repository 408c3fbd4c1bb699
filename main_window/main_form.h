#pragma once
// The main window: toolbar, file pane, browser view and status line, with one handler for each
// event it handles.

#include <QPointer>
#include <QWidget>
#include <array>

class BrowserView;
class DesktopServices;
class DirListBox;
class DriveListBox;
class FindBar;
class FileListBox;
class FolderWatch;
class PubMod;
class QLabel;
class QToolButton;
class QUrl;
class SiteCheckWindow;
class SearchWindow;

class Main : public QWidget {
    Q_OBJECT
public:
    // pubMod holds the settings tables the window, the Customize dialog and the page actions share.
    Main(BrowserView& brow, DesktopServices& desktop, PubMod& pubMod, QWidget* parent = nullptr);
    ~Main() override;

    // The layout's constants, in pixels.
    static constexpr int kToolbarHeight = 33;
    static constexpr int kBrowserTopWithPane = 160;
    static constexpr int kStatusRoom = 16;

    // Controls, by the names the handlers use.
    QWidget* const picTool;
    QWidget* const picFile;
    DriveListBox* const Drive1;
    DirListBox* const Dir1;
    FileListBox* const File1;
    BrowserView& Brow;
    QLabel* const Label1;
    const std::array<QToolButton*, 5> cmdOpen;
    QToolButton* const cmdProp;
    QToolButton* const cmdEtc1;
    const std::array<QToolButton*, 3> cmdBrowse;
    QToolButton* const chkFileWin;
    // Not of the design: finding text in the page (Ctrl+F).
    FindBar* const findBar_;
    // Not of the design: the folder and file lists follow their folder on the disk.
    FolderWatch* const folderWatch_;
    // A page opened at start in a folder this big on the disk (some thousands of names) is shown
    // before the lists read the folder; they wait for it at most kListsWaitMs.
    static constexpr qint64 kBigFolderBytes = 256 * 1024;
    static constexpr int kListsWaitMs = 3000;

public slots:
    void Form_Load();
    void Form_Unload(int& Cancel);
    void Form_Resize();
    void chkFileWin_Click();
    void Form_KeyDown(int KeyCode, int Shift);
    void Drive1_Change();
    void Dir1_Change();
    void File1_KeyDown(int KeyCode, int Shift);
    void File1_DblClick();
    // Not of the design: keys of the folder list and the file list beside Enter.
    void Lists_KeyDown(int KeyCode, int Shift);
    void cmdBrowse_Click(int Index);
    void cmdEtc_Click(int Index);
    void cmdProp_Click();
    void cmdOpen_Click(int Index);
    void Brow_TitleChange(const QString& Text);
    void Brow_StatusTextChange(const QString& Text);
    // Not of the design: a link in the page to a local folder opens it in the lists.
    void Brow_FolderLinkClicked(const QString& Path);
    // Not of the design: the file list's choice follows the page shown in the listed folder.
    void Brow_LocationChange(const QString& Location);
    // Not of the design: the page's source (Ctrl+U), printing it (Ctrl+P), and a PDF of it, from
    // these keys and the view's menu.
    void mnuSource_Click();
    void mnuPrint_Click();
    void mnuPdf_Click();
    // Not of the design: checks the site in the folder the folder list shows, in a window of its
    // own (F7, and the view's and the folder list's menus).
    void mnuSiteCheck_Click();
    // Not of the design: searching every page and note of the folder the lists show
    // (Ctrl+Shift+F, and the menus of the view and the folder list).
    void mnuSearch_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ShownFile() const;
    void AddViewerKeys();
    void AddSiteCheck();
    // The HTML editor's rules, for the toolbar's button and the site check's rows alike.
    bool PassesTextAttribute(const QString& pagePath);
    void StartHtmlEditor(const QString& pagePath);
    // Shows the page of a hit the search window chose, and finds the hit there once it is shown.
    void ShowHit(const QString& path, const QString& found);
    bool IsInThisWindow(const QWidget* widget) const;
    bool FollowCommandLine(const QString& commandLine);
    bool OpenPage(const QString& path);
    bool ListPage(const QString& path);
    // Whether the file at path lies in a folder of kBigFolderBytes or more.
    static bool InBigFolder(const QString& path);
    void HidePage();
    void FillListsForPage();
    void CommandLineFailed();
    // Not of the design: a file, a folder or an address dropped on the window from the desktop.
    bool DragEvent(QWidget* receiver, QEvent* event);
    void Form_OLEDragDrop(const QUrl& url);
    void OpenStartFolder();
    // Gives the file list a display pattern, and says so when its folder cannot be read.
    void GivePattern(const QString& pattern);
    void ReportUnreadable(const QString& kind, const QString& path, const QString& reason);
    // Reads the folder the lists show again, keeping what is chosen; gives why it could not.
    QString ReadListsAgain();
    void WatchShownFolder();
    void FolderWatch_Changed();
    // Moves the lists up to the nearest folder still there when the shown one is gone, and tells
    // the user; false when it is still there, though it cannot be read.
    bool LeaveVanishedFolder();

    DesktopServices& desktop_;
    PubMod& pubMod_;
    // Key preview sees a key once, at the widget it was sent to, not again on its way up.
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QWidget> lastKeyReceiver_;
    // The shown folder could not be read again and the user was told; changes that follow are
    // not told again until it can be read or another folder is shown.
    bool listsUnreadable_ = false;
    // A drag from outside the program is over the window, taken by it rather than by the page.
    bool dragTaken_ = false;
    // The page opened at start lies in a big folder, and the lists read it once the page is shown
    // (or after kListsWaitMs), unless the user opened a folder first.
    bool listsWaitForPage_ = false;
    SearchWindow* searchWindow_ = nullptr;
    QString findOnLoad_;  // what to find in the page being loaded
    QString listsFor_;
    QString listsWaitFrom_;  // the folder list's path when the wait began
    // Made when first asked for.
    SiteCheckWindow* siteCheck_ = nullptr;
};
