#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace zorvex::test {

// The comma-separated fields after the key of a stored line ("key=f1,f2,...").
inline QStringList fieldsAfterKey(const QString& line, qsizetype keyEnd = -2)
{
    if (keyEnd == -2)
        keyEnd = line.indexOf(u'=');
    return line.mid(keyEnd + 1).split(u',');
}

// Makes German (decimal comma) the default locale for the scope: stored texts must not follow it.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~ScopedCommaLocale() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

} // namespace zorvex::test
