#pragma once
// Finding a word in a file's bytes before decoding them. The word's anchor, a piece of it that
// every hit holds, is looked for in every form it takes in UTF-8, Shift_JIS and EUC-JP at once,
// folded forms included; a file that holds none of them holds no hit and is never decoded.

#include "folder_search/folding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace folder_search {

// The encodings a file's bytes may be searched in before it is decoded: a file whose encoding is
// not known yet is searched in the first three (kInAny); UTF-16 only where it has the form of it.
enum EncodingSet : unsigned {
    kInUtf8 = 1,
    kInShiftJis = 2,
    kInEucJp = 4,
    kInUtf16Le = 8,
    kInUtf16Be = 16,
    kInAny = kInUtf8 | kInShiftJis | kInEucJp,
};
// Each with its name in encodings/text_encoding.h.
extern const std::pair<unsigned, const char*> kEncodings[5];

// The run of folded (a word as Fold gives it) that says most about a file, kanji most and ASCII
// signs least, without blanks, whose forms are few enough to look for each; empty when the word
// has no such run (blanks and characters beyond the BMP alone). forms holds those of each of its
// characters.
std::u16string_view AnchorOf(std::u16string_view folded, const Forms& forms);

// The bytes of each of a character's forms in an encoding of encodings/text_encoding.h.
std::vector<QByteArray> BytesOfForms(const std::vector<QString>& forms, const QByteArray& encoding);

struct Needle {
    QByteArray bytes;
    unsigned encodings = 0;  // EncodingSet: where these bytes are the anchor
};
// The bytes of each form of anchor in each of the encodings.
std::vector<Needle> NeedlesOf(std::u16string_view anchor, const Forms& forms);

// Finds where the first of several byte sequences starts. Each needle has a pair: its first byte
// and its byte at the shortest needle's last place, an ASCII letter's case left aside (so that
// the case forms of an ASCII word are one pair). Each 16 or 32 places of the text are compared
// with up to eight pairs at once (SSE2, or AVX2 where the processor has it), in a pass for each
// eight; where the pairs are too many, Wu and Manber's search: the last two bytes of a window as
// long as the shortest needle tell how far the window may move on.
class NeedleScan {
public:
    NeedleScan() = default;
    // The needles of these encodings.
    NeedleScan(const std::vector<Needle>& needles, unsigned encodings);

    // What a search of one text has found ahead so far, so that looking on from further on does
    // not look through the same bytes again.
    struct Cursor {
        std::vector<qsizetype> from;   // by pass: where it last looked from
        std::vector<qsizetype> found;  // and what it found: the text's size for nothing
    };

    bool empty() const { return needles_.empty(); }
    // The first place at or after from where a needle starts; -1 when none does. A cursor given
    // belongs to this text, and goes with it from call to call.
    qsizetype Find(QByteArrayView text, qsizetype from = 0, Cursor* cursor = nullptr) const;

private:
    struct Pair {
        unsigned char first;
        unsigned char last;
        unsigned char firstCase;  // 0x20 where first is an ASCII letter, ORed in before comparing
        unsigned char lastCase;
    };
    void BuildShifts();
    // Whether a needle starts at text[at].
    bool StartsAt(const unsigned char* text, qsizetype size, qsizetype at) const;
    qsizetype FindByPairs(const unsigned char* text, qsizetype size, qsizetype from, size_t pass) const;
    qsizetype FindByShifts(const unsigned char* text, qsizetype size, qsizetype from) const;

    std::vector<QByteArray> needles_;
    std::vector<Pair> pairs_;  // none when there are too many to compare at once
    // A needle's start: its first two bytes, or its first where the shortest has one.
    unsigned StartOf(const unsigned char* bytes) const { return shortest_ == 1 ? bytes[0] : (unsigned(bytes[0]) << 8) | bytes[1]; }
    // The needles by their start: byStart_[byStartIndex_[s]] up to byStart_[byStartIndex_[s + 1]].
    std::vector<std::uint32_t> byStartIndex_;
    std::vector<std::uint32_t> byStart_;
    qsizetype shortest_ = 0;
    std::vector<std::uint8_t> shift_;  // by a window's last two bytes (its last byte when shortest_ is 1)
    // Which needles end their first shortest_ bytes with a block: bucket_[bucketStart_[b]] up to
    // bucket_[bucketStart_[b + 1]].
    std::vector<std::uint32_t> bucketStart_;
    std::vector<std::uint32_t> bucket_;
};

}  // namespace folder_search
