#include "log/log_time_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

QString readingTimeText(const QTime& now, const QString& timeSeparator)
{
    // Written into a text of its length at once: every logged row has one.
    QString text(6 + 2 * timeSeparator.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const auto two = [&out](int n) {
        *out++ = QLatin1Char(char('0' + n / 10 % 10));
        *out++ = QLatin1Char(char('0' + n % 10));
    };
    const auto separator = [&out, &timeSeparator] { out = std::copy(timeSeparator.begin(), timeSeparator.end(), out); };
    two(now.hour());
    separator();
    two(now.minute());
    separator();
    two(now.second());
    return text;
}

QString sampledTimeText(const QTime& now, const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop time-zone fields ("t", "tt", "ttt", "tttt") with the blanks before them.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    // Fractions of a second are not shown.
    static const QRegularExpression fraction(QStringLiteral("[.,]?z+"));
    format.remove(fraction);
    format = format.trimmed();
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    return locale.toString(QTime(now.hour(), now.minute(), now.second()), format);
}

QString timeSeparatorOf(const QLocale& locale)
{
    static const QRegularExpression sep(QStringLiteral("[hH]+([^hHmM]+)m"));
    const QRegularExpressionMatch m = sep.match(locale.timeFormat(QLocale::ShortFormat));
    return m.hasMatch() ? m.captured(1) : QStringLiteral(":");
}

QString dateTimeText(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int isoTimestampChars(const QDateTime& at, char* out)
{
    if (!at.isValid())
        return 0;
    const int offset = at.offsetFromUtc();
    const int offsetMinutes = std::abs(offset) / 60;
    const QDate d = at.date();
    const QTime t = at.time();
    const int year = d.year();
    const char sign = offset < 0 ? '-' : '+';
    if (year < 0 || year > 9999)   // outside what four digits hold: as a format would write it
        return std::min(kIsoTimestampChars - 1, std::snprintf(out, kIsoTimestampChars, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", year, d.month(),
                             d.day(), t.hour(), t.minute(), t.second(), t.msec(), sign, offsetMinutes / 60,
                             offsetMinutes % 60));
    char* p = out;
    const auto part = [&p](int n, int width, char after) {
        for (int i = width - 1; i >= 0; --i, n /= 10)
            p[i] = char('0' + n % 10);
        p += width;
        if (after)
            *p++ = after;
    };
    part(year, 4, '-');
    part(d.month(), 2, '-');
    part(d.day(), 2, 'T');
    part(t.hour(), 2, ':');
    part(t.minute(), 2, ':');
    part(t.second(), 2, '.');
    part(t.msec(), 3, sign);
    part(offsetMinutes / 60, 2, ':');
    part(offsetMinutes % 60, 2, 0);
    return int(p - out);
}

QString isoTimestamp(const QDateTime& at)
{
    char text[kIsoTimestampChars];
    const int n = isoTimestampChars(at, text);
    return n ? QString::fromLatin1(text, n) : QString();
}
