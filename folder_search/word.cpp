#include "folder_search/word.h"

#include "folder_search/char_refs.h"

#include <algorithm>

namespace folder_search {

Word::Word(const QString& text, const Options& options)
    : options_(options), inAnchor_(std::make_unique<std::bitset<65536>>())
{
    Folded folded;
    Fold(text, options, false, folded);
    inNotes_ = folded.chars;
    Fold(text, options, true, folded);
    inPages_ = folded.chars;
    if (text.contains(u'\n') || text.contains(u'\r'))
        fault_ = Fault::LineBreak;
    else if (inPages_.find_first_not_of(u' ') == std::u16string::npos)
        fault_ = Fault::Empty;
    const Forms forms = FormsOf(inNotes_, options);
    anchor_ = AnchorOf(inNotes_, forms);
    for (const char16_t c : anchor_) {
        for (const QString& form : forms.at(c)) {
            if (form.size() == 1)
                inAnchor_->set(form[0].unicode());
        }
    }
    namedInAnchor_ = AnyNamedRef([&](char32_t point) { return point <= 0xFFFF && (*inAnchor_)[point]; });
    for (const char16_t c : anchor_) {
        std::vector<QByteArray> spelled;
        for (const auto& [bit, encoding] : kEncodings) {
            if (!(bit & kInAny))
                continue;
            for (QByteArray& bytes : BytesOfForms(forms.at(c), encoding)) {
                if (std::find(spelled.begin(), spelled.end(), bytes) == spelled.end())
                    spelled.push_back(std::move(bytes));
            }
        }
        anchorBytes_.push_back(std::move(spelled));
    }
    const std::vector<Needle> needles = NeedlesOf(anchor_, forms);
    scans_.resize(kInUtf16Be + 1);
    for (const unsigned set : {unsigned(kInAny), unsigned(kInUtf8), unsigned(kInShiftJis), unsigned(kInEucJp),
                               unsigned(kInUtf16Le), unsigned(kInUtf16Be)})
        scans_[set] = NeedleScan(needles, set);
}

const NeedleScan& Word::Scan(unsigned encodings) const { return scans_.at(encodings); }

}  // namespace folder_search
