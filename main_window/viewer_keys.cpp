// Keys a viewer's users reach for, beside the designed F1, F2 and Enter: back and forward,
// reloading the page, finding text in it, its zoom, its source, printing it, searching its folder.

#include "main_window/main_form.h"

#include "file_pane/dir_list_box.h"
#include "source_window/find_bar.h"
#include "platform/browser/browser_view.h"

#include <QAction>
#include <QShortcut>

namespace {

// keys act wherever in the window the focus is, or, given a widget, only while it or what it
// holds has the focus.
void OnKeys(QWidget* window, const QList<QKeySequence>& keys, const std::function<void()>& act,
            QWidget* within = nullptr)
{
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, within ? within : window);
        shortcut->setContext(within ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, act);
    }
}

}  // namespace

void Main::AddViewerKeys()
{
    OnKeys(this, {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { cmdBrowse_Click(0); });
    OnKeys(this, {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { cmdBrowse_Click(1); });
    // In the lists F5 reads them again; in the page it reloads the page, as Ctrl+R does.
    OnKeys(this, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { cmdBrowse_Click(2); },
           Brow.Widget());
    OnKeys(this, {QKeySequence::Find}, [this] { findBar_->Open(); });
    // "+" sits under Shift on most keyboards, "=" beside it on US ones; the keypad has its own.
    OnKeys(this,
           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
           [this] { Brow.Zoom(+1); });
    OnKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
           [this] { Brow.Zoom(-1); });
    OnKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0))},
           [this] { Brow.Zoom(0); });

    OnKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_U)}, [this] { mnuSource_Click(); });
    OnKeys(this, {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { mnuPrint_Click(); });
    // The same from the view's menu.
    connect(&Brow, &BrowserView::SourceChosen, this, &Main::mnuSource_Click);
    connect(&Brow, &BrowserView::PrintChosen, this, &Main::mnuPrint_Click);
    connect(&Brow, &BrowserView::PdfChosen, this, &Main::mnuPdf_Click);
    // Searching the folder the lists show, from anywhere in the window and from two menus.
    OnKeys(this, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, [this] { mnuSearch_Click(); });
    connect(&Brow, &BrowserView::FolderSearchChosen, this, &Main::mnuSearch_Click);
    auto* searchHere = new QAction(QStringLiteral("フォルダ内を検索…"), Dir1);
    connect(searchHere, &QAction::triggered, this, &Main::mnuSearch_Click);
    Dir1->addAction(searchHere);

    connect(findBar_, &FindBar::Find, &Brow, &BrowserView::FindText);
    connect(&Brow, &BrowserView::FindResult, findBar_, &FindBar::ShowResult);
    connect(findBar_, &FindBar::Closed, this, [this] {
        if (Brow.Visible())
            Brow.Widget()->setFocus();
    });
}
