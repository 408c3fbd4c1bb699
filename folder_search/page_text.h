#pragma once
// The text a reader sees of a page: what lies outside tags, comments, scripts and styles, with
// its character references read, as the HTML parser of a browser takes the page apart. Every
// tag and comment parts the text, so that no hit runs across one: the tag of an element within a
// line, and a comment, with kJoin, any other tag with kBreak (folder_search/folding.h). A title and a
// textarea are text; an xmp and a plaintext are text as written; scripts, styles, noscript,
// noembed, noframes and what an iframe holds are not shown.

#include <QString>
#include <QStringView>
#include <vector>

namespace folder_search {

struct PageText {
    QString chars;
    std::vector<qint32> at;  // for each character, where in the page its source begins
};

// Reads the page's text into out (replacing what it held).
void ReadPage(QStringView page, PageText& out);

}  // namespace folder_search
