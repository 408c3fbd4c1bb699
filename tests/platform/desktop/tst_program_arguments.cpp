// The program started for real: neither the toolkit nor the web engine takes options from its
// arguments, here options that would open a port.

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

bool Accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

}  // namespace

class TestProgramArguments : public QObject {
    Q_OBJECT

private slots:
    void optionsOpenNoPort_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // %1 stands for the port.
        QTest::newRow("the toolkit's platform, a screen served over VNC")
            << QStringList{"-platform", "vnc:port=%1"};
        QTest::newRow("the engine's debugging server")
            << QStringList{"--webEngineArgs", "--remote-debugging-port=%1"};
    }

    void optionsOpenNoPort()
    {
        QFETCH(QStringList, arguments);
        const quint16 port = FreePort();
        QVERIFY(port != 0);
        arguments.replaceInStrings(QStringLiteral("%1"), QString::number(port));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.setProgram(QStringLiteral(SORVANE_PROGRAM));
        program.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The engine lists the switches it starts with: the sign that the program is up.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webenginecontext.info=true"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());

        QByteArray output;
        bool reached = false;
        const auto engineStarted = [&] {
            output += program.readAll();
            const qsizetype list = output.indexOf("Init Parameters:");
            return list >= 0 && output.indexOf("\n\n", list) >= 0;
        };
        const auto settled = [&] {
            reached = reached || Accepts(port);
            return reached || engineStarted();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
        // A server that an option started would be listening by now.
        QTest::qWait(2000);
        reached = reached || Accepts(port);
        QVERIFY2(!reached, output.constData());
        QVERIFY2(program.state() == QProcess::Running, output.constData());

        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The engine's report of how it set up its drawing stays out of the terminal; asked for, as
    // the test above asks, it comes.
    void startsQuietly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile page(dir.filePath(QStringLiteral("p.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<title>p</title>");
        page.close();
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.setProgram(QStringLiteral(SORVANE_PROGRAM));
        program.setArguments({page.fileName()});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());
        QTest::qWait(5000);  // the page is shown by then; the report came before it
        const QByteArray output = program.readAll();
        QVERIFY2(program.state() == QProcess::Running, output.constData());
        QVERIFY2(!output.contains("GL Type") && !output.contains("Init Parameters"), output.constData());
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_program_arguments.moc"
