#pragma once
// Addresses the view does not show, wherever the user met them (a link clicked in a page, an
// address dropped on the window): the engine's own, which nothing outside could open, and the
// rest, which the desktop's programs open on the user's say.

#include <QString>
#include <QUrl>
#include <functional>

class DesktopServices;

// An address the engine makes for itself (about:, data:, javascript:, view-source: and the like).
bool IsEngineOwn(const QUrl& url);

// Addresses longer than this are not offered: 2,048 characters, about what browsers and mail
// programs take in an address bar.
inline constexpr int kLongestOfferedAddress = 2048;

// Asks whether to open url with the desktop's program for its scheme, showing the whole address
// and where it leads, and does so on yes; gives what became of it, for the status line. The
// desktop's program may fail only later: failedLater then gets what the status line says of it.
QString OfferToDesktop(DesktopServices& desktop, const QUrl& url,
                       const std::function<void(const QString&)>& failedLater = {});
