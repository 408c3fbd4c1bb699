/*
 * Implements the folding rules. Wide maps full-width forms to ASCII and half-width kana to
 * full-width ones, and CaseFolded lowers case. Fold runs both over a text, joins a half-width kana
 * with a following voiced mark and records where each folded character began. FormsOf goes the
 * other way and lists, for each folded character, every source text that folds into it, so it must
 * be given the same options as Fold.
 */
#include "folder_search/folding.h"

#include <array>

namespace folder_search {

namespace {

// U+FF61 to U+FF9F, the half-width katakana and signs, as full-width ones.
constexpr std::array<char16_t, 63> kWideKana{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// U+FFE0 to U+FFE6: ¢ £ ¬ ¯ ¦ ¥ ₩ at full width.
constexpr std::array<char16_t, 7> kNarrowSigns{0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};

constexpr char16_t kVoiced = 0xFF9E;
constexpr char16_t kSemiVoiced = 0xFF9F;

bool IsHalfKana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

char16_t Wide(char16_t c)
{
    if (c < 0x3000)
        return c;
    // Example: U+FF21 Ａ less 0xFEE0 is U+0041 A; the range runs from ！ to ～.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0);
    if (c == 0x3000)
        return u' ';
    if (IsHalfKana(c))
        return kWideKana[c - 0xFF61];
    if (c >= 0xFFE0 && c <= 0xFFE6)
        return kNarrowSigns[c - 0xFFE0];
    return c;
}

// The full-width kana a half-width one and its mark make together, as Unicode composes them
// (ｶﾞ ガ, ﾊﾟ パ, ｳﾞ ヴ); 0 where they make none.
char16_t Composed(char16_t kana, char16_t mark)
{
    // Built on the first call and initialized only once even when threads call together (a
    // function-local static). Each full-width kana is composed with U+3099 or U+309A under NFC: ｶ
    // U+FF76 gives カ U+30AB, which with U+3099 becomes ガ U+30AC, while ア with U+3099 stays two
    // characters and stores 0.
    static const std::array<std::array<char16_t, 2>, 63> table = [] {
        std::array<std::array<char16_t, 2>, 63> composed{};
        for (char16_t k = 0xFF61; k <= 0xFF9F; ++k) {
            for (int m = 0; m < 2; ++m) {
                const QChar pair[] = {QChar(kWideKana[k - 0xFF61]), QChar(m == 0 ? 0x3099 : 0x309A)};
                const QString joined = QString(pair, 2).normalized(QString::NormalizationForm_C);
                composed[k - 0xFF61][size_t(m)] = joined.size() == 1 ? joined[0].unicode() : 0;
            }
        }
        return composed;
    }();
    if (!IsHalfKana(kana) || (mark != kVoiced && mark != kSemiVoiced))
        return 0;
    return table[kana - 0xFF61][mark == kVoiced ? 0 : 1];
}

char16_t CaseFolded(char16_t c, const Options& options)
{
    // ASCII, and the kana and kanji between U+3001 and U+9FFF, which have no case, need no look
    // in Qt's tables: they are most of what a search folds.
    if (options.matchCase || QChar::isSurrogate(c) || (c > 0x3000 && c < 0xA000))
        return c;
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

}  // namespace

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x00A0; }

char16_t FoldOne(char16_t c, const Options& options)
{
    // Width first, then case: Ａ becomes A, then a.
    return CaseFolded(options.matchWidth ? c : Wide(c), options);
}

void Fold(QStringView text, const Options& options, bool collapseBlanks, Folded& out)
{
    out.chars.clear();
    out.from.clear();
    out.chars.reserve(size_t(text.size()));
    out.from.reserve(size_t(text.size()) + 1);
    const char16_t* source = text.utf16();
    const qsizetype n = text.size();
    bool afterBlank = false;
    for (qsizetype i = 0; i < n;) {
        char16_t c = source[i];
        qsizetype used = 1;
        if (!options.matchWidth && IsHalfKana(c) && i + 1 < n) {
            if (const char16_t joined = Composed(c, source[i + 1])) {
                c = joined;
                used = 2;
            }
        }
        // A joined kana is already full-width and Wide would return it unchanged, so only case is
        // folded.
        c = used == 2 ? CaseFolded(c, options) : FoldOne(c, options);
        if (collapseBlanks) {
            const bool blank = IsBlank(c);
            // Only the first blank of a run is kept, as a space, and its from entry points at that
            // first blank. Example: "a \t b" becomes "a b" with from {0, 1, 4, 5}. Blanks are
            // tested after folding, so U+3000 counts when widths are folded.
            if (blank && afterBlank) {
                i += used;
                continue;
            }
            if (blank)
                c = u' ';
            afterBlank = blank;
        }
        out.chars.push_back(c);
        out.from.push_back(qint32(i));
        i += used;
    }
    // Example: "ｶﾞx" folds to "ガx" with from {0, 2, 3}.
    out.from.push_back(qint32(n));
}

Forms FormsOf(std::u16string_view folded, const Options& options)
{
    Forms forms;
    // Creates a list for each folded character, even if nothing turns out to fold into it.
    for (const char16_t c : folded)
        forms[c];
    // Each of the 63488 non-surrogate BMP code units is folded once per call. With both options
    // off, 'a' collects at least a, A, ａ and Ａ.
    for (char32_t x = 0; x <= 0xFFFF; ++x) {
        const auto one = char16_t(x);
        if (QChar::isSurrogate(one))
            continue;
        const auto found = forms.find(FoldOne(one, options));
        if (found != forms.end())
            found->second.push_back(QString(QChar(one)));
    }
    if (!options.matchWidth) {
        // Stops at U+FF9D so that the two marks themselves are never taken as kana.
        for (char16_t kana = 0xFF61; kana <= 0xFF9D; ++kana) {
            for (const char16_t mark : {kVoiced, kSemiVoiced}) {
                const char16_t joined = Composed(kana, mark);
                // CaseFolded rather than FoldOne, since that is how Fold treats a joined pair.
                const auto found = joined ? forms.find(CaseFolded(joined, options)) : forms.end();
                const QChar pair[] = {QChar(kana), QChar(mark)};
                if (found != forms.end())
                    found->second.push_back(QString(pair, 2));
            }
        }
    }
    return forms;
}

}  // namespace folder_search
