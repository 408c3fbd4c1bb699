// Searching the folder the lists show, in a window of its own (search_window/), and showing the
// page of the hit the user chooses there with the hit found, as Ctrl+F finds it.

#include "main_window/main_form.h"

#include "file_pane/dir_list_box.h"
#include "platform/browser/browser_view.h"
#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "search_window/search_window.h"
#include "settings/pub_mod.h"
#include "source_window/find_bar.h"

#include <QLabel>

void Main::mnuSearch_Click()
{
    if (!searchWindow_) {
        searchWindow_ = new SearchWindow(this);
        connect(searchWindow_, &SearchWindow::HitChosen, this, &Main::ShowHit);
        connect(&Brow, &BrowserView::DocumentComplete, this, [this] {
            if (!findOnLoad_.isEmpty())
                findBar_->FindWord(std::exchange(findOnLoad_, QString()));
        });
    }
    searchWindow_->Open(Dir1->Path(), pubMod_.BuildDisplayPattern());
}

void Main::ShowHit(const QString& path, const QString& found)
{
    // The lists stay on the folder searched, for the next search and the next hit.
    findOnLoad_ = found;
    const bool shown = Brow.Navigate(AddressOfPath(path));
    Brow.setVisible(shown);
    if (!shown) {
        findOnLoad_.clear();
        Label1->setText(QStringLiteral("%1 を表示できません。").arg(LegibleText(path)));
    }
}
