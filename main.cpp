// Sorvane: a viewer for local HTML and text files.

#include "main_window/dir_list_box.h"
#include "main_window/drive_list_box.h"
#include "main_window/main_form.h"
#include "platform/qt_desktop_services.h"
#include "platform/separator.h"
#include "platform/web_browser_view.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDesktopServices desktop(QApplication::arguments().mid(1).join(u' '));
    WebBrowserView brow;
    Main window(brow, desktop);

    desktop.setHelpFile(platform::JoinPath(desktop.AppDirectory(), QStringLiteral("sorvy.hlp")));

    // A folder given on the command line opens in the file pane.
    const QString folder = desktop.CommandLine();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        window.Drive1->setDrive(folder);
        window.Dir1->setPath(folder);
    }

    window.showMaximized();
    return app.exec();
}
