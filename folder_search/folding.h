#pragma once
// How the search compares text. Unless told to tell them apart, letter case is folded (Ａ, A
// and a are one) and widths are folded: full-width letters, digits and signs are the ASCII ones,
// the ideographic blank is a blank, and half-width katakana are the full-width ones, a voiced
// mark after one joining it (ｶﾞ is ガ). In a page a run of blanks, as the view shows it, is one.

#include <QString>
#include <QStringView>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace folder_search {

struct Options {
    bool matchCase = false;   // 大文字と小文字を区別する
    bool matchWidth = false;  // 全角と半角を区別する
};

// Where markup parts a page's text: no hit runs across either. A reader sees a blank at a break
// (a paragraph's, a cell's, a line's end) and nothing at a join (a link's, a word in bold, a
// comment).
inline constexpr char16_t kBreak = 0xFFFF;
inline constexpr char16_t kJoin = 0xFFFE;

// A page's blanks: the ASCII ones and the no-break space of "&nbsp;".
bool IsBlank(char16_t c);

// Text as the search compares it; from[i] is where in the source its character i began, and
// from holds one entry more, the source's length, so that each character ends where the next
// one begins.
struct Folded {
    std::u16string chars;
    std::vector<qint32> from;
};

// Folds text into out (replacing what it held); collapseBlanks for a page.
void Fold(QStringView text, const Options& options, bool collapseBlanks, Folded& out);

// One character alone folded, as Fold folds it where no voiced mark follows.
char16_t FoldOne(char16_t c, const Options& options);

// For each of the folded characters, every text of one character, or of a half-width kana and
// its voiced mark, that Fold makes into it.
using Forms = std::map<char16_t, std::vector<QString>>;
Forms FormsOf(std::u16string_view folded, const Options& options);

}  // namespace folder_search
