#include "platform/browser/outside_address.h"

#include "platform/browser/local_address.h"
#include "platform/desktop/desktop_services.h"

#include <QRegularExpression>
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

// The attachment a mailto address asks the mail program to add, by the name it asks with; nothing
// when it asks none. Mail programs take a file's path there and send the file along, so the
// names are compared as the program reads them: decoded, in any letter case.
QString AttachmentAskedBy(const QUrl& mail)
{
    static const QStringList kNames{QStringLiteral("attach"), QStringLiteral("attachment")};
    // Split at ";" as well as "&", should a mail program read the query so.
    const QStringList items = mail.query(QUrl::FullyEncoded).split(QRegularExpression(QStringLiteral("[&;]")));
    for (const QString& item : items) {
        const QString name = QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8()).trimmed().toLower();
        if (kNames.contains(name))
            return name;
    }
    return {};
}

}  // namespace

OutsideVerdict JudgeOutsideAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (IsEngineOwn(url))
        return {OutsideWay::EngineOwn, QStringLiteral("%1 は開けません").arg(ShownAddress(url))};
    if (scheme.isEmpty())
        return {OutsideWay::Refuse, QStringLiteral("%1 は開けません").arg(ShownAddress(url))};
    if (scheme == u"mailto") {
        const QString attachment = AttachmentAskedBy(url);
        if (!attachment.isEmpty())
            return {OutsideWay::Refuse,
                    QStringLiteral("mailto: のアドレスがファイルの添付（%1）を求めているため、開きませんでした").arg(attachment)};
        return {OutsideWay::Offer, {}};
    }
    if (scheme == u"http" || scheme == u"https")
        return {OutsideWay::Offer, {}};
    return {OutsideWay::Refuse,
            QStringLiteral("%1: のアドレスは開きません（開けるのは http、https、mailto のアドレスだけです）").arg(scheme)};
}

QString OfferToDesktop(DesktopServices& desktop, const QUrl& url, const std::function<void(const QString&)>& failedLater)
{
    const OutsideVerdict verdict = JudgeOutsideAddress(url);
    if (verdict.way != OutsideWay::Offer)
        return verdict.why;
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
