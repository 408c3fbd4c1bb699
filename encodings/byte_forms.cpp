#include "encodings/byte_forms.h"

#include "encodings/text_encoding.h"

#include <QList>
#include <QString>
#include <unordered_map>

namespace encodings {

namespace {

using Forms = std::unordered_map<char32_t, std::vector<QByteArray>>;

// Each sequence decoded on its own line, in one call to the decoder: a sequence that gives one
// character is one of that character's forms. A line feed never is part of a character in these
// encodings, so a sequence that does not decode cannot take the next one with it.
Forms ReadForms(const std::vector<QByteArray>& sequences, const QByteArray& encoding)
{
    QByteArray all;
    all.reserve(qsizetype(sequences.size()) * 4);
    for (const QByteArray& sequence : sequences)
        all += sequence + '\n';
    const QString text = DecodeAs(all, encoding);
    if (text.count(u'\n') != qsizetype(sequences.size()))
        return {};
    Forms forms;
    forms.reserve(sequences.size());
    qsizetype start = 0;
    for (const QByteArray& sequence : sequences) {
        const qsizetype end = text.indexOf(u'\n', start);
        const QStringView line = QStringView(text).sliced(start, end - start);
        start = end + 1;
        char32_t point = 0;
        if (line.size() == 1 && !line[0].isSurrogate())
            point = line[0].unicode();
        else if (line.size() == 2 && line[0].isHighSurrogate() && line[1].isLowSurrogate())
            point = QChar::surrogateToUcs4(line[0], line[1]);
        if (point != 0 && point != QChar::ReplacementCharacter)
            forms[point].push_back(sequence);
    }
    return forms;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}

// Each table is made once, when first asked for, and kept until the program ends: it is not
// taken apart then either, as a short command would spend longer on that than on its work.
const Forms& ShiftJisForms()
{
    static const Forms& forms = *new Forms([] {
        std::vector<QByteArray> sequences;
        for (int b = 0x20; b <= 0xFF; ++b) {
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (!lead)
                sequences.push_back(Bytes({b}));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0)
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail != 0x7F)
                    sequences.push_back(Bytes({lead, trail}));
            }
        }
        return ReadForms(sequences, kShiftJis);
    }());
    return forms;
}

const Forms& EucJpForms()
{
    static const Forms& forms = *new Forms([] {
        std::vector<QByteArray> sequences;
        for (int b = 0x20; b <= 0x7F; ++b)
            sequences.push_back(Bytes({b}));
        for (int b = 0xA1; b <= 0xDF; ++b)
            sequences.push_back(Bytes({0x8E, b}));
        for (int a = 0xA1; a <= 0xFE; ++a) {
            for (int b = 0xA1; b <= 0xFE; ++b) {
                sequences.push_back(Bytes({a, b}));
                sequences.push_back(Bytes({0x8F, a, b}));
            }
        }
        return ReadForms(sequences, kEucJp);
    }());
    return forms;
}

}  // namespace

std::vector<QByteArray> BytesOf(char32_t c, const QByteArray& encoding)
{
    if (encoding == kUtf8 || encoding == kUtf16Le || encoding == kUtf16Be) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        const char32_t one[] = {c};
        const QString text = QString::fromUcs4(one, 1);
        if (encoding == kUtf8)
            return {text.toUtf8()};
        QByteArray units;
        for (const QChar unit : text) {
            const char high = char(unit.unicode() >> 8);
            const char low = char(unit.unicode() & 0xFF);
            units += encoding == kUtf16Le ? low : high;
            units += encoding == kUtf16Le ? high : low;
        }
        return {units};
    }
    const Forms* forms = encoding == kShiftJis ? &ShiftJisForms() : encoding == kEucJp ? &EucJpForms() : nullptr;
    if (!forms)
        return {};
    const auto found = forms->find(c);
    return found == forms->end() ? std::vector<QByteArray>() : found->second;
}

QByteArray EucJpOfIso2022Jp(QByteArrayView bytes, int* state)
{
    enum Set { Ascii = 0, Jis0208 = 1, Katakana = 2, Jis0212 = 3 };
    int set = state ? *state : Ascii;
    // No character grows by more than half: two bytes become two, or three for JIS X 0212.
    QByteArray out(bytes.size() + bytes.size() / 2 + 1, Qt::Uninitialized);
    char* o = out.data();
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype i) { return i < n ? static_cast<unsigned char>(bytes[i]) : 0; };
    const auto graphic = [](unsigned char b) { return b >= 0x21 && b <= 0x7E; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = at(i);
        if (b == 0x1B) {
            const unsigned char a = at(i + 1), c = at(i + 2);
            int skip = 0;
            if (a == '(' && (c == 'B' || c == 'J')) {
                set = Ascii;
                skip = 3;
            } else if (a == '(' && c == 'I') {
                set = Katakana;
                skip = 3;
            } else if (a == '$' && (c == '@' || c == 'B')) {
                set = Jis0208;
                skip = 3;
            } else if (a == '$' && c == '(' && at(i + 3) == 'D') {
                set = Jis0212;
                skip = 4;
            } else if (a == '&' && c == '@') {  // the 1990 revision's mark before ESC $ B
                skip = 3;
            }
            if (skip) {
                i += skip;
                continue;
            }
        }
        if ((set == Jis0208 || set == Jis0212) && graphic(b) && graphic(at(i + 1))) {
            if (set == Jis0212)
                *o++ = char(0x8F);
            *o++ = char(b | 0x80);
            *o++ = char(at(i + 1) | 0x80);
            i += 2;
        } else if (set == Katakana && b >= 0x21 && b <= 0x5F) {
            *o++ = char(0x8E);
            *o++ = char(b | 0x80);
            ++i;
        } else {
            *o++ = char(b);
            ++i;
        }
    }
    out.truncate(o - out.data());
    if (state)
        *state = set;
    return out;
}

}  // namespace encodings
