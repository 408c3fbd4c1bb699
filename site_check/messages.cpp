/*
 * Builds the Japanese text for each fault the site check reports; most messages name what is wrong
 * and what to write or do instead. Text drawn from pages and paths goes through LegibleText, or
 * through LegibleName for a name, before it is shown. A few values go in as given, such as a BOM's
 * name, the start page in Orphan and a reason. An empty optional argument chooses the shorter,
 * general advice.
 */
#include "site_check/messages.h"

#include "platform/paths/native_path.h"

#include <QStringList>

namespace site_check::text {

namespace {

QString Shown(QStringView text) { return LegibleText(text); }

// Characters an address must write as "%xx", or that a relative address cannot begin with.
bool MustEscape(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\"#%<>?[\\]^`{|}:").contains(c);
}

// What the bytes look like; detected is empty where they read as none of the encodings known.
QString Looks(QStringView detected)
{
    // An empty detection names the known Japanese encodings and says the bytes seem to be in some
    // other one.
    if (detected.isEmpty())
        return QStringLiteral("バイトは UTF-8 でも日本語の文字コード（Shift_JIS、EUC-JP、ISO-2022-JP）でもなく、"
                              "ISO-8859-1 など別の文字コードのようです。");
    return QStringLiteral("バイトは %1 に見えます。").arg(detected);
}

QString CharsetToWrite(QStringView detected)
{
    // With no detected encoding, the advice points to the encoding the file was saved in, written
    // out in words in place of a label.
    return detected.isEmpty() ? QStringLiteral("保存した文字コード") : detected.toString();
}

}  // namespace

QString MissingFile(QStringView written, QStringView sitePath, QStringView elsewhere)
{
    // Each .arg fills its own literal's markers in one pass before any + joins the parts, so a
    // "%1" inside page text is never replaced again.
    QString message = QStringLiteral("「%1」が指すファイル %2 はありません。").arg(Shown(written), Shown(sitePath));
    // When a file of the same name exists elsewhere, the message points there instead of giving
    // the general advice.
    if (!elsewhere.isEmpty())
        return message + QStringLiteral("同じ名前のファイルなら「%1」にあります。").arg(Shown(elsewhere));
    return message + QStringLiteral("ファイルを置くか、参照を直します。");
}

QString MissingAnchor(QStringView fragment, QStringView page)
{
    // An empty page is shown as このページ, the page itself.
    return QStringLiteral("「#%1」に当たる id（または a の name）が %2 にありません。アンカーの名前を確かめます。")
        .arg(Shown(fragment), page.isEmpty() ? QStringLiteral("このページ") : Shown(page));
}

QString LetterCaseFile(QStringView written, QStringView right)
{
    return QStringLiteral("「%1」はディスクの名前と大文字・小文字が違います。サーバーでは見つかりません。「%2」と書きます。")
        .arg(Shown(written), Shown(right));
}

QString LetterCaseAnchor(QStringView fragment, QStringView right)
{
    return QStringLiteral("「#%1」はアンカー「%2」と大文字・小文字が違い、ブラウザーは区別します。「#%2」と書きます。")
        .arg(Shown(fragment), Shown(right));
}

QString Backslash(QStringView written, QStringView right)
{
    return QStringLiteral("「%1」の区切りの「\\」は一部の Windows のブラウザーでしか通じません。「%2」と書きます。")
        .arg(Shown(written), Shown(right));
}

QString LocalPath(QStringView written, QStringView inSite)
{
    QString message = QStringLiteral("「%1」はこのコンピューターの中の場所で、サーバーにはありません。").arg(Shown(written));
    if (!inSite.isEmpty())
        return message + QStringLiteral("「%1」とサイトの中の相対パスで書きます。").arg(Shown(inSite));
    return message + QStringLiteral("ファイルをサイトの中に置き、相対パスで指します。");
}

QString OutsideSite(QStringView written)
{
    return QStringLiteral("「%1」はチェックしたフォルダの外に出ます。そこはサイトと一緒にアップロードされません。"
                          "ファイルをサイトの中に置き、サイトの中を指します。")
        .arg(Shown(written));
}

QString NameTrouble(QStringView name)
{
    bool foreign = false;
    bool blank = false;
    QString escaped;
    // Each character falls into at most one class, tested in this order: non-ASCII, then space or
    // tab, then what MustEscape lists, collected in order. So a tab counts as a blank, not a
    // control. For "a b#?.html" the troubles are 空白 and 「#?」.
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            foreign = true;
        else if (c == u' ' || c == u'\t')
            blank = true;
        else if (MustEscape(c) && !escaped.contains(c))
            escaped += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("制御文字") : QString(c);
    }
    QStringList troubles;
    if (foreign)
        troubles << QStringLiteral("日本語など ASCII 以外の文字");
    if (blank)
        troubles << QStringLiteral("空白");
    if (!escaped.isEmpty())
        troubles << QStringLiteral("アドレスでは書き換えの要る文字「%1」").arg(escaped);
    // A name with no trouble gives empty text rather than a message.
    if (troubles.isEmpty())
        return {};
    return QStringLiteral("名前「%1」に%2があります。サーバーやアドレスでは扱いにくい名前です。"
                          "半角の英数字と「-」「_」「.」だけの名前にします。")
        .arg(LegibleName(name), troubles.join(QStringLiteral("、")));
}

QString Undeclared(QStringView detected)
{
    return QStringLiteral("文字コードの宣言がないのに、ここから ASCII 以外のバイトがあります。") + Looks(detected) +
           QStringLiteral("<head> の初めに <meta charset=\"%1\"> と書きます。").arg(CharsetToWrite(detected));
}

QString UnknownCharset(QStringView label, QStringView detected)
{
    return QStringLiteral("宣言された文字コード「%1」はブラウザーに通じません。").arg(Shown(label)) + Looks(detected) +
           QStringLiteral("<meta charset=\"%1\"> と書きます。").arg(CharsetToWrite(detected));
}

QString NotReadableAs(QStringView label, int line, QStringView detected)
{
    // In the first sentence %1 is the label and %2 the line; in the last, %1 is the charset to
    // declare and %2 the label to save in.
    return QStringLiteral("%1 と宣言されていますが、%2 行目などに %1 として読めないバイトがあります。")
               .arg(Shown(label), QString::number(line)) +
           Looks(detected) +
           QStringLiteral("宣言を <meta charset=\"%1\"> にするか、%2 で保存し直します。").arg(CharsetToWrite(detected), Shown(label));
}

QString IsUtf8(QStringView label)
{
    return QStringLiteral("%1 と宣言されていますが、バイトは UTF-8 です。宣言を <meta charset=\"UTF-8\"> にするか、"
                          "%1 で保存し直します。")
        .arg(Shown(label));
}

QString BomDisagrees(QStringView bom, QStringView label)
{
    // The BOM's name fills both places and is not passed through Shown.
    return QStringLiteral("先頭のバイト順マーク（BOM）は %1 ですが、%2 と宣言されています。宣言を <meta charset=\"%1\"> にします。")
        .arg(bom, Shown(label));
}

QString Orphan(QStringView start)
{
    return QStringLiteral("どのページからもリンクされていません（%1 からたどれません）。要るページならリンクを張り、"
                          "要らなければ消します。")
        .arg(start);
}

QString Unreadable(QStringView why) { return QStringLiteral("読めません（%1）。チェックはほかのファイルで続けました。").arg(why); }

QString FolderUnreadable(QStringView why)
{
    return QStringLiteral("フォルダを読めません（%1）。チェックはほかのフォルダで続けました。").arg(why);
}

QString Binary() { return QStringLiteral("HTML ではなくバイナリのファイルのようです。中は調べませんでした。"); }

QString TooLarge(qint64 bytes, qint64 largest)
{
    // Sizes are in units of 1024 × 1024 bytes. 73,400,320 bytes show as 70.0, and a limit of
    // 67,108,864 shows as 64, because the limit is divided as a whole number.
    return QStringLiteral("%1 MB と大きすぎるので調べませんでした（%2 MB まで調べます）。")
        .arg(QString::number(double(bytes) / (1024 * 1024), 'f', 1), QString::number(largest / (1024 * 1024)));
}

QString LinkLoop(QStringView target)
{
    return QStringLiteral("シンボリックリンクが輪になっています（%1 を指します）。中は一度だけ調べました。").arg(Shown(target));
}

}  // namespace site_check::text
