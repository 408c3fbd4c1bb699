/*
 * Turns a folded search word into byte sequences that are sought in a file's raw bytes before it
 * is decoded. AnchorOf picks the piece of the word to look for. NeedlesOf expands that piece,
 * through every form of each character, into its bytes in each of five encodings and tags each
 * sequence with the encodings that make it. NeedleScan keeps the needles of the wanted encodings
 * and finds the first place any of them starts. It scans either with a SIMD filter on the first
 * and last bytes of the shortest needle, when those pairs are few, or with a shift table over one-
 * or two-byte blocks; either way a place is returned only after a whole needle has matched there.
 */
#include "folder_search/needles.h"

#include "encodings/byte_forms.h"
#include "encodings/text_encoding.h"

#include <QHash>
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace folder_search {

namespace {

// Pairs compared in one pass, and passes at most: more are compared faster through the shifts.
constexpr size_t kPairsAPass = 8;
constexpr size_t kMostPasses = 4;

// 0x20 for an ASCII letter of either case, else 0. ORing a byte with it lowers an ASCII capital
// ('A' 0x41 | 0x20 is 'a' 0x61), so the pairs built from "Ab" and from "ab" are one pair; bytes
// such as '@' get 0 and are compared as they stand.
unsigned char CaseOf(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? 0x20 : 0; }

// More forms than this make too many sequences to look for: the anchor is then shorter.
constexpr qsizetype kMostForms = 64;
constexpr qsizetype kLongestAnchor = 16;

double Weight(char16_t c)
{
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF))
        return 4;
    if (c >= 0x30A1 && c <= 0x30FA)
        return 3;
    if (c >= 0x3041 && c <= 0x3096)
        return 2;
    if (c >= 0x80)
        return 2.5;
    const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return alnum ? 1 : 0.5;
}

bool Anchorable(char16_t c) { return !IsBlank(c) && !QChar::isSurrogate(c) && c != kBreak && c != kJoin; }

// Every concatenation of one piece from each list.
std::vector<QByteArray> Product(const std::vector<std::vector<QByteArray>>& lists)
{
    // Starts from one empty piece, so the first list is taken as it is. Any empty list empties the
    // product, and no lists at all leave just the empty array. Example: {"a", "b"} × {"c"} gives
    // "ac" and "bc".
    std::vector<QByteArray> all{QByteArray()};
    for (const std::vector<QByteArray>& list : lists) {
        std::vector<QByteArray> longer;
        longer.reserve(all.size() * list.size());
        for (const QByteArray& head : all) {
            for (const QByteArray& piece : list)
                longer.push_back(head + piece);
        }
        all = std::move(longer);
    }
    return all;
}

}  // namespace

const std::pair<unsigned, const char*> kEncodings[5] = {
    {kInUtf8, encodings::kUtf8},        {kInShiftJis, encodings::kShiftJis}, {kInEucJp, encodings::kEucJp},
    {kInUtf16Le, encodings::kUtf16Le}, {kInUtf16Be, encodings::kUtf16Be}};

std::vector<QByteArray> BytesOfForms(const std::vector<QString>& forms, const QByteArray& encoding)
{
    std::vector<QByteArray> bytes;
    for (const QString& form : forms) {
        std::vector<std::vector<QByteArray>> ofChars;
        for (const QChar one : form)
            ofChars.push_back(encodings::BytesOf(one.unicode(), encoding));
        for (QByteArray& b : Product(ofChars))
            bytes.push_back(std::move(b));
    }
    return bytes;
}

std::u16string_view AnchorOf(std::u16string_view folded, const Forms& forms)
{
    const auto formsOf = [&](char16_t c) {
        const auto found = forms.find(c);
        return found == forms.end() ? qsizetype(0) : qsizetype(found->second.size());
    };
    std::u16string_view best;
    double bestScore = -1;
    qsizetype bestForms = 0;
    for (size_t start = 0; start < folded.size(); ++start) {
        double score = 0;
        qsizetype product = 1;
        // A run stops at 16 characters, at a character that cannot anchor, or once the product of
        // form counts passes 64; a character with no forms counts as one.
        for (size_t end = start; end < folded.size() && end - start < size_t(kLongestAnchor); ++end) {
            const char16_t c = folded[end];
            if (!Anchorable(c))
                break;
            product *= std::max<qsizetype>(formsOf(c), 1);
            if (product > kMostForms)
                break;
            score += Weight(c);
            // The higher score wins, and on an equal score the smaller product wins; otherwise the
            // earlier start stays. Example: in "ab cd" with four forms per letter, "ab" and "cd"
            // both score 2 with product 16, so "ab" is kept.
            if (score > bestScore || (score == bestScore && product < bestForms)) {
                best = folded.substr(start, end - start + 1);
                bestScore = score;
                bestForms = product;
            }
        }
    }
    // Empty when no character can anchor; NeedlesOf then yields only the empty array, which it
    // drops, so there are no needles.
    return best;
}

std::vector<Needle> NeedlesOf(std::u16string_view anchor, const Forms& forms)
{
    QHash<QByteArray, unsigned> found;
    std::vector<QByteArray> order;
    for (const auto& [bit, encoding] : kEncodings) {
        // For each character of the anchor, the bytes of each of its forms.
        std::vector<std::vector<QByteArray>> pieces;
        for (const char16_t c : anchor)
            pieces.push_back(BytesOfForms(forms.at(c), encoding));
        // A sequence that several encodings share becomes one needle with all of their bits; ASCII
        // letters, for instance, are the same bytes in UTF-8, Shift_JIS and EUC-JP.
        for (QByteArray& needle : Product(pieces)) {
            if (needle.isEmpty())
                continue;
            auto at = found.find(needle);
            if (at == found.end()) {
                // order keeps the needles in the order they were first found, independent of
                // QHash's own iteration order.
                order.push_back(needle);
                found.insert(needle, bit);
            } else {
                *at |= bit;
            }
        }
    }
    std::vector<Needle> needles;
    for (const QByteArray& bytes : order)
        needles.push_back({bytes, found.value(bytes)});
    return needles;
}

NeedleScan::NeedleScan(const std::vector<Needle>& needles, unsigned encodings)
{
    for (const Needle& needle : needles) {
        if (needle.encodings & encodings)
            needles_.push_back(needle.bytes);
    }
    if (needles_.empty())
        return;
    shortest_ = std::min_element(needles_.begin(), needles_.end(), [](const QByteArray& a, const QByteArray& b) {
                    return a.size() < b.size();
                })->size();
    const auto startOf = [&](size_t k) { return StartOf(reinterpret_cast<const unsigned char*>(needles_[k].constData())); };
    // The needles by start, counted first and then laid out, each start's after the one before.
    byStartIndex_.assign(shortest_ == 1 ? 257 : 65537, 0);
    for (size_t k = 0; k < needles_.size(); ++k)
        ++byStartIndex_[startOf(k) + 1];
    for (size_t start = 1; start < byStartIndex_.size(); ++start)
        byStartIndex_[start] += byStartIndex_[start - 1];
    byStart_.resize(needles_.size());
    std::vector<std::uint32_t> placed(byStartIndex_.begin(), byStartIndex_.end() - 1);
    for (size_t k = 0; k < needles_.size(); ++k) {
        const auto first = static_cast<unsigned char>(needles_[k][0]);
        // The byte at shortest_ - 1 exists in every kept needle, so one window width serves them
        // all.
        const auto last = static_cast<unsigned char>(needles_[k][shortest_ - 1]);
        byStart_[placed[startOf(k)]++] = std::uint32_t(k);
        const Pair pair{static_cast<unsigned char>(first | CaseOf(first)), static_cast<unsigned char>(last | CaseOf(last)),
                        CaseOf(first), CaseOf(last)};
        const bool known = std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
            return p.first == pair.first && p.last == pair.last && p.firstCase == pair.firstCase && p.lastCase == pair.lastCase;
        });
        if (!known)
            pairs_.push_back(pair);
    }
    // More than 32 distinct pairs (four passes of eight) turn the filter off; an empty pairs_ is
    // what sends Find to the shifts.
    if (pairs_.size() > kPairsAPass * kMostPasses)
        pairs_.clear();
    if (pairs_.empty())
        BuildShifts();
}

void NeedleScan::BuildShifts()
{
    const auto u = [](char c) { return unsigned(static_cast<unsigned char>(c)); };
    const qsizetype blocks = shortest_ == 1 ? 256 : 65536;
    const auto blockAt = [&](const QByteArray& needle, qsizetype q) {
        return shortest_ == 1 ? u(needle[q]) : (u(needle[q - 1]) << 8) | u(needle[q]);
    };
    // Every block starts at the longest skip, shortest_ - 1 capped at 255 to fit a byte; a smaller
    // skip only means more places are checked. With a one-byte shortest needle the skip is 0
    // everywhere, so every byte is looked up in its bucket.
    shift_.assign(size_t(blocks), std::uint8_t(std::min<qsizetype>(shortest_ - 1, 255)));
    std::vector<std::vector<std::uint32_t>> ending(static_cast<size_t>(blocks));
    for (size_t k = 0; k < needles_.size(); ++k) {
        const QByteArray& needle = needles_[k];
        // Example for shortest_ 4 and needle "abcd": blocks "ab", "bc" and "cd" end at 1, 2 and 3
        // and get skips 2, 1 and 0; each block keeps the least skip over all needles.
        for (qsizetype q = shortest_ == 1 ? 0 : 1; q < shortest_; ++q) {
            std::uint8_t& shift = shift_[blockAt(needle, q)];
            shift = std::uint8_t(std::min<qsizetype>(shift, shortest_ - 1 - q));
        }
        ending[blockAt(needle, shortest_ - 1)].push_back(std::uint32_t(k));
    }
    bucketStart_.reserve(size_t(blocks) + 1);
    for (const std::vector<std::uint32_t>& list : ending) {
        bucketStart_.push_back(std::uint32_t(bucket_.size()));
        bucket_.insert(bucket_.end(), list.begin(), list.end());
    }
    bucketStart_.push_back(std::uint32_t(bucket_.size()));
}

bool NeedleScan::StartsAt(const unsigned char* t, qsizetype n, qsizetype at) const
{
    if (at + shortest_ > n)
        return false;
    const unsigned start = StartOf(t + at);
    for (std::uint32_t k = byStartIndex_[start]; k < byStartIndex_[start + 1]; ++k) {
        const QByteArray& needle = needles_[byStart_[k]];
        if (at + needle.size() <= n && std::memcmp(t + at, needle.constData(), size_t(needle.size())) == 0)
            return true;
    }
    return false;
}

namespace {

#if defined(__x86_64__)
// Where among [at, at + 16) a pair's first byte stands with its last byte `last` further on,
// each byte ORed with its pair's case bit first.
unsigned PairsAt16(const unsigned char* t, qsizetype at, qsizetype last, const __m128i* pairs, size_t count)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
    // The second load starts `last` bytes further on, so bit i means the bytes at at + i and at +
    // i + last both fit some pair. The caller keeps at + last + 16 within n, so both loads stay
    // inside the text.
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + last));
    unsigned mask = 0;
    for (size_t p = 0; p < count; ++p) {
        const __m128i* pair = pairs + 4 * p;
        mask |= unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, pair[2]), pair[0]),
                                                         _mm_cmpeq_epi8(_mm_or_si128(b, pair[3]), pair[1]))));
    }
    return mask;
}

__attribute__((target("avx2"))) unsigned PairsAt32(const unsigned char* t, qsizetype at, qsizetype last,
                                                   const unsigned char* pairs, size_t count)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at + last));
    unsigned mask = 0;
    for (size_t p = 0; p < count; ++p) {
        const unsigned char* pair = pairs + 4 * p;
        const __m256i first =
            _mm256_cmpeq_epi8(_mm256_or_si256(a, _mm256_set1_epi8(char(pair[2]))), _mm256_set1_epi8(char(pair[0])));
        const __m256i second =
            _mm256_cmpeq_epi8(_mm256_or_si256(b, _mm256_set1_epi8(char(pair[3]))), _mm256_set1_epi8(char(pair[1])));
        mask |= unsigned(_mm256_movemask_epi8(_mm256_and_si256(first, second)));
    }
    return mask;
}

// Read once at start-up; without AVX2 the 16-byte path runs on SSE2, which every x86-64 processor
// has.
const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

qsizetype NeedleScan::FindByPairs(const unsigned char* t, qsizetype n, qsizetype from, size_t pass) const
{
    const qsizetype last = shortest_ - 1;
    const size_t begin = pass * kPairsAPass;
    const size_t count = std::min(pairs_.size() - begin, kPairsAPass);
    qsizetype at = from;
#if defined(__x86_64__)
    if (kAvx2) {
        unsigned char pairs[4 * kPairsAPass];
        for (size_t p = 0; p < count; ++p) {
            const Pair& pair = pairs_[begin + p];
            pairs[4 * p] = pair.first;
            pairs[4 * p + 1] = pair.last;
            pairs[4 * p + 2] = pair.firstCase;
            pairs[4 * p + 3] = pair.lastCase;
        }
        for (; at + last + 32 <= n; at += 32) {
            // ctz takes the lowest set bit and mask & (mask - 1) clears it, so places are tried
            // left to right. The first whole match is therefore the leftmost one in this block,
            // and since blocks run in order, the leftmost in the pass.
            for (unsigned mask = PairsAt32(t, at, last, pairs, count); mask; mask &= mask - 1) {
                const qsizetype place = at + __builtin_ctz(mask);
                if (StartsAt(t, n, place))
                    return place;
            }
        }
    } else {
        __m128i pairs[4 * kPairsAPass];
        for (size_t p = 0; p < count; ++p) {
            const Pair& pair = pairs_[begin + p];
            pairs[4 * p] = _mm_set1_epi8(char(pair.first));
            pairs[4 * p + 1] = _mm_set1_epi8(char(pair.last));
            pairs[4 * p + 2] = _mm_set1_epi8(char(pair.firstCase));
            pairs[4 * p + 3] = _mm_set1_epi8(char(pair.lastCase));
        }
        for (; at + last + 16 <= n; at += 16) {
            for (unsigned mask = PairsAt16(t, at, last, pairs, count); mask; mask &= mask - 1) {
                const qsizetype place = at + __builtin_ctz(mask);
                if (StartsAt(t, n, place))
                    return place;
            }
        }
    }
#endif
    // The last places, one at a time: those of this pass's pairs only.
    const auto pairs = pairs_.begin() + qsizetype(begin);
    // On processors other than x86-64 this loop does all of the scanning.
    for (; at + last < n; ++at) {
        const bool paired = std::any_of(pairs, pairs + qsizetype(count), [&](const Pair& p) {
            return (t[at] | p.firstCase) == p.first && (t[at + last] | p.lastCase) == p.last;
        });
        if (paired && StartsAt(t, n, at))
            return at;
    }
    return -1;
}

qsizetype NeedleScan::Find(QByteArrayView text, qsizetype from, Cursor* cursor) const
{
    if (needles_.empty())
        return -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    if (pairs_.empty())
        return FindByShifts(t, n, from);
    const size_t passes = (pairs_.size() + kPairsAPass - 1) / kPairsAPass;
    Cursor own;
    Cursor& ahead = cursor ? *cursor : own;
    // New entries start with from past the end and found at n, which forces every pass to run the
    // first time.
    ahead.from.resize(passes, n + 1);
    ahead.found.resize(passes, n);
    qsizetype first = n;
    for (size_t pass = 0; pass < passes; ++pass) {
        // What a pass found from an earlier place, at or after this one, is the first from here too.
        if (ahead.from[pass] > from || ahead.found[pass] < from) {
            const qsizetype found = FindByPairs(t, n, from, pass);
            ahead.from[pass] = from;
            ahead.found[pass] = found < 0 ? n : found;
        }
        first = std::min(first, ahead.found[pass]);
    }
    return first < n ? first : -1;
}

qsizetype NeedleScan::FindByShifts(const unsigned char* t, qsizetype n, qsizetype from) const
{
    const qsizetype last = shortest_ - 1;
    // pos marks the last byte of the window that starts at pos - last, so the block read here ends
    // where a needle's first shortest_ bytes would end.
    for (qsizetype pos = from + last; pos < n;) {
        const unsigned block = shortest_ == 1 ? t[pos] : (unsigned(t[pos - 1]) << 8) | t[pos];
        if (const unsigned shift = shift_[block]) {
            pos += shift;
            continue;
        }
        const qsizetype start = pos - last;
        for (std::uint32_t k = bucketStart_[block]; k < bucketStart_[block + 1]; ++k) {
            const QByteArray& needle = needles_[bucket_[k]];
            if (start + needle.size() <= n && std::memcmp(t + start, needle.constData(), size_t(needle.size())) == 0)
                return start;
        }
        ++pos;
    }
    return -1;
}

}  // namespace folder_search
