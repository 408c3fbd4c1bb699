// What the user does with the whole page: has it shown anew when its files change; the menu's
// entries for it.

#include "platform/browser/web_browser_view.h"

#include "platform/browser/live_reload.h"

#include <QMenu>

void WebBrowserView::AddPageEntries(QMenu* menu)
{
    menu->addSeparator();
    QAction* live = menu->addAction(QStringLiteral("自動で再読み込み"));
    live->setCheckable(true);
    live->setChecked(liveReload_->Enabled());
    connect(live, &QAction::toggled, liveReload_, &LiveReload::setEnabled);
}
