#pragma once
// The files a style sheet names: each url(...) and each @import, found by a small tokenizer of
// CSS (comments, strings and escapes as CSS reads them), not by searching the text.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace site_check {

struct StyleReference {
    QByteArray url;      // with CSS escapes resolved, UTF-8
    qsizetype offset;    // where the address begins in the text
};

// css is UTF-8: a style sheet, the content of a style element, or a style attribute's value.
std::vector<StyleReference> StyleReferences(QByteArrayView css);

}  // namespace site_check
