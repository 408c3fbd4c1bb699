#pragma once
// The main window started for real in a folder, against a fake browser view and fake desktop
// services, and shown on the offscreen platform, with a profile listing htm, html and txt beside
// the program.

#include "fake_browser_view.h"
#include "fake_desktop_services.h"
#include "file_pane/file_list_box.h"
#include "main_window/main_form.h"
#include "settings/pub_mod.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

struct Env {
    explicit Env(const QString& folder, std::vector<DriveInfo> drives = {{QStringLiteral("/"), {}}})
    {
        desktop.currentDirectory = folder;
        desktop.drives = std::move(drives);
        desktop.appDirectory = appDir.path();
        QFile profile(appDir.filePath(QStringLiteral("sorvy.ini")));
        if (profile.open(QIODevice::WriteOnly))
            profile.write("[Extension]\r\nNumExt=2\r\nExt0=1,htm\r\nExt1=1,html\r\nExt2=1,txt\r\n");
        profile.close();
        main = std::make_unique<Main>(brow, desktop, pubMod);
        main->Form_Load();
        main->show();
    }
    // What the help viewer is asked for: the help file beside the program, at its contents.
    QString HelpCall() const { return appDir.filePath(QStringLiteral("sorvy.hlp")) + QStringLiteral("|3|1"); }
    FakeBrowserView brow;
    FakeDesktopServices desktop;
    QTemporaryDir appDir;  // the program's folder, where sorvy.ini lives
    PubMod pubMod{appDir.path()};
    std::unique_ptr<Main> main;
};

// The started window at a size to work in, and active: window shortcuts take keys only there.
inline bool Activate(Env& env)
{
    env.main->resize(800, 600);
    env.main->activateWindow();
    return QTest::qWaitForWindowActive(env.main.get());
}

// The names the file list shows, in its order.
inline QStringList Listed(const FileListBox* list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data().toString();
    return names;
}
