#include "main_window/file_pattern.h"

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

bool FilePattern::Matches(const QString& name) const
{
    if (matchAll_)
        return true;
    if (!extensions_.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toCaseFolded();
        if (extensions_.contains(extension))
            return true;
    }
    for (const QRegularExpression& wildcard : wildcards_) {
        if (wildcard.match(name).hasMatch())
            return true;
    }
    return false;
}
