#pragma once
// Files the tests make for their fixtures and read back, as bytes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// The file at path holds bytes (none: an empty file), whatever it held before; false when it
// cannot be written.
inline bool WriteFile(const QString& path, const QByteArray& bytes = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's bytes, or a null array when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// text in encoding ("windows-31j" for the Japanese desktop's own); a text the encoding cannot
// hold is a fault of the test.
inline QByteArray Encoded(const char* encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        qFatal("fixture text does not fit %s", encoding);
    return bytes;
}

// Every entry of folder, hidden ones too, by name.
inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
