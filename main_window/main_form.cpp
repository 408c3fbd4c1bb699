#include "main_window/main_form.h"

#include "customize/prop.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "file_pane/file_list_box.h"
#include "source_window/find_bar.h"
#include "folders/folder_watch.h"
#include "file_pane/key_codes.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace {

// A toolbar button at its place in picTool, 25 × 25 at top 2, showing picture and no caption.
QToolButton* ToolButton(QWidget* toolbar, int left, const QString& tooltip, const QString& picture,
                        bool darkRedIsTransparent = true)
{
    auto* button = new QToolButton(toolbar);
    button->setGeometry(left, 2, 25, 25);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);  // a picture alone says nothing to a screen reader
    QPixmap pixmap(QStringLiteral(":/images/%1.xpm").arg(picture));
    if (darkRedIsTransparent)
        pixmap.setMask(pixmap.createMaskFromColor(QColor(128, 0, 0), Qt::MaskInColor));
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
    button->setAutoRaise(false);
    return button;
}

bool IsStrictAncestor(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

}  // namespace

Main::Main(BrowserView& brow, DesktopServices& desktop, PubMod& pubMod, QWidget* parent)
    : QWidget(parent),
      picTool(new QWidget(this)),
      picFile(new QWidget(this)),
      Drive1(new DriveListBox(desktop.Drives(), picFile)),
      Dir1(new DirListBox(picFile)),
      File1(new FileListBox(picFile)),
      Brow(brow),
      Label1(new QLabel(this)),
      cmdOpen{ToolButton(picTool, 312, QStringLiteral("内部エディターで開く"), QStringLiteral("cmdOpen0")),
              ToolButton(picTool, 8, QStringLiteral("HTMLエディタで開く"), QStringLiteral("cmdOpen1")),
              ToolButton(picTool, 32, QStringLiteral("FTPソフトの起動"), QStringLiteral("cmdOpen2")),
              ToolButton(picTool, 56, QStringLiteral("関連づけに応じて開く"), QStringLiteral("cmdOpen3")),
              ToolButton(picTool, 80, QStringLiteral("ファイル情報"), QStringLiteral("cmdOpen4"))},
      cmdProp(ToolButton(picTool, 112, QStringLiteral("カスタマイズ"), QStringLiteral("cmdProp"))),
      cmdEtc1(ToolButton(picTool, 136, QStringLiteral("ヘルプ（F1）"), QStringLiteral("cmdEtc1"))),
      cmdBrowse{ToolButton(picTool, 160, QStringLiteral("一つ前へ"), QStringLiteral("cmdBrowse0")),
                ToolButton(picTool, 184, QStringLiteral("一つ後ろへ"), QStringLiteral("cmdBrowse1")),
                ToolButton(picTool, 208, QStringLiteral("更新"), QStringLiteral("cmdBrowse2"))},
      chkFileWin(ToolButton(picTool, 288, QStringLiteral("ファイルウインドウ表示"),
                            QStringLiteral("chkFileWin"), false)),
      findBar_(new FindBar(brow.Widget(), this)),
      folderWatch_(new FolderWatch(this)),
      desktop_(desktop),
      pubMod_(pubMod)
{
    setWindowTitle(DesktopServices::ApplicationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/images/sorvane.xpm")));
    // Restored, the client area is 488 × 363 and the window stands at 97, 101.
    resize(488, 363);
    move(97, 101);

    picTool->setGeometry(0, 0, 488, kToolbarHeight);
    picFile->setGeometry(0, kToolbarHeight, 488, 128);
    Dir1->setGeometry(0, 0, 233, 104);
    Drive1->setGeometry(0, 104, 233, 20);
    File1->setGeometry(240, 0, 241, 126);
    File1->setPattern(QStringLiteral("*.htm;*.html;*.txt"));
    // What a screen reader calls the lists; a tree's column is read out by its header's text,
    // even with the header hidden. A drop-down list is named by a label for it where the reader
    // takes its name for its value, as on Linux; the design shows none, so the label is hidden.
    Drive1->setAccessibleName(QStringLiteral("ドライブ"));
    auto* driveLabel = new QLabel(Drive1->accessibleName(), picFile);
    driveLabel->setBuddy(Drive1);
    driveLabel->hide();
    Dir1->setAccessibleName(QStringLiteral("フォルダ"));
    Dir1->setHeaderLabel(Dir1->accessibleName());
    File1->setAccessibleName(QStringLiteral("ファイル"));

    QWidget* view = Brow.Widget();
    view->setParent(this);
    view->setGeometry(0, kBrowserTopWithPane, 41, 49);
    view->show();

    Label1->setGeometry(0, 344, 489, 17);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setTextFormat(Qt::PlainText);  // the status text is shown as it is spelled
    Label1->setLineWidth(1);

    cmdOpen[0]->hide();
    chkFileWin->setCheckable(true);
    chkFileWin->setChecked(true);

    connect(chkFileWin, &QToolButton::toggled, this, &Main::chkFileWin_Click);
    for (int i = 0; i < int(cmdOpen.size()); ++i)
        connect(cmdOpen[size_t(i)], &QToolButton::clicked, this, [this, i] { cmdOpen_Click(i); });
    for (int i = 0; i < int(cmdBrowse.size()); ++i)
        connect(cmdBrowse[size_t(i)], &QToolButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    connect(cmdEtc1, &QToolButton::clicked, this, [this] { cmdEtc_Click(1); });
    connect(cmdProp, &QToolButton::clicked, this, &Main::cmdProp_Click);
    connect(Drive1, &DriveListBox::Change, this, &Main::Drive1_Change);
    connect(Dir1, &DirListBox::Change, this, &Main::Dir1_Change);
    connect(Dir1, &DirListBox::ReadFailed, this, [this](const QString& path, const QString& reason) {
        ReportUnreadable(QStringLiteral("フォルダ"), path, reason);
        // A line whose folder is gone before the list saw it go goes now.
        if (desktop_.GetAttributes(path) == std::nullopt)
            FolderWatch_Changed();
    });
    connect(File1, &FileListBox::KeyDown, this, &Main::File1_KeyDown);
    connect(File1, &FileListBox::KeyDown, this, &Main::Lists_KeyDown);
    connect(Dir1, &DirListBox::KeyDown, this, &Main::Lists_KeyDown);
    connect(folderWatch_, &FolderWatch::Changed, this, &Main::FolderWatch_Changed);
    connect(File1, &FileListBox::DblClick, this, &Main::File1_DblClick);
    connect(&Brow, &BrowserView::TitleChange, this, &Main::Brow_TitleChange);
    connect(&Brow, &BrowserView::StatusTextChange, this, &Main::Brow_StatusTextChange);
    connect(&Brow, &BrowserView::FolderLinkClicked, this, &Main::Brow_FolderLinkClicked);
    connect(&Brow, &BrowserView::LocationChange, this, &Main::Brow_LocationChange);

    // Key preview: every key pressed in this window reaches Form_KeyDown first; and drops from
    // the desktop, wherever they land.
    qApp->installEventFilter(this);
    // Files and folders from the desktop land anywhere in the window, over the lists as well.
    setAcceptDrops(true);
    AddViewerKeys();
    AddSiteCheck();
    // The lists are filled by Form_Load, from the command line or the current folder.
}

Main::~Main()
{
    // The view belongs to whoever made it, not to this window.
    Brow.Widget()->setParent(nullptr);
}

void Main::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The two bands are aligned to the top edge and stretch across the window.
    picTool->resize(width(), picTool->height());
    picFile->resize(width(), picFile->height());
    Form_Resize();
}

void Main::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

bool Main::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return watched->isWidgetType() && DragEvent(static_cast<QWidget*>(watched), event);
    default:
        break;
    }
    // Only presses from the keyboard: a key the page did not use comes back from the web engine
    // as a new event sent to the window, and was previewed when it first arrived.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !event->spontaneous())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (!IsInThisWindow(receiver))
        return false;
    // A key nobody takes travels up to the parents as the same event; preview it only once.
    const bool onItsWayUp = event == lastKeyEvent_ && lastKeyReceiver_ &&
                            IsStrictAncestor(receiver, lastKeyReceiver_);
    lastKeyEvent_ = event;
    lastKeyReceiver_ = receiver;
    if (!onItsWayUp) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Form_KeyDown(KeyCodeOf(key), ShiftOf(key->modifiers()));
    }
    return false;  // the window never swallows a key
}

// The window's own controls, and the pop-ups they open (the drive list's drop-down), but not
// the dialogs and boxes it owns.
bool Main::IsInThisWindow(const QWidget* widget) const
{
    const QWidget* window = widget->window();
    while (window != this && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window == this;
}

void Main::Form_Resize()
{
    if (windowState() & Qt::WindowMinimized)
        return;
    const float clientHeight = float(height());
    const float clientWidth = float(width());
    const float top = chkFileWin->isChecked() ? kBrowserTopWithPane : kToolbarHeight;
    // A window too low for the room around the view gives it no height rather than a negative one.
    Brow.setHeight(std::max(0.0f, clientHeight - top - kStatusRoom));
    Brow.setWidth(clientWidth);
    Label1->resize(int(clientWidth), Label1->height());
    Label1->move(Label1->x(), int(clientHeight - kStatusRoom));
}

void Main::chkFileWin_Click()
{
    if (chkFileWin->isChecked()) {
        picFile->show();
        Brow.setTop(kBrowserTopWithPane);
    } else {
        picFile->hide();
        Brow.setTop(kToolbarHeight);
    }
    Form_Resize();
}

void Main::Form_KeyDown(int KeyCode, int)
{
    if (KeyCode == kKeyF2)
        chkFileWin->setChecked(!chkFileWin->isChecked());
    else if (KeyCode == kKeyF1)
        cmdEtc_Click(1);
}

void Main::Drive1_Change()
{
    const QString drive = Drive1->Drive();
    const QString reason = Dir1->setPath(drive);
    if (!reason.isEmpty()) {
        ReportUnreadable(QStringLiteral("ドライブ"), drive, reason);
        Drive1->followPath(Dir1->Path());
    }
}

void Main::Dir1_Change()
{
    const QString reason = File1->setPath(Dir1->Path(), Dir1->TakeReading());
    if (!reason.isEmpty()) {
        ReportUnreadable(QStringLiteral("フォルダ"), Dir1->Path(), reason);
        Dir1->restorePath(File1->Path());
    }
    // Mount points nest: a folder opened in the folder list may lie on another file system.
    Drive1->followPath(Dir1->Path());
    WatchShownFolder();
}

void Main::File1_KeyDown(int KeyCode, int)
{
    if (File1->FileName().isEmpty() || KeyCode != kKeyEnter)
        return;
    const QString path = platform::JoinPath(File1->Path(), File1->FileName());
    // Gone before the list saw it go: the page shown stays in view, the status line says why
    // nothing else comes, and the lists catch up with the disk at once.
    if (desktop_.FindFile(path, DesktopServices::kFiles).isEmpty()) {
        Label1->setText(QStringLiteral("ファイル %1 が見つかりません。").arg(LegibleText(path)));
        FolderWatch_Changed();
        return;
    }
    const bool shown = Brow.Navigate(AddressOfPath(path));
    Brow.setVisible(shown);
    if (!shown) {
        // The page that was shown is gone from view; neither the caption nor the status line
        // may go on naming it.
        setWindowTitle(DesktopServices::ApplicationTitle());
        Label1->setText(QStringLiteral("%1 を表示できません。").arg(LegibleText(path)));
    }
}

void Main::File1_DblClick() { File1_KeyDown(kKeyEnter, 0); }

void Main::cmdBrowse_Click(int Index)
{
    // Nothing earlier, later or loaded: the button then does nothing.
    switch (Index) {
    case 0: Brow.GoBack(); break;
    case 1: Brow.GoForward(); break;
    case 2: Brow.Refresh(); break;
    default: break;
    }
}

void Main::cmdEtc_Click(int Index)
{
    if (Index == 1)
        desktop_.WinHelp(this, desktop_.HelpFile(), DesktopServices::kHelpContents, 1);
}

void Main::cmdProp_Click()
{
    Prop prop(pubMod_, desktop_, [this](const QString& pattern) { GivePattern(pattern); }, this);
    prop.exec();
}

void Main::GivePattern(const QString& pattern)
{
    const QString reason = File1->setPattern(pattern);
    if (!reason.isEmpty())
        ReportUnreadable(QStringLiteral("フォルダ"), File1->Path(), reason);
    else if (File1->FileName().isEmpty())
        Brow_LocationChange(Brow.LocationURL());  // the chosen file filtered out: the shown one, if listed
}

void Main::Brow_TitleChange(const QString& Text)
{
    setWindowTitle(Text + QStringLiteral(" - [") + DesktopServices::ApplicationTitle() + QStringLiteral("]"));
    Brow.Widget()->setAccessibleName(Text);  // what a screen reader calls the page
}

void Main::Brow_StatusTextChange(const QString& Text) { Label1->setText(Text); }

// A page in another folder, or none of a listed type, leaves the lists and the choice as they are.
void Main::Brow_LocationChange(const QString& Location)
{
    if (!IsLocalAddress(Location))
        return;
    const QString path = PagePathOf(Location);
    if (platform::FolderOf(path) == File1->Path())
        File1->ChooseListed(path.mid(path.lastIndexOf(platform::kSeparator) + 1));
}

void Main::ReportUnreadable(const QString& kind, const QString& path, const QString& reason)
{
    desktop_.ShowMessage(QStringLiteral("%1 %2 を読み込めません。\r\n%3").arg(kind, path, reason),
                         DesktopServices::kPlain);
}
