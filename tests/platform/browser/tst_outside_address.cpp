// What the user is asked before an address goes to the desktop's programs, and what is said of it.

#include "fake_desktop_services.h"
#include "platform/browser/outside_address.h"

#include <QTest>

class TestOutsideAddress : public QObject {
    Q_OBJECT

private slots:
    void addressReadsAsAPersonWouldNothingHidden_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("shown");  // the lines under the question
        QTest::newRow("plain: one form") << "https://example.com/a?b=1"
                                         << QStringList{"接続先：example.com", "https://example.com/a?b=1"};
        QTest::newRow("Japanese subject read, the exact address beneath")
            << "mailto:someone@example.com?subject=%E3%83%86%E3%82%B9%E3%83%88"
            << QStringList{"宛先：someone@example.com", "mailto:someone@example.com?subject=テスト",
                           "mailto:someone@example.com?subject=%E3%83%86%E3%82%B9%E3%83%88"};
        QTest::newRow("signs that shape the address stay encoded")
            << "https://example.com/?q=%E3%81%82%26cc%3Dx"
            << QStringList{"接続先：example.com", "https://example.com/?q=あ%26cc%3Dx",
                           "https://example.com/?q=%E3%81%82%26cc%3Dx"};
        QTest::newRow("a direction mark: the exact form alone")
            << "https://example.com/%E2%80%AEfdp.exe?%E3%81%82"
            << QStringList{"接続先：example.com", "https://example.com/%E2%80%AEfdp.exe?%E3%81%82"};
        QTest::newRow("a zero-width space: the exact form alone")
            << "https://example.com/a%E2%80%8Bb%E3%81%82"
            << QStringList{"接続先：example.com", "https://example.com/a%E2%80%8Bb%E3%81%82"};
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
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY(url.isValid());
        QCOMPARE(OfferToDesktop(desktop, url), address + QStringLiteral(" をデスクトップのプログラムに渡しました"));
        QCOMPARE(int(desktop.questions.size()), 1);
        QCOMPARE(desktop.questions.front().prompt.split(QStringLiteral("\r\n")).mid(1), shown);
        QCOMPARE(desktop.addresses, QStringList{address});
    }
};

QTEST_MAIN(TestOutsideAddress)
#include "tst_outside_address.moc"
