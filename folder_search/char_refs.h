#pragma once
// Character references in a page's text, read as a browser reads them there: "&#26371;",
// "&#x4F1A;", and the named ones of HTML 4 with "&apos;" ("&amp;", "&nbsp;", "&eacute;"); those
// of Latin-1 and "&amp;", "&lt;", "&gt;", "&quot;" also without their ";", as old pages write
// them.

#include <QByteArrayView>
#include <QStringView>
#include <functional>
#include <optional>

namespace folder_search {

struct CharRef {
    char32_t point = 0;    // the character it stands for
    qsizetype length = 0;  // its length in the text, from the "&"
};

// Whether any named reference stands for a character that holds.
bool AnyNamedRef(const std::function<bool(char32_t)>& holds);

// The reference at text[at], which is "&"; nothing where the "&" is a character of its own.
std::optional<CharRef> ReadCharRef(QStringView text, qsizetype at);
std::optional<CharRef> ReadCharRef(QByteArrayView text, qsizetype at);

}  // namespace folder_search
