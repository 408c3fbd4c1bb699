#include "main_window/file_pattern.h"

namespace {

bool HasWildcard(QStringView text)
{
    return text.contains(u'*') || text.contains(u'?');
}

}  // namespace

FilePattern::FilePattern(const QString& pattern)
{
    for (QStringView piece : QStringView(pattern).split(u';')) {
        // Blanks are kept: an extension of the profile may begin or end with one.
        if (piece.isEmpty())
            continue;
        // "*" and "*.*" take every name, also one without a dot, as the desktop's lists do.
        if (piece == u"*" || piece == u"*.*") {
            matchAll_ = true;
        } else if (piece.startsWith(u"*.") && !piece.mid(2).contains(u'.') &&
                   !HasWildcard(piece.mid(2))) {
            extensions_.insert(piece.mid(2).toString().toCaseFolded());
        } else {
            wildcards_.push_back(QRegularExpression::fromWildcard(piece, Qt::CaseInsensitive));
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
