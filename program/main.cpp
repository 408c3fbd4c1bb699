// Sorvane: a viewer for local HTML and text files.

#include "main_window/main_form.h"
#include "program/command_line.h"
#include "program/japanese_texts.h"
#include "platform/desktop/qt_desktop_services.h"
#include "program/runtime_folder.h"
#include "platform/web_engine/web_browser_view.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char* argv[])
{
    const QString commandLine = CommandLineOf(argc, argv);
    program::ProvideRuntimeFolder();
    // The toolkit gets the program's name alone, so that it takes none of the path for options.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    program::LoadJapaneseTexts(app);
    // The engine's report of how it set up its drawing, on every start, is for its developers;
    // its warnings and errors still show.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QtDesktopServices desktop(commandLine);
    WebBrowserView brow(desktop);
    // The settings tables live for the whole run, shared by every window; where their file lives,
    // beside the program or in the user's configuration folder, is decided here, once.
    PubMod pubMod(desktop.AppDirectory());
    Main window(brow, desktop, pubMod);

    // Messages and the recovery dialog of start-up come up before the window shows.
    window.Form_Load();
    window.showMaximized();
    return app.exec();
}
