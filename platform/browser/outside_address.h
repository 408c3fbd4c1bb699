#pragma once
// Addresses the view does not show, wherever the user met them (a link clicked in a page, an
// address dropped on the window): the engine's own, which nothing outside could open; web and
// mail addresses, which the desktop's browser and mail program open on the user's say; and the
// rest, which would reach whatever program the desktop keeps for their scheme (file shares,
// terminals, installers, editors) and so are refused without asking.

#include <QString>
#include <QUrl>
#include <functional>

class DesktopServices;

// An address the engine makes for itself (about:, data:, javascript:, view-source: and the like).
bool IsEngineOwn(const QUrl& url);

// What becomes of an address the view does not show.
enum class OutsideWay {
    EngineOwn,  // the engine's own: nothing outside could open it
    Offer,      // http, https or mailto: offered to the desktop in the box
    Refuse,     // refused without a box
};
struct OutsideVerdict {
    OutsideWay way = OutsideWay::Refuse;
    QString why;  // what the status line says when it is not offered
};
OutsideVerdict JudgeOutsideAddress(const QUrl& url);

// Addresses longer than this are not offered: 2,048 characters, about what browsers and mail
// programs take in an address bar.
inline constexpr int kLongestOfferedAddress = 2048;

// Asks whether to open url with the desktop's program for its scheme, showing the whole address
// and where it leads, and does so on yes; what JudgeOutsideAddress does not offer is refused
// without asking. Gives what became of it, for the status line. The desktop's program may fail
// only later: failedLater then gets what the status line says of it.
QString OfferToDesktop(DesktopServices& desktop, const QUrl& url,
                       const std::function<void(const QString&)>& failedLater = {});
