/*
 * Builds everything about the word in its constructor. The word is folded twice, once as notes
 * compare text and once as pages do, and the notes form gives the anchor. From the anchor's forms
 * the constructor fills a bitset of the characters that fold to it, and the distinct byte
 * spellings of each anchor character in UTF-8, Shift_JIS and EUC-JP. It also builds one NeedleScan
 * for each encoding set, which Scan looks up, and, where every EUC-JP needle keeps to one
 * ISO-2022-JP character set, a scan for that encoding too.
 */
#include "folder_search/word.h"

#include "folder_search/char_refs.h"

#include <algorithm>

namespace folder_search {

Word::Word(const QString& text, const Options& options)
    : options_(options), inAnchor_(std::make_unique<std::bitset<65536>>())
{
    Folded folded;
    // One Folded is reused for both calls, so inNotes_ is copied out before the second call
    // refills it.
    Fold(text, options, false, folded);
    inNotes_ = folded.chars;
    Fold(text, options, true, folded);
    inPages_ = folded.chars;
    // The line break is checked first, so "\n" alone reports LineBreak, not Empty. The rest is
    // still built whatever the fault.
    if (text.contains(u'\n') || text.contains(u'\r'))
        fault_ = Fault::LineBreak;
    else if (inPages_.find_first_not_of(u' ') == std::u16string::npos)
        fault_ = Fault::Empty;
    const Forms forms = FormsOf(inNotes_, options);
    anchor_ = AnchorOf(inNotes_, forms);
    for (const char16_t c : anchor_) {
        for (const QString& form : forms.at(c)) {
            // Only single-unit forms go into the bitset, which is indexed by one UTF-16 unit.
            if (form.size() == 1)
                inAnchor_->set(form[0].unicode());
        }
    }
    // point <= 0xFFFF keeps the lookup inside the bitset's 65536 entries.
    namedInAnchor_ = AnyNamedRef([&](char32_t point) { return point <= 0xFFFF && (*inAnchor_)[point]; });
    for (const char16_t c : anchor_) {
        std::vector<QByteArray> spelled;
        for (const auto& [bit, encoding] : kEncodings) {
            if (!(bit & kInAny))
                continue;
            for (QByteArray& bytes : BytesOfForms(forms.at(c), encoding)) {
                // A spelling shared by several encodings, such as an ASCII letter, is kept once.
                if (std::find(spelled.begin(), spelled.end(), bytes) == spelled.end())
                    spelled.push_back(std::move(bytes));
            }
        }
        anchorBytes_.push_back(std::move(spelled));
    }
    const std::vector<Needle> needles = NeedlesOf(anchor_, forms);
    // 17 entries, so the sets 7, 1, 2, 4, 8 and 16 index scans_ directly; every other index holds
    // an empty NeedleScan.
    scans_.resize(kInUtf16Be + 1);
    for (const unsigned set : {unsigned(kInAny), unsigned(kInUtf8), unsigned(kInShiftJis), unsigned(kInEucJp),
                               unsigned(kInUtf16Le), unsigned(kInUtf16Be)})
        scans_[set] = NeedleScan(needles, set);
    // ISO-2022-JP spells JIS X 0208 as EUC-JP does less the high bits, its half-width kana as
    // EUC-JP's second bytes less theirs, and ASCII as it is.
    std::vector<Needle> jis;
    jisPure_ = true;
    for (const Needle& needle : needles) {
        if (!(needle.encodings & kInEucJp))
            continue;
        const auto at = [&](qsizetype i) { return static_cast<unsigned char>(needle.bytes[i]); };
        const qsizetype n = needle.bytes.size();
        QByteArray bytes;
        const bool ascii = std::all_of(needle.bytes.begin(), needle.bytes.end(), [](char c) { return c > 0 && c != 0x1B; });
        // kanji requires an even length with every byte from 0xA1 to 0xFE, so B0 A1 becomes 30 21.
        // kana requires 0x8E before each second byte, so 8E B1 becomes 31.
        bool kanji = n % 2 == 0, kana = n % 2 == 0;
        for (qsizetype i = 0; i + 1 < n; i += 2) {
            kanji = kanji && at(i) >= 0xA1 && at(i) <= 0xFE && at(i + 1) >= 0xA1 && at(i + 1) <= 0xFE;
            kana = kana && at(i) == 0x8E;
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (ascii || (kanji && !kana))
                bytes += char(at(i) & 0x7F);
            else if (kana && i % 2 == 1)
                bytes += char(at(i) & 0x7F);
        }
        // A single needle that fits none of the three sets leaves jisPure_ false, and then no
        // ISO-2022-JP scan is built.
        if (!ascii && !kanji && !kana) {
            jisPure_ = false;
            break;
        }
        jis.push_back({bytes, kInEucJp});
    }
    if (jisPure_)
        jis_ = NeedleScan(jis, kInEucJp);
}

// at throws for an index above 16; any set not built in the constructor gives an empty scan.
const NeedleScan& Word::Scan(unsigned encodings) const { return scans_.at(encodings); }

}  // namespace folder_search
