// The check of the site in the folder the folder list shows, before it is uploaded: started from
// F7 and the menus of the view and the folder list; its rows open their page in the view or in
// the HTML editor.

#include "main_window/main_form.h"

#include "file_pane/dir_list_box.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "settings/pub_mod.h"
#include "site_check_window/site_check_window.h"

#include <QAction>
#include <QLabel>
#include <QShortcut>

void Main::AddSiteCheck()
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F7), this);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &Main::mnuSiteCheck_Click);
    connect(&Brow, &BrowserView::SiteCheckChosen, this, &Main::mnuSiteCheck_Click);
    auto* entry = new QAction(QStringLiteral("サイトをチェック…"), Dir1);
    connect(entry, &QAction::triggered, this, &Main::mnuSiteCheck_Click);
    Dir1->addAction(entry);
}

void Main::mnuSiteCheck_Click()
{
    if (!siteCheck_) {
        siteCheck_ = new SiteCheckWindow(this);
        connect(siteCheck_, &SiteCheckWindow::PageChosen, this, [this](const QString& path) {
            if (StatusOf(path).value_or(NativeStatus()).folder) {
                Dir1->setPath(path);
                return;
            }
            const bool shown = Brow.Navigate(AddressOfPath(path));
            Brow.setVisible(shown);
            if (!shown)
                Label1->setText(QStringLiteral("%1 を表示できません。").arg(LegibleText(path)));
        });
        connect(siteCheck_, &SiteCheckWindow::EditorChosen, this, [this](const QString& path) {
            if (PassesTextAttribute(path))
                StartHtmlEditor(path);
        });
    }
    // The window's own folder stays what it checks again; a new check takes the one shown now.
    siteCheck_->Check(Dir1->Path(), site_check::PageTypesOf(pubMod_.ExtList()));
}
