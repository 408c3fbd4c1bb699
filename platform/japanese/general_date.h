#pragma once
// The desktop's general date-and-time form: the locale's short date and its time with seconds,
// the time left out at midnight ("2026/12/12 9:05:03" for Japanese).

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

QString GeneralDate(const QDateTime& when, const QLocale& locale);

}  // namespace platform
