#pragma once
// The main window on the real view, started as the program starts it, against desktop services
// that record: for the tests under a real X server.

#include "fake_desktop_services.h"
#include "main_window/main_form.h"
#include "platform/web_engine/web_browser_view.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWebEngineView>

// Started in folder, where its sorvy.ini would be too, with commandLine.
struct RealWindow {
    explicit RealWindow(const QString& folder, const QString& commandLine = {}) : pubMod(folder)
    {
        desktop.currentDirectory = folder;
        desktop.appDirectory = folder;
        desktop.commandLine = commandLine;
        window.Form_Load();
    }
    // Shown at a size where pages can be clicked, and active, as a user's window is.
    bool ShowActive()
    {
        window.resize(800, 600);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitFor([this] { return window.isActiveWindow(); });
    }
    QString Caption(const QString& title) const { return title + QStringLiteral(" - [Sorvane v1.1a]"); }
    // As a user does: the pointer onto the point of the page, and a click there.
    void ClickPage(QPoint at)
    {
        QWidget* page = brow.Engine()->focusProxy();
        for (const QPointF to : {QPointF(600, 500), QPointF(at)}) {
            QMouseEvent move(QEvent::MouseMove, to, page->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(page, &move);
        }
        QTest::mouseClick(page, Qt::LeftButton, {}, at);
    }

    FakeDesktopServices desktop;
    WebBrowserView brow{desktop};
    PubMod pubMod;
    Main window{brow, desktop, pubMod};
};
