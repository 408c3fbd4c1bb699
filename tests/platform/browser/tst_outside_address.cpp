// Which addresses may go to the desktop's programs, what the user is asked before one goes, and
// what is said of it.

#include "fake_desktop_services.h"
#include "platform/browser/outside_address.h"

#include <QTest>

class TestOutsideAddress : public QObject {
    Q_OBJECT

private slots:
    // Each row gives an address, the way it is judged, and the status text. The status is empty
    // for addresses that are offered.
    void onlyWebAndMailReachTheDesktop_data()
    {
        QTest::addColumn<QString>("address");
        // The way is stored as an int, and both sides of the comparison are cast to int.
        QTest::addColumn<int>("way");        // OutsideWay
        QTest::addColumn<QString>("status");  // what the status line says when nothing is asked
        const int offer = int(OutsideWay::Offer);
        const int refuse = int(OutsideWay::Refuse);
        // %1 takes the scheme in lower case: the "SMB in capitals" row expects "smb".
        const QString onlyThese = QStringLiteral("%1: のアドレスは開きません（開けるのは http、https、mailto のアドレスだけです）");
        // %1 takes the parameter's name as it reads once decoded and lower-cased. "ATTACHMENT"
        // gives "attachment", and "%61ttach" gives "attach".
        const QString attachment = QStringLiteral("mailto: のアドレスがファイルの添付（%1）を求めているため、開きませんでした");
        QTest::newRow("https") << "https://example.com/a" << offer << "";
        QTest::newRow("HTTPS in capitals") << "HTTPS://example.com/a" << offer << "";
        QTest::newRow("http") << "http://example.com/" << offer << "";
        QTest::newRow("Http, mixed case") << "Http://example.com/" << offer << "";
        QTest::newRow("mailto with a subject") << "mailto:a@b?subject=x" << offer << "";
        QTest::newRow("Mailto, mixed case") << "Mailto:a@b" << offer << "";
        // Here "attach" appears only inside the encoded value of subject, not as a parameter name,
        // so the address is still offered.
        QTest::newRow("mailto whose subject reads attach") << "mailto:a@b?subject=attach%3Dx" << offer << "";
        // A javascript address is neither offered nor refused. It stays with the engine, yet it
        // still carries a status text.
        QTest::newRow("javascript stays the engine's") << "javascript:alert(1)" << int(OutsideWay::EngineOwn)
                                                     << "javascript:alert(1) は開けません";
        QTest::newRow("file share") << "smb://server/share/setup.exe" << refuse << onlyThese.arg("smb");
        QTest::newRow("terminal as root") << "ssh://root@example.com" << refuse << onlyThese.arg("ssh");
        QTest::newRow("package installer") << "apt:sl" << refuse << onlyThese.arg("apt");
        QTest::newRow("editor") << "vscode://file/etc/passwd" << refuse << onlyThese.arg("vscode");
        QTest::newRow("file on a server") << "file://server/share/doc.pdf" << refuse << onlyThese.arg("file");
        QTest::newRow("ftp") << "ftp://example.com/pub/" << refuse << onlyThese.arg("ftp");
        QTest::newRow("SMB in capitals") << "SMB://server/share" << refuse << onlyThese.arg("smb");
        // Even with no recipient at all, the attachment rule is what names the refusal.
        QTest::newRow("mailto attaching, no recipient") << "mailto:?attach=/etc/passwd" << refuse
                                                        << attachment.arg("attach");
        QTest::newRow("mailto attaching, name in capitals") << "mailto:a@b?ATTACHMENT=x" << refuse
                                                            << attachment.arg("attachment");
        // A parameter named Attach, after & and in mixed case, is caught and reported as "attach".
        QTest::newRow("mailto attaching after a subject") << "mailto:a@b?subject=x&Attach=%2Fetc%2Fpasswd" << refuse
                                                          << attachment.arg("attach");
        QTest::newRow("mailto attaching, name encoded") << "mailto:a@b?%61ttach=/etc/passwd" << refuse
                                                        << attachment.arg("attach");
        // A semicolon separates parameters as & does, so attach after it is caught too.
        QTest::newRow("mailto attaching after a semicolon") << "mailto:a@b?subject=x;attach=/etc/passwd" << refuse
                                                            << attachment.arg("attach");
    }

    // Web and mail addresses are offered in the box; every other scheme reaches some program of
    // the desktop's (a file share, a terminal, an installer, an editor) and is refused without a
    // box, as is mail that would carry a file away.
    void onlyWebAndMailReachTheDesktop()
    {
        QFETCH(QString, address);
        QFETCH(int, way);
        QFETCH(QString, status);
        const QUrl url(address);
        // The QUrl is checked for validity first, so no row can pass just because its address
        // failed to parse.
        QVERIFY(url.isValid());
        // The verdict is checked on its own first. OfferToDesktop must then act in line with it.
        const OutsideVerdict verdict = JudgeOutsideAddress(url);
        QCOMPARE(int(verdict.way), way);
        QCOMPARE(verdict.why, status);

        FakeDesktopServices desktop;
        // One yes is queued, so an offered address is asked about once and then handed on.
        desktop.yesNoAnswers = {true};
        const QString said = OfferToDesktop(desktop, url);
        if (way == int(OutsideWay::Offer)) {
            // The address is asked about exactly once and handed to the desktop in its fully
            // encoded form.
            QCOMPARE(int(desktop.questions.size()), 1);
            QCOMPARE(desktop.addresses, QStringList{url.toString(QUrl::FullyEncoded)});
        } else {
            // For every way but Offer, OfferToDesktop returns the verdict's own text, asks nothing
            // and hands nothing on.
            QCOMPARE(said, status);
            QVERIFY(desktop.questions.empty());
            QVERIFY(desktop.addresses.isEmpty());
        }
    }

    // shown holds the prompt's lines after the first one.
    void addressReadsAsAPersonWouldNothingHidden_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("shown");  // the lines under the question
        // Plain ASCII decodes to the same text as its exact form, so only one address line
        // appears.
        QTest::newRow("plain: one form") << "https://example.com/a?b=1"
                                         << QStringList{"接続先：example.com", "https://example.com/a?b=1"};
        // Three lines: the recipient, the subject decoded, and the exact address beneath.
        QTest::newRow("Japanese subject read, the exact address beneath")
            << "mailto:someone@example.com?subject=%E3%83%86%E3%82%B9%E3%83%88"
            << QStringList{"宛先：someone@example.com", "mailto:someone@example.com?subject=テスト",
                           "mailto:someone@example.com?subject=%E3%83%86%E3%82%B9%E3%83%88"};
        // Only the Japanese character is decoded. %26 and %3D stay encoded in the readable line,
        // since decoding them would change how the query splits into parameters.
        QTest::newRow("signs that shape the address stay encoded")
            << "https://example.com/?q=%E3%81%82%26cc%3Dx"
            << QStringList{"接続先：example.com", "https://example.com/?q=あ%26cc%3Dx",
                           "https://example.com/?q=%E3%81%82%26cc%3Dx"};
        // When decoding would bring in a direction mark, the decoded line is dropped and only the
        // exact form shows.
        QTest::newRow("a direction mark: the exact form alone")
            << "https://example.com/%E2%80%AEfdp.exe?%E3%81%82"
            << QStringList{"接続先：example.com", "https://example.com/%E2%80%AEfdp.exe?%E3%81%82"};
        QTest::newRow("a zero-width space: the exact form alone")
            << "https://example.com/a%E2%80%8Bb%E3%81%82"
            << QStringList{"接続先：example.com", "https://example.com/a%E2%80%8Bb%E3%81%82"};
        // Bytes that do not decode as text also leave only the exact form.
        QTest::newRow("bytes that are no text: the exact form alone")
            << "https://example.com/%FF%FE" << QStringList{"接続先：example.com", "https://example.com/%FF%FE"};
    }

    // A mail or web address with Japanese in it shows decoded where that is plain text, with the
    // address exactly as the desktop gets it beneath, so that nothing can hide.
    void addressReadsAsAPersonWouldNothingHidden()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, shown);
        FakeDesktopServices desktop;
        desktop.yesNoAnswers = {true};
        // StrictMode makes each row's address count as valid only if it is properly encoded.
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY(url.isValid());
        // The returned status is the address exactly as given, followed by the fixed Japanese
        // suffix.
        QCOMPARE(OfferToDesktop(desktop, url), address + QStringLiteral(" をデスクトップのプログラムに渡しました"));
        QCOMPARE(int(desktop.questions.size()), 1);
        // The prompt's lines are split on CRLF, and mid(1) drops the question line.
        QCOMPARE(desktop.questions.front().prompt.split(QStringLiteral("\r\n")).mid(1), shown);
        // The address handed to the desktop is byte for byte the one given.
        QCOMPARE(desktop.addresses, QStringList{address});
    }
};

QTEST_MAIN(TestOutsideAddress)
#include "tst_outside_address.moc"
