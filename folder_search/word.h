#pragma once
// The word to search for, made ready once for every file: folded as notes and as pages compare
// text, its anchor and the byte sequences that find it before decoding.

#include "folder_search/folding.h"
#include "folder_search/needles.h"

#include <QString>
#include <bitset>
#include <memory>

namespace folder_search {

class Word {
public:
    Word(const QString& text, const Options& options);

    enum class Fault { None, Empty, LineBreak };
    // Why the word cannot be searched for: nothing but blanks, or a line break in it.
    Fault fault() const { return fault_; }
    const Options& options() const { return options_; }

    // The word as notes compare it, and as pages do, its blanks one blank.
    const std::u16string& InNotes() const { return inNotes_; }
    const std::u16string& InPages() const { return inPages_; }
    // Whether a character folds to one of the anchor's.
    bool InAnchor(char16_t c) const { return (*inAnchor_)[c]; }
    // Whether a named reference (char_refs.h) may stand for one of the anchor's characters.
    bool NamedInAnchor() const { return namedInAnchor_; }

    // Whether the word has an anchor; without one every file must be decoded.
    bool Anchored() const { return !anchor_.empty(); }
    // The anchor, and for each of its characters the bytes of its forms in UTF-8, Shift_JIS and
    // EUC-JP.
    const std::u16string& Anchor() const { return anchor_; }
    const std::vector<std::vector<QByteArray>>& AnchorBytes() const { return anchorBytes_; }
    // The byte sequences of the anchor in these encodings (EncodingSet); none where the
    // encodings cannot spell it.
    const NeedleScan& Scan(unsigned encodings) const;
    // Those of ISO-2022-JP, where each form of the anchor keeps to one of its character sets
    // (and so needs no escape inside); nothing where one does not.
    const NeedleScan* JisScan() const { return jisPure_ ? &jis_ : nullptr; }

private:
    Options options_;
    Fault fault_ = Fault::None;
    std::u16string anchor_;
    std::vector<std::vector<QByteArray>> anchorBytes_;
    std::u16string inNotes_;
    std::u16string inPages_;
    std::unique_ptr<std::bitset<65536>> inAnchor_;
    bool namedInAnchor_ = false;
    std::vector<NeedleScan> scans_;  // by EncodingSet
    NeedleScan jis_;
    bool jisPure_ = false;
};

}  // namespace folder_search
