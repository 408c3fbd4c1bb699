/*
 * Formats a date-time as the locale's short date, followed by its time with seconds unless the
 * time is exactly midnight.
 */
#include "platform/japanese/general_date.h"

namespace platform {

namespace {

// The locale's short time, with seconds where it has none ("H:mm" → "H:mm:ss").
QString TimeWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(u's'))
        return format;
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    if (minutes < 0)
        return format;
    // The separator copies whatever non-letter stands before the minutes, so "H.mm" becomes
    // "H.mm.ss". A letter there, or minutes at the very start, falls back to a colon.
    const QChar separator = minutes > 0 && !format[minutes - 1].isLetter() ? format[minutes - 1] : QChar(u':');
    format.insert(minutes + 2, separator + QStringLiteral("ss"));
    return format;
}

}  // namespace

QString GeneralDate(const QDateTime& when, const QLocale& locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    return date + u' ' + locale.toString(when.time(), TimeWithSeconds(locale));
}

}  // namespace platform
