#pragma once
// Files the tests make for their fixtures.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QTest>

// The file at path holds bytes, whatever it held before.
inline void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// text in encoding; a text the encoding cannot hold is a fault of the test.
inline QByteArray Encoded(const char* encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("fixture text does not fit %s", encoding);
    return bytes;
}
