// Sorvane: a viewer for local HTML and text files.

#include "main_window/dir_list_box.h"
#include "main_window/drive_list_box.h"
#include "main_window/file_list_box.h"
#include "main_window/main_form.h"
#include "platform/qt_desktop_services.h"
#include "platform/separator.h"
#include "platform/web_browser_view.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDesktopServices desktop(QApplication::arguments().mid(1).join(u' '));
    WebBrowserView brow;
    PubMod pubMod(desktop.AppDirectory());
    Main window(brow, desktop, pubMod);

    desktop.setHelpFile(platform::JoinPath(desktop.AppDirectory(), QStringLiteral("sorvy.hlp")));

    // A folder given on the command line opens in the file pane; a file opens in its folder and
    // is shown.
    const QString path = desktop.CommandLine();
    const QFileInfo target(path);
    if (!path.isEmpty() && target.exists()) {
        const QString folder = target.isDir() ? path : target.absolutePath();
        window.Drive1->setDrive(folder);
        window.Dir1->setPath(folder);
        if (!target.isDir()) {
            window.File1->setFileName(target.fileName());
            window.File1_KeyDown(13, 0);
        }
    }

    window.showMaximized();
    return app.exec();
}
