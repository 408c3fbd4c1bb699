#include "platform/browser/outside_address.h"

#include "platform/desktop/desktop_services.h"

#include <QStringList>

bool IsEngineOwn(const QUrl& url)
{
    static const QStringList kSchemes{"about", "blob", "data", "javascript", "chrome", "chrome-error",
                                      "devtools", "filesystem", "qrc", "view-source"};
    return kSchemes.contains(url.scheme(), Qt::CaseInsensitive);
}

// The address as a person reads it: characters sent encoded (Japanese in a subject, say) shown
// as themselves, the signs that shape an address kept encoded. Nothing when that is the address
// itself, or when it would show a character a reader cannot see for what it is (a control, a
// format or direction mark, a private or unassigned one).
namespace {

QString ReadableAddress(const QUrl& url, const QString& address)
{
    const QString readable = url.toString(QUrl::PrettyDecoded);
    if (readable == address)
        return {};
    for (const char32_t c : readable.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return {};
        default:
            break;
        }
    }
    return readable;
}

}  // namespace

QString OfferToDesktop(DesktopServices& desktop, const QUrl& url, const std::function<void(const QString&)>& failedLater)
{
    // The address exactly as the desktop gets it: encoded, it can hide nothing from the reader.
    const QString address = url.toString(QUrl::FullyEncoded);
    // Longer than any address a person follows: what it carries is no place but data.
    if (address.size() > kLongestOfferedAddress)
        return QStringLiteral("アドレスが長すぎるため（%1 文字）、開きませんでした").arg(address.size());
    // Where it leads, set apart: the host, or for mail the one it goes to.
    const QString host = url.host(QUrl::FullyEncoded);
    const QString leadsTo = !host.isEmpty() ? QStringLiteral("接続先：%1").arg(host)
                            : url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("宛先：%1").arg(url.path(QUrl::FullyEncoded))
                                : QStringLiteral("種類：%1").arg(url.scheme());
    if (!desktop.AskToOpenAddress(
            QStringLiteral("次のアドレスを、デスクトップのプログラム（ブラウザーやメールソフトなど）で開きますか？"),
            leadsTo, address, ReadableAddress(url, address)))
        return QStringLiteral("%1 は開きませんでした").arg(address);
    const auto failed = [failedLater, address](const QString& why) {
        if (failedLater)
            failedLater(QStringLiteral("%1 を開けませんでした。%2").arg(address, why));
    };
    return desktop.OpenAddress(address, failed) ? QStringLiteral("%1 をデスクトップのプログラムに渡しました").arg(address)
                                                : QStringLiteral("%1 をデスクトップのプログラムに渡せませんでした").arg(address);
}
