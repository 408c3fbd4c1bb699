// Sorvane: a viewer for local HTML and text files.

#include "main_window/main_form.h"
#include "platform/qt_desktop_services.h"
#include "platform/web_browser_view.h"
#include "settings/pub_mod.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDesktopServices desktop(QApplication::arguments().mid(1).join(u' '));
    WebBrowserView brow;
    // The settings tables live for the whole run, shared by every window; where their file lives,
    // beside the program or in the user's configuration folder, is decided here, once.
    PubMod pubMod(desktop.AppDirectory());
    Main window(brow, desktop, pubMod);

    // Messages and the recovery dialog of start-up come up before the window shows.
    window.Form_Load();
    window.showMaximized();
    return app.exec();
}
