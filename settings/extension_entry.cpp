#include "settings/extension_entry.h"

#include "platform/paths/separator.h"

#include <QList>

namespace {

// A file's name holds at most 255 bytes, so its extension at most 253 beside a one-letter name
// and the dot; a longer one lists nothing ever.
constexpr qsizetype kLongestExtension = 253;

// What a line of the profile and a piece of the pattern cannot carry. c is a whole character: a
// valid surrogate pair (such as "𠮷") is one like any other, and only half of one is refused.
bool IsControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || QChar::isSurrogate(c);
}

// The characters of text, a surrogate pair as one; half of a pair stays as it is, to be refused.
QList<char32_t> CharactersOf(QStringView text)
{
    QList<char32_t> characters;
    characters.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        characters.push_back(c);
    }
    return characters;
}

// The text as a message can show it: control characters by their pictures, and cut when long.
QString Shown(const QString& text)
{
    QString shown;
    for (const char32_t c : CharactersOf(text)) {
        if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c));
        else if (IsControl(c))
            shown += QChar(QChar::ReplacementCharacter);
        else
            shown += QStringView(QChar::fromUcs4(c));
    }
    constexpr qsizetype kShownAtMost = 60;
    if (shown.size() <= kShownAtMost)
        return shown;
    // Not between the two halves of a pair.
    return shown.left(shown[kShownAtMost - 1].isHighSurrogate() ? kShownAtMost - 1 : kShownAtMost) + u'…';
}

QString Refusal(const QString& text)
{
    for (const char32_t c : CharactersOf(text)) {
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
