#pragma once
// The report's words: for each fault, what is wrong and what would be right, in Japanese. Paths
// and references come as the file system and the page spell them; these show them legibly.

#include <QString>
#include <QStringView>

namespace site_check::text {

QString MissingFile(QStringView written, QStringView sitePath, QStringView elsewhere);
QString MissingAnchor(QStringView fragment, QStringView page);
QString LetterCaseFile(QStringView written, QStringView right);
QString LetterCaseAnchor(QStringView fragment, QStringView right);
QString Backslash(QStringView written, QStringView right);
QString LocalPath(QStringView written, QStringView inSite);
QString OutsideSite(QStringView written);
// "" when the name is one that servers and addresses take as it is.
QString NameTrouble(QStringView name);
// detected is the encoding the bytes look like; empty where they read as none this program knows.
QString Undeclared(QStringView detected);
QString UnknownCharset(QStringView label, QStringView detected);
QString NotReadableAs(QStringView label, int line, QStringView detected);
QString IsUtf8(QStringView label);
QString BomDisagrees(QStringView bom, QStringView label);
QString Orphan(QStringView start);
QString Unreadable(QStringView why);
QString FolderUnreadable(QStringView why);
QString Binary();
QString TooLarge(qint64 bytes, qint64 largest);
QString LinkLoop(QStringView target);

}  // namespace site_check::text
