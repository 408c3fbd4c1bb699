#include "platform/browser/outside_address.h"

#include "platform/desktop/desktop_services.h"

#include <QStringList>

bool IsEngineOwn(const QUrl& url)
{
    static const QStringList kSchemes{"about", "blob", "data", "javascript", "chrome", "chrome-error",
                                      "devtools", "filesystem", "qrc", "view-source"};
    return kSchemes.contains(url.scheme(), Qt::CaseInsensitive);
}

QString OfferToDesktop(DesktopServices& desktop, const QUrl& url)
{
    // The address exactly as the desktop gets it: encoded, it can hide nothing from the reader.
    const QString address = url.toString(QUrl::FullyEncoded);
    if (!desktop.AskYesNo(QStringLiteral("次のアドレスを、デスクトップのプログラム（ブラウザーやメールソフトなど）で"
                                         "開きますか？\r\n\r\n%1")
                              .arg(address)))
        return QStringLiteral("%1 は開きませんでした").arg(address);
    return desktop.OpenAddress(address) ? QStringLiteral("%1 をデスクトップのプログラムに渡しました").arg(address)
                                        : QStringLiteral("%1 をデスクトップのプログラムに渡せませんでした").arg(address);
}
