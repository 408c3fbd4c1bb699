// The program started for real: neither the toolkit nor the web engine takes options from its
// arguments, here options that would open a port.

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    // In ordinary use the terminal hears nothing of how the toolkit and the engine work: no
    // stand-in runtime folder, no report of how drawing was set up, no start-up race of the
    // engine's GPU thread, no console lines of the engine's own page for a load that failed. A
    // page's own words still come, as the engine's report does when asked for (above).
    void startsQuietly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile page(dir.filePath(QStringLiteral("p.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<title>p</title><script>console.warn('the page speaks')</script>"
                   "<iframe src='missing.htm' onload=\"console.warn('the frame failed')\"></iframe>");
        page.close();
        QProcess program;
        program.setWorkingDirectory(dir.path());
        program.setProgram(QStringLiteral(SORVANE_PROGRAM));
        program.setArguments({page.fileName()});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        // Started outside a desktop login, and with its temporary files here.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start();
        QVERIFY(program.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAll()).contains("the frame failed"), 60000);
        QVERIFY2(program.state() == QProcess::Running, output.constData());
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
        output += program.readAll();
        for (const char* noise : {"XDG_RUNTIME_DIR", "GL Type", "Init Parameters", "GpuControl", "deprecated"})
            QVERIFY2(!output.contains(noise), output.constData());
        QVERIFY2(output.contains("the page speaks"), output.constData());
        // The runtime folder it made is this user's alone.
        const QStringList made = QDir(dir.path()).entryList({QStringLiteral("runtime-*")}, QDir::Dirs);
        QCOMPARE(made.size(), 1);
        const QFileInfo runtime(dir.filePath(made.front()));
        QCOMPARE(runtime.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                          QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_program_arguments.moc"
