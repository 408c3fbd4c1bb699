// The addresses the windows speak and the URLs handed to the browser engine, both ways.

#include "legacy_names.h"
#include "temporary_folder.h"
#include "platform/browser/local_address.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestLocalAddress : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before every test function and every data row. Assigning a new folder
    // destroys the folder of the previous run.
    void init()
    {
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void addressesOfNamesThatAreNotUtf8()
    {
        // Each address loads the file of its own bytes, never one whose name looks the same, and
        // the location gives its path back.
        QVERIFY(MakeLegacyNames(dir_->path()));
        // For each legacy name, the address must turn into the URL of the name's own bytes, and
        // that URL must turn back into the same address.
        for (const LegacyName& name : LegacyNames()) {
            const QString path = dir_->path() + u'/' + name.text();
            const std::optional<QUrl> url = UrlOfAddress(QStringLiteral("file:///") + path);
            QVERIFY2(url.has_value(), qPrintable(name.shown));
            // The file's name is percent-encoded from its raw bytes, not from the UTF-8 of its
            // shown text. The folder part is expected in plain UTF-8.
            QCOMPARE(url->toEncoded(), "file://" + dir_->path().toUtf8() + '/' + name.bytes.toPercentEncoding());
            // The location of the URL must equal the address it came from, character for
            // character.
            QCOMPARE(LocationOf(*url), QStringLiteral("file:///") + path);
        }
    }

    void addressesThatCannotBeShown_data()
    {
        QTest::addColumn<QString>("address");
        // Four slashes give the absolute path /nowhere/none.htm. It is refused only because no
        // such file exists.
        QTest::newRow("missing file") << "file:////nowhere/none.htm";
        // Three slashes leave "a b.txt" with no leading slash, so the path is relative and is
        // refused.
        QTest::newRow("relative path") << "file:///a b.txt";
        QTest::newRow("not a local address") << "http://example.org/";
        QTest::newRow("empty") << "";
    }

    void addressesThatCannotBeShown()
    {
        QFETCH(QString, address);
        QVERIFY(!UrlOfAddress(address).has_value());
    }

    void locations_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("location");
        QTest::newRow("local file") << "file:///tmp/a%20b.htm" << "file:////tmp/a b.htm";
        QTest::newRow("localhost is this machine") << "file://localhost/tmp/a%20b.htm" << "file:////tmp/a b.htm";
        // Localhost is matched without regard to case.
        QTest::newRow("LOCALHOST too") << "file://LOCALHOST/tmp/a.htm" << "file:////tmp/a.htm";
        // A file URL naming another host is returned just as it was given.
        QTest::newRow("a server's file is no local file") << "file://server/share/a.htm" << "file://server/share/a.htm";
        // A URL that is not a file URL comes back unchanged, still encoded.
        QTest::newRow("remote page as reported") << "http://example.org/a%20b.htm" << "http://example.org/a%20b.htm";
    }

    void locations()
    {
        QFETCH(QString, url);
        QFETCH(QString, location);
        QCOMPARE(LocationOf(QUrl(url)), location);
    }

private:
    // A fresh folder is made in init before each test.
    std::unique_ptr<RemovableTemporaryDir> dir_;
};

QTEST_MAIN(TestLocalAddress)
#include "tst_local_address.moc"
