#include "folders/file_pattern.h"

FilePattern::FilePattern(const QString& pattern)
{
    extensions_.reserve(pattern.count(u';') + 1);
    for (QStringView piece : QStringView(pattern).split(u';')) {
        // Blanks are kept: an extension of the profile may begin or end with one.
        if (piece.isEmpty())
            continue;
        // "*" and "*.*" take every name, also one without a dot, as the desktop's lists do.
        if (piece == u"*" || piece == u"*.*") {
            matchAll_ = true;
            continue;
        }
        // A piece "*.ext" is an extension to look up, unless what follows the dot holds another dot
        // or a wildcard. The profile's 32,767 entries make as many pieces: each is looked at once,
        // and an ASCII extension is folded without a round through Qt's case tables.
        const QStringView extension = piece.startsWith(u"*.") ? piece.sliced(2) : QStringView();
        bool simple = !extension.isNull();
        bool ascii = true;
        for (const QChar c : extension) {
            if (c == u'.' || c == u'*' || c == u'?') {
                simple = false;
                break;
            }
            ascii = ascii && c.unicode() < 0x80;
        }
        if (!simple) {
            wildcards_.push_back(QRegularExpression::fromWildcard(piece, Qt::CaseInsensitive));
        } else if (ascii) {
            QString folded(extension.size(), Qt::Uninitialized);
            QChar* out = folded.data();
            for (const QChar c : extension)
                *out++ = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
            extensions_.insert(std::move(folded));
        } else {
            extensions_.insert(extension.toString().toCaseFolded());
        }
    }
}

bool FilePattern::Matches(QStringView name) const
{
    if (matchAll_)
        return true;
    if (!extensions_.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QStringView extension = dot < 0 ? QStringView(u"") : name.sliced(dot + 1);
        // Most extensions are short and ASCII: folded into a buffer on the stack, asked for with
        // no string made. A folder of 100,000 names asks 100,000 times.
        constexpr qsizetype kShort = 32;
        char16_t buffer[kShort];
        bool ascii = extension.size() <= kShort;
        for (qsizetype i = 0; ascii && i < extension.size(); ++i) {
            const char16_t c = extension[i].unicode();
            ascii = c < 0x80;
            buffer[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        }
        const QString folded = ascii ? QString::fromRawData(reinterpret_cast<const QChar*>(buffer), extension.size())
                                     : extension.toString().toCaseFolded();
        if (extensions_.contains(folded))
            return true;
    }
    for (const QRegularExpression& wildcard : wildcards_) {
        if (wildcard.match(name).hasMatch())
            return true;
    }
    return false;
}
