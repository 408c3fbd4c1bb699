#pragma once
// What a page holds that the check looks at, read with libxml2's HTML parser: every place it
// names another file, with where each stands; the anchors it defines; its charset declaration
// and its base address.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace site_check {

struct FoundReference {
    QByteArray text;     // as the page writes it, character references resolved: UTF-8
    qsizetype offset;    // where it stands in the text read
    bool style = false;  // in a style sheet: a style element's or attribute's
    bool action = false; // a form's action, which a server's program may answer
};

struct PageContent {
    std::vector<FoundReference> references;
    std::vector<QByteArray> anchors;  // every id, and the name of every a
    // The first charset the page declares in a meta element (charset, or a Content-Type's), as
    // written, and where.
    std::optional<FoundReference> charset;
    std::optional<FoundReference> base;  // the first base element's href
};

// utf8 is the whole page as UTF-8; a byte order mark is no longer in front.
PageContent ReadPageContent(QByteArrayView utf8);

}  // namespace site_check
