// Reading files as text: the same Japanese sentence in each encoding comes back whole, and a
// page's declared charset is found where a browser finds it.

#include "encodings/byte_forms.h"
#include "encodings/text_encoding.h"
#include "fixture_files.h"

#include <QTest>

using namespace encodings;

namespace {

const QString kSentence = QString::fromUtf8("会議の議事録です。カタカナとひらがな、漢字が混ざった普通の文章を書きます。");

}  // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT

private slots:
    void sentenceInEachEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << kSentence.toUtf8() << QByteArray(kUtf8) << int(Decoded::Detected) << kSentence;
        QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + kSentence.toUtf8() << QByteArray(kUtf8)
                                             << int(Decoded::FromBom) << kSentence;
        QTest::newRow("Shift_JIS") << Encoded("windows-31j", kSentence) << QByteArray(kShiftJis) << int(Decoded::Detected) << kSentence;
        QTest::newRow("EUC-JP") << Encoded("EUC-JP", kSentence) << QByteArray(kEucJp) << int(Decoded::Detected) << kSentence;
        QTest::newRow("ISO-2022-JP") << Encoded("ISO-2022-JP", kSentence) << QByteArray(kIso2022Jp)
                                     << int(Decoded::Detected) << kSentence;
        QTest::newRow("UTF-16LE with its mark") << "\xFF\xFE" + Encoded("UTF-16LE", kSentence)
                                                << QByteArray(kUtf16Le) << int(Decoded::FromBom) << kSentence;
        QTest::newRow("UTF-16BE without a mark") << Encoded("UTF-16BE", QStringLiteral("Notes: ") + kSentence)
                                                 << QByteArray(kUtf16Be) << int(Decoded::Detected) << kSentence;
        const QString shortWord = QString::fromUtf8("議事録");
        QTest::newRow("three kanji in Shift_JIS") << Encoded("windows-31j", shortWord) << QByteArray(kShiftJis)
                                                  << int(Decoded::Detected) << shortWord;
        QTest::newRow("three kanji in EUC-JP") << Encoded("EUC-JP", shortWord) << QByteArray(kEucJp)
                                               << int(Decoded::Detected) << shortWord;
        // Cut in the middle of a character, as the guess reads only a file's start.
        QByteArray longUtf8 = QByteArray(64 * 1024 - 1, 'a') + kSentence.toUtf8();
        QTest::newRow("UTF-8 cut by the guess") << longUtf8 << QByteArray(kUtf8) << int(Decoded::Detected) << kSentence;
    }
    void sentenceInEachEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoding);
        QFETCH(int, source);
        QFETCH(QString, text);
        const Decoded decoded = DecodeText(bytes);
        QCOMPARE(decoded.encoding, encoding);
        QCOMPARE(int(decoded.source), source);
        QVERIFY2(decoded.text.endsWith(text), qPrintable(decoded.text.right(60)));
    }

    void declaredCharset_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("declared");
        QTest::newRow("meta charset") << QByteArray("<html><head><meta charset=\"Shift_JIS\">") << QByteArray("Shift_JIS");
        QTest::newRow("unquoted, upper case") << QByteArray("<META CHARSET=euc-jp>") << QByteArray("euc-jp");
        QTest::newRow("http-equiv") << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">")
                                    << QByteArray("x-sjis");
        QTest::newRow("content before http-equiv")
            << QByteArray("<meta content='text/html;charset=EUC-JP' http-equiv='content-type'>") << QByteArray("EUC-JP");
        QTest::newRow("inside a comment") << QByteArray("<!-- <meta charset=utf-8> --><p>") << QByteArray();
        QTest::newRow("content without http-equiv") << QByteArray("<meta content=\"charset=utf-8\">") << QByteArray();
        QTest::newRow("past the first 1024 bytes") << QByteArray(1024, ' ') + "<meta charset=utf-8>" << QByteArray();
        QTest::newRow("a metadata tag is no meta") << QByteArray("<metadata charset=utf-8>") << QByteArray();
    }
    void declaredCharset()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, declared);
        QCOMPARE(DeclaredCharset(page).value_or(QByteArray()), declared);
    }

    void pageDecodedAsDeclared()
    {
        // The declaration wins over what the bytes look like, as in the view.
        const QByteArray page = "<meta charset=\"x-sjis\"><title>" + Encoded("windows-31j", kSentence) + "</title>";
        const Decoded decoded = DecodePage(page);
        QCOMPARE(decoded.encoding, QByteArray(kShiftJis));
        QCOMPARE(int(decoded.source), int(Decoded::Declared));
        QVERIFY(decoded.text.contains(kSentence));
        // A charset no decoder takes is passed over for the guess.
        const Decoded unknown = DecodePage("<meta charset=\"klingon\">" + Encoded("EUC-JP", kSentence));
        QCOMPARE(unknown.encoding, QByteArray(kEucJp));
        QCOMPARE(int(unknown.source), int(Decoded::Detected));
    }

    // The other way round: the bytes a search looks for, each that decodes to the character.
    void bytesOfACharacter()
    {
        // ∵ is in the Japanese desktop's Shift_JIS more than once: in row 1, in NEC's row 13 and
        // among IBM's characters.
        const std::vector<QByteArray> because = BytesOf(U'∵', kShiftJis);
        QVERIFY(std::find(because.begin(), because.end(), QByteArray("\x81\xE6")) != because.end());
        QVERIFY(std::find(because.begin(), because.end(), QByteArray("\x87\x9A")) != because.end());
        for (const QByteArray& bytes : because)
            QCOMPARE(DecodeAs(bytes, kShiftJis), QString::fromUtf8("∵"));
        QCOMPARE(BytesOf(U'議', kEucJp), std::vector<QByteArray>{QByteArray("\xB5\xC4")});
        QCOMPARE(BytesOf(U'議', kUtf16Be), std::vector<QByteArray>{QByteArray("\x8B\x70")});
        QCOMPARE(BytesOf(U'😀', kUtf16Le), std::vector<QByteArray>{QByteArray("\x3D\xD8\x00\xDE", 4)});
        QVERIFY(BytesOf(U'😀', kShiftJis).empty());
    }

    // ISO-2022-JP spelled as EUC-JP reads as the same text, also when a file comes in pieces
    // that part a run of kanji.
    void iso2022JpAsEucJp()
    {
        const QByteArray jis = Encoded("ISO-2022-JP", kSentence + QStringLiteral(" ok"));
        int state = 0;
        const qsizetype half = jis.indexOf('\x1B', 1) / 2 * 2 + 7;  // inside the first run of kanji
        const QByteArray euc = EucJpOfIso2022Jp(jis.first(half), &state) + EucJpOfIso2022Jp(jis.sliced(half), &state);
        QCOMPARE(DecodeAs(euc, kEucJp), kSentence + QStringLiteral(" ok"));
    }

    void faultsAreTold()
    {
        bool faulty = false;
        DecodeAs(Encoded("EUC-JP", kSentence), kUtf8, &faulty);
        QVERIFY(faulty);
        DecodeAs(Encoded("EUC-JP", kSentence), kEucJp, &faulty);
        QVERIFY(!faulty);
        QCOMPARE(Detect("plain ASCII"), QByteArray(kAscii));
        QCOMPARE(CanonicalName("Windows-31J"), QByteArray(kShiftJis));
        QCOMPARE(CanonicalName("no-such-charset"), QByteArray());
    }
};

QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_text_encoding.moc"
