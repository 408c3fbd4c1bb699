#include "settings/extension_entry.h"

#include "platform/paths/separator.h"

namespace {

// A file's name holds at most 255 bytes, so its extension at most 253 beside a one-letter name
// and the dot; a longer one lists nothing ever.
constexpr qsizetype kLongestExtension = 253;

// What a line of the profile and a piece of the pattern cannot carry.
bool IsControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || c.isSurrogate();
}

// The text as a message can show it: control characters by their pictures, and cut when long.
QString Shown(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            shown += QChar(char16_t(0x2400 + c.unicode()));
        else if (IsControl(c))
            shown += QChar(QChar::ReplacementCharacter);
        else
            shown += c;
    }
    constexpr qsizetype kShownAtMost = 60;
    return shown.size() > kShownAtMost ? shown.left(kShownAtMost) + u'…' : shown;
}

QString Refusal(const QString& text)
{
    for (const QChar c : text) {
        if (IsControl(c))
            return QStringLiteral("改行やタブなどの制御文字は拡張子に使えません。");
    }
    if (text.contains(u';'))
        return QStringLiteral("「;」は拡張子の区切りに使われるため使えません。");
    if (text.contains(u'/') || text.contains(platform::kSeparator))
        return QStringLiteral("「%1」はファイル名に使えないため、拡張子にも使えません。")
            .arg(text.contains(u'/') ? QChar(u'/') : platform::kSeparator);
    if (text.contains(u'*') || text.contains(u'?'))
        return QStringLiteral("「*」と「?」は、ほかの拡張子のファイルまで表示するワイルドカードになるため使えません。");
    if (const qsizetype bytes = text.toUtf8().size(); bytes > kLongestExtension)
        return QStringLiteral("長すぎます（%1 バイトあります）。拡張子はファイル名に収まる %2 バイトまでです。")
            .arg(bytes)
            .arg(kLongestExtension);
    return {};
}

}  // namespace

ExtensionEntry CheckedExtension(const QString& typed)
{
    // Blanks at the end would be lost at the next load, and a leading dot is the user's way of
    // saying "extension"; a line break pasted at an end goes with the blanks.
    QString text = typed.trimmed();
    if (text.startsWith(u'.'))
        text = text.mid(1).trimmed();
    const QString refusal = Refusal(text);
    if (refusal.isEmpty())
        return {text, {}};
    return {text, QStringLiteral("拡張子「%1」は追加できません。\r\n%2").arg(Shown(text), refusal)};
}
